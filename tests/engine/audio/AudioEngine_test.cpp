// The audio facade: the trace it writes for each call, the ids it hands out, what reaches the
// backend (resolved paths, clamped values), missing sounds, and the silent backend's music state.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.hpp"
#include "engine/audio/SilentAudioBackend.hpp"
#include "engine/base/Trace.hpp"

namespace {

using engine::AudioEngine;
using engine::EffectParams;
using engine::Trace;
using engine::ValueMap;

// NaN compares false with everything, so a clamp built from plain < and > tests can let it
// through. The tables below feed it to volume, pitch, pan and gain.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Writes one line per call so a test can see exactly what the facade forwarded.
class RecordingBackend final : public engine::AudioBackend {
public:
    // The log is borrowed from the caller, which lets a test give a second backend a vector of its
    // own and read the two apart.
    explicit RecordingBackend(std::vector<std::string>* log) : log_(log) {}
    void playMusic(const std::string& path, bool loop) override {
        add("playMusic " + path + (loop ? " loop" : " once"));
        playing_ = true;
    }
    void stopMusic() override {
        add("stopMusic");
        playing_ = false;
    }
    // Pausing and resuming only log: playing_ follows play and stop alone. The effect of a pause
    // on the playing state is tested on the silent backend at the end.
    void pauseMusic() override { add("pauseMusic"); }
    void resumeMusic() override { add("resumeMusic"); }
    void setMusicVolume(float v) override { add("setMusicVolume " + number(v)); }
    bool isMusicPlaying() const override { return playing_; }
    // The id is part of the line, so a test can compare the one the backend got with the one in
    // the trace.
    void playEffect(unsigned id, const std::string& path, const EffectParams& p) override {
        add("playEffect " + std::to_string(id) + " " + path + (p.loop ? " loop" : " once") + " pitch " +
            number(p.pitch) + " pan " + number(p.pan) + " gain " + number(p.gain));
    }
    void pauseEffect(unsigned id) override { add("pauseEffect " + std::to_string(id)); }
    void resumeEffect(unsigned id) override { add("resumeEffect " + std::to_string(id)); }
    void stopEffect(unsigned id) override { add("stopEffect " + std::to_string(id)); }
    void stopAllEffects() override { add("stopAllEffects"); }
    void pauseAllEffects() override { add("pauseAllEffects"); }
    void resumeAllEffects() override { add("resumeAllEffects"); }
    void setEffectsVolume(float v) override { add("setEffectsVolume " + number(v)); }

private:
    static std::string number(float v) {
        char text[32];
        // %g keeps six significant digits and drops trailing zeros, so 1.0f reads "1" and 0.3f
        // reads "0.3" rather than 0.300000012. The expected strings in the tables rely on this
        // form.
        std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
        return text;
    }
    void add(std::string line) { log_->push_back(std::move(line)); }
    std::vector<std::string>* log_;
    bool playing_ = false;
};

// Names starting with "missing" resolve to nothing; the rest live under /assets/.
std::string testResolver(const std::string& name) {
    // rfind with position 0 can match only at the start, so it is a prefix test: "missing/a.mp3"
    // gives an empty path, "bg.mp3" gives "/assets/bg.mp3", and "a/missing.mp3" still resolves.
    return name.rfind("missing", 0) == 0 ? std::string() : "/assets/" + name;
}

// Tests share one AudioEngine and one Trace, both singletons, so each test begins by putting them
// into a known state and ends by undoing that. The backend's log then shows what was forwarded,
// and the trace shows what was recorded.
class AudioFacade : public testing::Test {
protected:
    void SetUp() override {
        audio.reset();
        audio.setResolver(testResolver);
        audio.setBackend(std::make_unique<RecordingBackend>(&calls));
        // Must come after setBackend, which at once sends the current volumes to the new backend.
        // Without it each log would begin with a setMusicVolume and a setEffectsVolume line that
        // the test did not cause.
        calls.clear();
        Trace::instance().setRecording(true);
        // Drops events left from before this test, including whatever the setup calls above may
        // have traced.
        Trace::instance().clear();
    }
    void TearDown() override {
        // The engine outlives the fixture, so settings made by one test would otherwise carry over
        // into the next one in the same program.
        audio.reset();
        Trace::instance().setRecording(false);
        Trace::instance().clear();
    }
    // Returns copies, in the order they were recorded, so a result stays valid when the trace is
    // cleared or grows afterwards.
    std::vector<engine::TraceEvent> eventsNamed(const std::string& ev) const {
        std::vector<engine::TraceEvent> found;
        for (const auto& e : Trace::instance().events())
            if (e.ev == ev) found.push_back(e);
        return found;
    }

    AudioEngine& audio = AudioEngine::instance();
    std::vector<std::string> calls;
};

std::string describe(const ValueMap& fields) {
    std::string text = "{";
    // The number text is passed as the fallback of asString, so fields that hold no string still
    // show a value. Only failure messages use this.
    for (const auto& [k, v] : fields) text += " " + k + "=" + v.asString(std::to_string(v.asReal()));
    return text + " }";
}

// One row of the trace table: a call, and the single event it should leave, or none. Rows run in
// order on the same engine, so state such as the volume carries from one to the next.
struct TraceCase {
    const char* call;
    // Returns the effect id it got, or 0 when the call hands out none.
    std::function<unsigned(AudioEngine&)> run;
    const char* ev;   // null: the call writes no trace event
    ValueMap fields;  // an "id" field is added when the call returned one
};

TEST_F(AudioFacade, EachCallWritesItsTraceEvent) {
    const std::vector<TraceCase> cases = {
        {"play looping music",
         [](AudioEngine& a) {
             a.playBackgroundMusic("bg.mp3", true);
             return 0u;
         },
         "music",
         {{"file", "bg.mp3"}, {"loop", true}}},
        {"play music once",
         [](AudioEngine& a) {
             a.playBackgroundMusic("sounds/intro.mp3", false);
             return 0u;
         },
         "music",
         {{"file", "sounds/intro.mp3"}, {"loop", false}}},
        {"play missing music",
         [](AudioEngine& a) {
             // A missing file is still traced as music, under the name the caller gave and not the
             // empty path the resolver returned.
             a.playBackgroundMusic("missing.mp3", true);
             return 0u;
         },
         "music",
         {{"file", "missing.mp3"}, {"loop", true}}},
        {"stop music",
         [](AudioEngine& a) {
             a.stopBackgroundMusic();
             return 0u;
         },
         "music_stop",
         {}},
        {"music volume",
         [](AudioEngine& a) {
             // 0.3f widened to double is about 0.300000012, while the expected field is the double
             // 0.3. The traced value therefore has to be the short decimal, not the widened float.
             a.setBackgroundMusicVolume(0.3f);
             return 0u;
         },
         "music_volume",
         {{"volume", 0.3}}},
        {"music volume above 1",
         [](AudioEngine& a) {
             // The trace holds the volume after clamping, so 1.7 is recorded as 1.0 and, in the
             // next row, -2 as 0.0.
             a.setBackgroundMusicVolume(1.7f);
             return 0u;
         },
         "music_volume",
         {{"volume", 1.0}}},
        {"music volume below 0",
         [](AudioEngine& a) {
             a.setBackgroundMusicVolume(-2.0f);
             return 0u;
         },
         "music_volume",
         {{"volume", 0.0}}},
        {"music volume NaN",
         [](AudioEngine& a) {
             // NaN has to become a real number before it is traced: it does not even equal itself,
             // so no expected field could match it.
             a.setBackgroundMusicVolume(kNaN);
             return 0u;
         },
         "music_volume",
         {{"volume", 0.0}}},
        {"play effect",
         [](AudioEngine& a) { return a.playEffect("sounds/selection.mp3"); },
         "effect",
         {{"file", "sounds/selection.mp3"}, {"loop", false}}},
        {"play looping effect",
         [](AudioEngine& a) { return a.playEffect("sounds/rub.mp3", true, 1.5f, 1, 0.5f); },
         "effect",
         {{"file", "sounds/rub.mp3"}, {"loop", true}}},
        {"play missing effect",
         [](AudioEngine& a) { return a.playEffect("missing/pop.mp3"); },
         "effect",
         {{"file", "missing/pop.mp3"}, {"loop", false}}},
        {"stop effect",
         [](AudioEngine& a) {
             // Returns 0 because the call hands out no id. The 42 in the event is the argument, so
             // it stands in the table instead of being added at run time.
             a.stopEffect(42);
             return 0u;
         },
         "effect_stop",
         {{"id", 42}}},
        {"stop all effects",
         [](AudioEngine& a) {
             a.stopAllEffects();
             return 0u;
         },
         "effect_stop_all",
         {}},
        {"pause music",
         [](AudioEngine& a) {
             // This and the other rows with a null event still reach the backend; they just leave
             // no mark in the trace.
             a.pauseBackgroundMusic();
             return 0u;
         },
         nullptr,
         {}},
        {"resume music",
         [](AudioEngine& a) {
             a.resumeBackgroundMusic();
             return 0u;
         },
         nullptr,
         {}},
        {"pause effect",
         [](AudioEngine& a) {
             a.pauseEffect(7);
             return 0u;
         },
         nullptr,
         {}},
        {"resume effect",
         [](AudioEngine& a) {
             a.resumeEffect(7);
             return 0u;
         },
         nullptr,
         {}},
        {"pause all effects",
         [](AudioEngine& a) {
             a.pauseAllEffects();
             return 0u;
         },
         nullptr,
         {}},
        {"resume all effects",
         [](AudioEngine& a) {
             a.resumeAllEffects();
             return 0u;
         },
         nullptr,
         {}},
        {"effects volume",
         [](AudioEngine& a) {
             a.setEffectsVolume(0.5f);
             return 0u;
         },
         nullptr,
         {}},
    };
    for (const TraceCase& c : cases) {
        // Each row counts its own events, so those of the row before must be gone.
        Trace::instance().clear();
        unsigned id = c.run(audio);
        std::vector<std::string> kinds;
        // Warnings are left out of the count: a row with a missing name may add one beside its own
        // event, which would break the check for exactly one.
        for (const auto& e : Trace::instance().events())
            if (e.ev != "warn") kinds.push_back(e.ev);
        if (!c.ev) {
            // front() is safe to call on this line only because gtest evaluates the message after
            // a failure, and the check fails only when kinds is not empty.
            EXPECT_TRUE(kinds.empty()) << c.call << ": expected no event, got " << kinds.front();
            continue;
        }
        // ASSERT rather than EXPECT, because found[0] is read further down. The price is that the
        // first row to fail here ends the whole test.
        ASSERT_EQ(kinds.size(), 1u) << c.call << ": expected one " << c.ev << " event";
        const auto found = eventsNamed(c.ev);
        ASSERT_EQ(found.size(), 1u) << c.call << ": expected a " << c.ev << " event, got " << kinds.front();
        ValueMap expected = c.fields;
        // Ids depend on how many effects were played earlier, so the table cannot state them. The
        // one returned has to match the one traced.
        if (id != 0) expected["id"] = static_cast<std::int64_t>(id);
        EXPECT_EQ(found[0].fields, expected)
            << c.call << ": expected " << describe(expected) << ", got " << describe(found[0].fields);
    }
}

TEST_F(AudioFacade, TracedVolumeReadsAsTheDecimalTheGameWrote) {
    audio.setBackgroundMusicVolume(0.3f);
    const auto found = eventsNamed("music_volume");
    ASSERT_EQ(found.size(), 1u);
    // The closing brace is part of the pattern: it rejects longer forms such as 0.30000001, and it
    // also needs volume to be the last field of the event.
    EXPECT_NE(found[0].json.find("\"volume\":0.3}"), std::string::npos) << "got " << found[0].json;
}

TEST_F(AudioFacade, EffectIdsAreNonZeroAndNeverRepeat) {
    std::set<unsigned> seen;
    for (int i = 0; i < 500; ++i) {
        // Takes one id for a sound that resolves and one for a sound that does not, as both must
        // draw from the same sequence. 500 rounds make 1000 ids, and insert reports false for any
        // seen before.
        for (unsigned id : {audio.playEffect("a.mp3"), audio.playEffect("missing.mp3", true)}) {
            EXPECT_NE(id, 0u);
            EXPECT_TRUE(seen.insert(id).second) << "id " << id << " handed out twice";
        }
    }
    audio.reset();  // a reset must not restart the count: old ids may still be held by the game
    unsigned after = audio.playEffect("a.mp3");
    EXPECT_FALSE(seen.contains(after)) << "id " << after << " reused after reset";
}

// Like TraceCase, but for the backend's side. run returns nothing, so the id behind "#" is taken
// from the trace.
struct ForwardCase {
    const char* call;
    std::function<void(AudioEngine&)> run;
    std::vector<std::string> expected;  // backend calls; "#" stands for the id the call returned
};

TEST_F(AudioFacade, BackendGetsResolvedPathsAndClampedValues) {
    // Pan and gain are clamped to their nearest limit: pan 3 becomes 1 and -9 becomes -1, gain 2
    // becomes 1 and -1 becomes 0. Pitch has no such limit to fall back on: 0, -2 and NaN all
    // become the normal pitch 1. NaN pan becomes the centre, 0, and NaN gain becomes silence, 0. A
    // missing effect sends nothing to the backend, while missing music sends a stop.
    const std::vector<ForwardCase> cases = {
        {"music", [](AudioEngine& a) { a.playBackgroundMusic("bg.mp3", true); }, {"playMusic /assets/bg.mp3 loop"}},
        {"effect defaults",
         [](AudioEngine& a) { a.playEffect("sounds/selection.mp3"); },
         {"playEffect # /assets/sounds/selection.mp3 once pitch 1 pan 0 gain 1"}},
        {"effect in range",
         [](AudioEngine& a) { a.playEffect("s.mp3", true, 0.5f, -0.25f, 0.75f); },
         {"playEffect # /assets/s.mp3 loop pitch 0.5 pan -0.25 gain 0.75"}},
        {"effect out of range",
         [](AudioEngine& a) { a.playEffect("s.mp3", false, 0.0f, 3.0f, 2.0f); },
         {"playEffect # /assets/s.mp3 once pitch 1 pan 1 gain 1"}},
        {"effect below range",
         [](AudioEngine& a) { a.playEffect("s.mp3", false, -2.0f, -9.0f, -1.0f); },
         {"playEffect # /assets/s.mp3 once pitch 1 pan -1 gain 0"}},
        {"effect NaN",
         [](AudioEngine& a) { a.playEffect("s.mp3", false, kNaN, kNaN, kNaN); },
         {"playEffect # /assets/s.mp3 once pitch 1 pan 0 gain 0"}},
        {"missing effect", [](AudioEngine& a) { a.playEffect("missing.mp3"); }, {}},
        {"missing music stops the old one",
         [](AudioEngine& a) { a.playBackgroundMusic("missing.mp3", true); },
         {"stopMusic"}},
        {"effects volume", [](AudioEngine& a) { a.setEffectsVolume(4.0f); }, {"setEffectsVolume 1"}},
        {"music volume", [](AudioEngine& a) { a.setBackgroundMusicVolume(0.25f); }, {"setMusicVolume 0.25"}},
        {"stop by id", [](AudioEngine& a) { a.stopEffect(9); }, {"stopEffect 9"}},
    };
    for (const ForwardCase& c : cases) {
        calls.clear();
        c.run(audio);
        const auto events = eventsNamed("effect");
        // Only calls is cleared for each row, so effect events pile up and the last is the newest.
        // Rows before the first effect get an empty id, which does no harm as their lines contain
        // no "#". Since the id comes from the trace, a match also shows that trace and backend
        // were given the same one.
        const std::string id = events.empty() ? "" : std::to_string(events.back()["id"].asInt());
        std::vector<std::string> expected = c.expected;
        // Puts the real id in place of "#". With id 12, "playEffect # /assets/s.mp3" becomes
        // "playEffect 12 /assets/s.mp3".
        for (std::string& line : expected)
            if (auto at = line.find('#'); at != std::string::npos) line.replace(at, 1, id);
        EXPECT_EQ(calls, expected) << c.call;
    }
}

TEST_F(AudioFacade, VolumesAreClampedToTheUnitRange) {
    // Exact comparison of floats is fine here: a clamp returns either its input or a limit, and
    // all the kept values are exact in binary. A NaN that slipped through would fail, as it equals
    // nothing.
    const struct {
        float given;
        float kept;
    } cases[] = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {0.25f, 0.25f}, {1.0f, 1.0f}, {1.5f, 1.0f}, {kNaN, 0.0f}};
    for (const auto& c : cases) {
        audio.setBackgroundMusicVolume(c.given);
        audio.setEffectsVolume(c.given);
        EXPECT_EQ(audio.backgroundMusicVolume(), c.kept) << "music volume " << c.given;
        EXPECT_EQ(audio.effectsVolume(), c.kept) << "effects volume " << c.given;
    }
}

TEST_F(AudioFacade, NewBackendStartsWithTheCurrentVolumes) {
    audio.setBackgroundMusicVolume(0.5f);
    audio.setEffectsVolume(0.25f);
    std::vector<std::string> fresh;
    audio.setBackend(std::make_unique<RecordingBackend>(&fresh));
    // The new backend hears both volumes during setBackend itself, before any play call, so its
    // first sound cannot start at the wrong level. The music volume comes first, and the list
    // fixes that order.
    EXPECT_EQ(fresh, (std::vector<std::string>{"setMusicVolume 0.5", "setEffectsVolume 0.25"}));
}

// Three rounds of two effects and one music call make 6 effect and 3 music events, but just 2
// warnings: one per name, whatever the number of calls or the loop flag. The effect's name is
// played first, so its warning comes first.
TEST_F(AudioFacade, MissingSoundWarnsOncePerNameAndStillPlays) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(audio.playEffect("missing/a.mp3"), 0u);
        audio.playBackgroundMusic("missing/b.mp3", true);
        audio.playEffect("missing/a.mp3", true);
    }
    const auto warns = eventsNamed("warn");
    ASSERT_EQ(warns.size(), 2u) << "expected one warn per missing name";
    EXPECT_EQ(warns[0]["what"].asString(), "sound");
    EXPECT_EQ(warns[0]["name"].asString(), "missing/a.mp3");
    EXPECT_EQ(warns[1]["name"].asString(), "missing/b.mp3");
    EXPECT_EQ(eventsNamed("effect").size(), 6u);
    EXPECT_EQ(eventsNamed("music").size(), 3u);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
}

TEST_F(AudioFacade, MissingMusicEndsTheMusicThatWasPlaying) {
    audio.playBackgroundMusic("bg.mp3", true);
    // Without this check the last line would also pass if the first music had never started.
    ASSERT_TRUE(audio.isBackgroundMusicPlaying());
    audio.playBackgroundMusic("missing.mp3", true);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
}

TEST_F(AudioFacade, DefaultResolverPassesTheNameThrough) {
    // A null resolver selects the default one, replacing the resolver that SetUp installed.
    audio.setResolver(nullptr);
    audio.playEffect("sounds/selection.mp3");
    ASSERT_EQ(calls.size(), 1u);
    // The spaces on both sides matter: with a folder put in front, the character before "sounds"
    // would be a slash and the search would fail.
    EXPECT_NE(calls[0].find(" sounds/selection.mp3 "), std::string::npos) << "got " << calls[0];
    EXPECT_TRUE(eventsNamed("warn").empty());
}

TEST(SilentAudioBackend, TracksWhetherMusicIsPlaying) {
    // Each string is a history, and the flag is the state after it. In "pzsr" the stop discards
    // the paused music, so the resume has nothing to bring back; in "pzp" a new play overrides the
    // pause. "zr" shows that pausing and resuming with no music starts none.
    const struct {
        const char* steps;  // p play, s stop, z pause, r resume
        bool playing;
    } cases[] = {
        {"", false},     {"p", true},  {"pz", false}, {"pzr", true}, {"ps", false}, {"pzs", false},
        {"pzsr", false}, {"z", false}, {"zr", false}, {"pzp", true}, {"sp", true},
    };
    for (const auto& c : cases) {
        // A new backend for each history, so none inherits the state of the one before. The empty
        // string runs no step and thus checks the initial state.
        engine::SilentAudioBackend silent;
        for (const char* s = c.steps; *s; ++s) {
            if (*s == 'p') silent.playMusic("bg.mp3", false);
            if (*s == 's') silent.stopMusic();
            if (*s == 'z') silent.pauseMusic();
            if (*s == 'r') silent.resumeMusic();
        }
        EXPECT_EQ(silent.isMusicPlaying(), c.playing) << "after \"" << c.steps << "\"";
    }
}

}  // namespace
