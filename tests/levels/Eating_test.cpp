// Level 2, breakfast: the playthrough script from the entry to the overlay, with the state table
// (the time from each tap to its next target), the sounds of every tap and the hint hand checked in
// the trace, and what the girl, the tool strip and the stations play, and when; and the edge cases
// of the chain: touches before the walk is on, taps on anything but the current target, the
// sandwich counting as the phone (not the other way round), the tool buttons tested in the space
// of "grid" whether the strip is in or out, next and home cutting the chain short, and nothing
// left to tap after the level end.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Trace.hpp"
#include "levels/GamePlaySceneEating.hpp"
#include "levels/TraceText.hpp"
#include "proj.linux/ScriptRunner.hpp"
#include "services/LevelUp.hpp"
#include "shell/Navigation.hpp"
#include "tests/support/GameSceneFixture.hpp"

namespace {

using gametest::framesFor;

using engine::Vec2;
using Level = GamePlaySceneEating;

// --- what the design says ---

// The current target after each tap, and how long after the tap it becomes the target.
struct Transition {
    const char* from;
    const char* to;
    double seconds;
};
const std::vector<Transition> kStateTable = {
    {"entry", "tool 0", 2.0},          {"tool 0", "toaster 0", 0.66},      {"toaster 0", "toaster 1", 0.667},
    {"toaster 1", "toaster 2", 0.667}, {"toaster 2", "toaster 3", 4.0},    {"toaster 3", "tool 1", 2.66},
    {"tool 1", "stove 0", 0.66},       {"stove 0", "stove 1", 2.994},      {"stove 1", "stove 2", 2.99},
    {"stove 2", "tool 2", 3.994},      {"tool 2", "tea 0", 0.66},          {"tea 0", "tea 1", 2.85},
    {"tea 1", "tea 2", 2.85},          {"tea 2", "tea 3", 2.85},           {"tea 3", "tool 3", 5.33},
    {"tool 3", "sandwich 0", 0.66},    {"sandwich 0", "sandwich 1", 1.32}, {"sandwich 1", "tool 4", 4.0},
    {"tool 4", "phone 0", 0.66},       {"phone 0", "phone 1", 0.99},       {"phone 1", "sandwich 2", 1.17},
    {"sandwich 2", "phone 2", 1.32},   {"phone 2", "level end", 4.83},
};

// The sounds from each tap (or the entry) to the next one, as "<seconds> <file>"; "praise" is any
// "sounds/success_" + n + ".mp3", "(loop)" a looping effect, "(stop all)" every effect stopped.
const std::map<std::string, std::vector<std::string>> kSounds = {
    {"entry", {"0 play_1.mp3", "1.33 move_sound.mp3", "1.66 move_sound.mp3", "1.99 move_sound.mp3"}},
    {"tool 0", {"0 pick.mp3", "0 jump_0.mp3"}},
    {"toaster 0", {"0 jump_0.mp3"}},
    {"toaster 1", {"0 jump_0.mp3", "0.667 praise"}},
    {"toaster 2", {"0 pick.mp3", "1 toast-maker.mp3 (loop)", "4 (stop all)"}},
    {"toaster 3",
     {"0.66 move_sound.mp3", "0.66 praise", "1.66 move_sound.mp3", "1.66 toast-button-clicked.mp3", "1.66 jump_0.mp3",
      "2.66 fry-egg-clicked.mp3"}},
    {"tool 1", {"0 pick.mp3", "0 jump_0.mp3"}},
    {"stove 0", {"0.66 oil-drop.mp3 (loop)", "0.66 praise", "2.994 (stop all)"}},
    {"stove 1", {"0.66 egg-crack.mp3", "0.99 oil-drop.mp3", "2.99 praise"}},
    {"stove 2",
     {"0 stove-2.mp3 (loop)", "2.994 (stop all)", "2.994 praise", "2.994 jump_0.mp3", "3.994 tea-button-clicked.mp3"}},
    {"tool 2", {"0 pick.mp3", "0 jump_0.mp3"}},
    {"tea 0", {"0.66 pouring-liquid.mp3"}},
    {"tea 1", {"0.66 pouring-liquid.mp3"}},
    {"tea 2", {"0 jump_0.mp3", "0 pick.mp3", "0.66 ice-cube.mp3", "2.85 praise"}},
    {"tea 3", {"0 jump_0.mp3", "0 pick.mp3", "4.33 praise", "4.33 jump_0.mp3"}},
    {"tool 3", {"0 pick.mp3", "0 jump_0.mp3"}},
    {"sandwich 0", {"0 pick.mp3", "0.66 eat_1.mp3"}},
    {"sandwich 1", {"0 pick.mp3", "1 drink.mp3", "3 jump_0.mp3"}},
    {"tool 4", {"0 pick.mp3", "0 jump_0.mp3"}},
    {"phone 0", {"0 pick.mp3", "0.33 cell-phone-1.mp3"}},
    {"phone 1", {"0 pick.mp3", "0.66 jump_0.mp3"}},
    {"sandwich 2", {"0 pick.mp3", "0.66 eat_1.mp3", "0.66 while-eating (2).mp3"}},
    {"phone 2", {"0.66 cell-phone-2.mp3", "4.83 praise"}},  // the praise of the level end
};

// Where the hint hand points as each station step becomes the target.
const std::map<std::string, std::string> kHints = {
    {"toaster 0", "ani_5"},   {"toaster 1", "ani_5"},   {"toaster 2", "ani_6"}, {"toaster 3", "ani_7"},
    {"stove 0", "ani_8"},     {"stove 1", "ani_9"},     {"stove 2", "ani_10"},  {"tea 0", "ani_11"},
    {"tea 1", "ani_12"},      {"tea 2", "ani_13"},      {"tea 3", "ani_14"},    {"sandwich 0", "ani_15"},
    {"sandwich 1", "ani_16"}, {"sandwich 2", "ani_15"}, {"phone 0", "ani_17"},  {"phone 1", "ani_17"},
    {"phone 2", "ani_18"},
};

// What the scene shows from each tap (or the entry) to the next one, as "<seconds> <who> <animation>":
// the girl, the tool strip or a station starting an animation; "(loop)" when it plays looping.
const std::map<std::string, std::vector<std::string>> kShows = {
    {"entry", {"1 strip inComing"}},
    {"tool 0", {"0 strip outGoing", "0 toaster inComing"}},
    {"toaster 0", {"0 toaster click_0"}},
    {"toaster 1", {"0 toaster click_1"}},
    {"toaster 2", {"0 toaster click_2"}},
    {"toaster 3", {"0 toaster click_3", "1.66 toaster outGoing", "1.66 strip inComing"}},
    {"tool 1", {"0 strip outGoing", "0 stove inComing"}},
    {"stove 0", {"0 stove click_0"}},
    {"stove 1", {"0 stove click_1"}},
    {"stove 2", {"0 stove click_2", "2.994 stove outGoing", "2.994 strip inComing"}},
    {"tool 2", {"0 strip outGoing", "0 tea inComing"}},
    {"tea 0", {"0 tea click_0"}},
    {"tea 1", {"0 tea click_1"}},
    {"tea 2", {"0 tea click_2"}},
    {"tea 3", {"0 tea click_3", "4.33 tea outGoing", "4.33 strip inComing"}},
    {"tool 3", {"0 strip outGoing", "0 sandwich inComing"}},
    {"sandwich 0", {"0 sandwich click_0", "0.66 girl eating (loop)", "1.32 girl breathing (loop)"}},
    {"sandwich 1", {"0 sandwich click_1", "1 girl drinking (loop)", "3 girl breathing (loop)", "3 strip inComing"}},
    {"tool 4", {"0 strip outGoing", "0 phone inComing"}},
    {"phone 0", {"0 phone click_0"}},
    {"phone 1", {"0 phone click_1"}},
    {"sandwich 2",
     {"0 sandwich click_2", "0.66 girl eating (loop)", "1.32 girl breathing (loop)", "1.32 phone vibrate (loop)"}},
    {"phone 2", {"0 phone click_2"}},
};

// --- reading the trace ---

// The chain as the trace tells it: the entry, each tap, each new target and the level end.
struct Moment {
    enum Kind { Entry, Tapped, Ready, End } kind;
    std::string target;
    std::uint64_t frame;
};

std::vector<Moment> chainMoments() {
    std::vector<Moment> out;
    for (const engine::TraceEvent& e : engine::Trace::instance().events()) {
        if (e.ev == "scene_ready" && e["name"].asString() == "GamePlaySceneEating")
            out.push_back({Moment::Entry, "entry", e.frame});
        if (e.ev != "log") continue;
        const std::string text = e["text"].asString();
        if (startsWith(text, "target tapped: "))
            out.push_back({Moment::Tapped, text.substr(15), e.frame});
        else if (startsWith(text, "target ready: "))
            out.push_back({Moment::Ready, text.substr(14), e.frame});
        else if (startsWith(text, "level end: "))
            out.push_back({Moment::End, "level end", e.frame});
    }
    return out;
}

std::string soundAt(const engine::TraceEvent& e, std::uint64_t from) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", static_cast<double>(e.frame - from) / 30.0);
    if (e.ev == "effect_stop_all") return std::string(seconds) + " (stop all)";
    std::string file = e["file"].asString();
    if (startsWith(file, "sounds/success_")) file = "praise";
    return std::string(seconds) + " " + file + (e["loop"].asBool() ? " (loop)" : "");
}

// The sounds of the design line, in whole frames as the trace has them.
std::vector<std::string> inFrames(const std::vector<std::string>& sounds) {
    std::vector<std::string> out;
    for (const std::string& s : sounds) {
        std::size_t space = s.find(' ');
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%g", framesFor(std::stod(s.substr(0, space))) / 30.0);
        out.push_back(seconds + s.substr(space));
    }
    return out;
}

// Within one moment the order of what starts is not fixed: sort by time, then by name.
std::vector<std::string> byTime(std::vector<std::string> items) {
    std::stable_sort(items.begin(), items.end(), [](const std::string& a, const std::string& b) {
        double ta = std::stod(a), tb = std::stod(b);
        return ta != tb ? ta < tb : a < b;
    });
    return items;
}

}  // namespace

class EatingTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        settings().setBool("soundState", true);  // as the launch leaves it: the music is on
        start(Level::createScene());
        level_ = runningLayer<Level>();
        ASSERT_NE(level_, nullptr) << "expected the level's layer in its scene";
        entryFrame_ = director().frame() - 1;  // the entry finished before the first step
    }

    Level& level() const { return *level_; }
    engine::Node* node(const std::string& path) const {
        engine::Node* found = level_->sceneRoot()->childByPath(path);
        EXPECT_NE(found, nullptr) << "expected a node " << path << " in eating.csb";
        return found;
    }
    void tapNode(const std::string& path) { tap(onScreen(node(path))); }

    // The node a target is tapped on.
    static std::string nodeOf(const std::string& target) {
        static const std::map<std::string, std::string> stations = {
            {"toaster", "toster"}, {"stove", "stove"}, {"tea", "tea"}, {"sandwich", "sandwich"}, {"phone", "mobile"}};
        std::size_t space = target.find(' ');
        std::string what = target.substr(0, space);
        if (what == "tool") return "btns/grid/btn_" + target.substr(space + 1);
        return stations.at(what);
    }

    // Plays the chain as a player would until `target` is the current target (false if it never is).
    bool playTo(const std::string& target, double within = 90) {
        for (int frames = 0; frames < within * 30; ++frames) {
            std::string now = level_->currentTarget();
            if (now == target) return true;
            if (!now.empty())
                tapNode(nodeOf(now));
            else
                step();
        }
        return false;
    }
    // Steps until a target is current; its name ("" when none came within the time).
    std::string waitForTarget(double within = 10) {
        for (int frames = 0; frames < within * 30 && level_->currentTarget().empty(); ++frames) step();
        return level_->currentTarget();
    }
    std::size_t tapsSince(std::size_t from) const {
        std::size_t n = 0;
        for (const engine::TraceEvent& e : events("log", from))
            n += startsWith(e["text"].asString(), "target tapped: ");
        return n;
    }

    Level* level_ = nullptr;
    std::uint64_t entryFrame_ = 0;
};

// The playthrough script from the entry to the overlay; each test below checks one rule of what it
// did. Recorded on the way: the hint hand's animation at the moment each target becomes ready,
// with whether its fingertip (the hand's position) lies on the station to tap, and every animation
// the girl, the strip and the stations start, with its frame.
class EatingPlaythrough : public EatingTest {
protected:
    void play() {
        int observer = engine::Trace::instance().addObserver([this](const engine::TraceEvent& e) {
            if (e.ev != "log" || !startsWith(e["text"].asString(), "target ready: ")) return;
            const std::string target = e["text"].asString().substr(14);
            hints_[target] = level().hintTimeline()->currentAnimation();
            if (startsWith(target, "tool ")) return;
            engine::Vec2 tip = level().hintHand()->position();
            engine::Rect box = level().sceneRoot()->childByPath(nodeOf(target))->boundingBox();
            if (!box.containsPoint(tip))
                handOff_.push_back(target + " at (" + std::to_string(tip.x) + ", " + std::to_string(tip.y) + ")");
        });
        std::vector<std::pair<std::string, engine::Timeline*>> watched = {{"girl", level().girlTimeline()},
                                                                          {"strip", level().stripTimeline()}};
        for (int s = Level::Toaster; s <= Level::Phone; ++s) {
            Level::Station station = static_cast<Level::Station>(s);
            watched.emplace_back(Level::stationName(station), level().stationTimeline(station));
        }
        std::map<std::string, std::string> playing;
        for (const auto& [who, timeline] : watched) playing[who] = timeline->currentAnimation();
        int hook = director().addFrameEndHook([&] {
            for (const auto& [who, timeline] : watched) {
                if (timeline->currentAnimation() == playing[who]) continue;
                playing[who] = timeline->currentAnimation();
                const char* loop = timeline->isLooping() ? " (loop)" : "";
                shown_.emplace_back(director().frame(), who + " " + playing[who] + loop);
            }
        });
        host::ScriptRunner runner;
        ASSERT_TRUE(runner.loadFile(TESSALY_SOURCE_DIR "/levels/GamePlaySceneEating.play.json")) << runner.error();
        host::ScriptRunner::State result = runner.runToEnd(150 * 30);
        director().removeFrameEndHook(hook);
        engine::Trace::instance().removeObserver(observer);
        ASSERT_EQ(result, host::ScriptRunner::State::Passed) << runner.error();
        moments_ = chainMoments();
        ASSERT_FALSE(moments_.empty()) << "expected the chain's moments in the trace";
    }
    // The moments each tap's sounds and animations are counted from: the entry and every tap.
    std::vector<const Moment*> starts() const {
        std::vector<const Moment*> out;
        for (const Moment& m : moments_)
            if (m.kind == Moment::Entry || m.kind == Moment::Tapped) out.push_back(&m);
        return out;
    }
    // From a start to the next one (the last one up to the level end).
    std::pair<std::uint64_t, std::uint64_t> span(const std::vector<const Moment*>& all, std::size_t s) const {
        return {all[s]->frame, s + 1 < all.size() ? all[s + 1]->frame : moments_.back().frame + 1};
    }

    std::map<std::string, std::string> hints_;
    std::vector<std::string> handOff_;
    std::vector<std::pair<std::uint64_t, std::string>> shown_;
    std::vector<Moment> moments_;
};

TEST_F(EatingPlaythrough, ReachesTheOverlayOfLevelTwoWithoutAWarn) {
    ASSERT_NO_FATAL_FAILURE(play());
    std::vector<std::string> warns = warningsSince(0);
    EXPECT_TRUE(warns.empty()) << "expected no warn, got " << join(warns);
    auto* overlay = dynamic_cast<LevelUp*>(level().childByName("levelUp"));
    ASSERT_NE(overlay, nullptr) << "expected the overlay \"levelUp\" on the level";
    EXPECT_EQ(overlay->levelNumber(), 2);
    EXPECT_EQ(level().currentTarget(), "") << "expected no target left after the level end";
    EXPECT_EQ(level().homeButton()->scaleX(), 0.0f);
    EXPECT_EQ(level().nextButton()->scaleX(), 0.0f);
}

// The state table: each tap (and the entry) to the next target, in order, on its frame.
TEST_F(EatingPlaythrough, EveryTargetComesAfterItsTapAsTheStateTableSays) {
    ASSERT_NO_FATAL_FAILURE(play());
    std::vector<std::string> expected, actual;
    for (const Transition& t : kStateTable)
        expected.push_back(std::string(t.from) + " -> " + t.to + " after " + std::to_string(framesFor(t.seconds)));
    for (std::size_t i = 0; i < moments_.size(); ++i) {
        if (moments_[i].kind != Moment::Entry && moments_[i].kind != Moment::Tapped) continue;
        std::size_t next = i + 1;
        while (next < moments_.size() && moments_[next].kind != Moment::Ready && moments_[next].kind != Moment::End)
            ++next;
        if (next == moments_.size()) {
            actual.push_back(moments_[i].target + " -> (nothing)");
            continue;
        }
        actual.push_back(moments_[i].target + " -> " + moments_[next].target + " after " +
                         std::to_string(moments_[next].frame - moments_[i].frame));
    }
    ASSERT_EQ(actual.size(), expected.size()) << "expected the rows " << join(expected) << ", got " << join(actual);
    for (std::size_t r = 0; r < expected.size(); ++r)
        EXPECT_EQ(actual[r], expected[r]) << "row " << r << " of the state table (frames at 30 a second)";
}

// The sounds of each tap, up to the next tap (the last one up to the level end).
TEST_F(EatingPlaythrough, EachTapSoundsAsTheDesignLineSays) {
    ASSERT_NO_FATAL_FAILURE(play());
    const auto& all = engine::Trace::instance().events();
    std::vector<const Moment*> from = starts();
    for (std::size_t s = 0; s < from.size(); ++s) {
        auto [begin, end] = span(from, s);
        std::vector<std::string> heard;
        for (const engine::TraceEvent& e : all)
            if (e.frame >= begin && e.frame < end && (e.ev == "effect" || e.ev == "effect_stop_all"))
                heard.push_back(soundAt(e, begin));
        auto want = kSounds.find(from[s]->target);
        ASSERT_NE(want, kSounds.end()) << "no sounds listed for " << from[s]->target;
        EXPECT_EQ(heard, inFrames(want->second))
            << from[s]->target << ": expected " << join(inFrames(want->second)) << ", got " << join(heard);
    }
}

// What the girl, the strip and the stations play after each tap, up to the next.
TEST_F(EatingPlaythrough, EachTapStartsTheAnimationsTheDesignLineSays) {
    ASSERT_NO_FATAL_FAILURE(play());
    std::vector<const Moment*> from = starts();
    for (std::size_t s = 0; s < from.size(); ++s) {
        auto [begin, end] = span(from, s);
        std::vector<std::string> seen;
        for (const auto& [frame, what] : shown_) {
            if (frame < begin || frame >= end) continue;
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%g", static_cast<double>(frame - begin) / 30.0);
            seen.push_back(std::string(seconds) + " " + what);
        }
        auto show = kShows.find(from[s]->target);
        ASSERT_NE(show, kShows.end()) << "no animations listed for " << from[s]->target;
        EXPECT_EQ(byTime(seen), byTime(inFrames(show->second)))
            << from[s]->target << ": expected the animations " << join(byTime(inFrames(show->second))) << ", got "
            << join(byTime(seen));
    }
}

// The trace's `anim` events of the same timelines say the same, frame for frame.
TEST_F(EatingPlaythrough, TheTracesAnimEventsMatchWhatTheScenePlays) {
    ASSERT_NO_FATAL_FAILURE(play());
    std::map<std::string, std::string> whoIs = {{"mainGirl", "girl"}, {"btns", "strip"}};
    for (int s = Level::Toaster; s <= Level::Phone; ++s)
        whoIs[Level::stationNode(static_cast<Level::Station>(s))] = Level::stationName(static_cast<Level::Station>(s));
    std::vector<std::pair<std::uint64_t, std::string>> traced;
    for (const engine::TraceEvent& e : events("anim", 0)) {
        const std::string path = e["node"].asString();
        const std::string prefix = "GamePlaySceneEating/eating/";
        if (!startsWith(path, prefix) || !whoIs.count(path.substr(prefix.size()))) continue;
        if (e.frame <= entryFrame_) continue;  // the looping idle plays of the build
        traced.emplace_back(e.frame, whoIs[path.substr(prefix.size())] + " " + e["name"].asString() +
                                         (e["loop"].asBool() ? " (loop)" : ""));
    }
    std::vector<std::string> tracedText, shownText;
    for (const auto& [frame, what] : traced) tracedText.push_back(std::to_string(frame) + " " + what);
    for (const auto& [frame, what] : shown_) shownText.push_back(std::to_string(frame) + " " + what);
    EXPECT_EQ(byTime(tracedText), byTime(shownText)) << "expected an anim event for every animation the scene starts";
}

TEST_F(EatingPlaythrough, TheHintHandPlaysEachTargetsAnimationOnItsStation) {
    ASSERT_NO_FATAL_FAILURE(play());
    for (const auto& [target, animation] : kHints)
        EXPECT_EQ(hints_[target], animation) << "expected the hand to play " << animation << " when " << target
                                             << " became ready, got \"" << hints_[target] << "\"";
    EXPECT_TRUE(handOff_.empty()) << "expected the hand to point inside the station to tap, got it off for "
                                  << join(handOff_);
}

TEST_F(EatingTest, TouchesBeforeTheWalkIsOnFireTheBurstButChangeNothing) {
    run(1.6);  // the strip is in, tool 0 not yet ready
    Vec2 button = onScreen(node("btns/grid/btn_0"));
    std::size_t from = mark();
    tap(button);
    EXPECT_EQ(tapsSince(from), 0u);
    EXPECT_EQ(level().currentTarget(), "");
    engine::ParticleSystem* burst = level().particle(Fx::TapBurst);
    ASSERT_NE(burst, nullptr);
    EXPECT_TRUE(burst->isActive()) << "expected the tap burst to fire on a touch before the walk is on";
    EXPECT_EQ(burst->position(), level().toNodeSpace(button));

    EXPECT_EQ(waitForTarget(), "tool 0");
    std::vector<engine::TraceEvent> ready = events("log", 0, "text", "target ready: tool 0");
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_EQ(ready[0].frame - entryFrame_, static_cast<std::uint64_t>(framesFor(2.0)))
        << "expected tool 0 ready 2.0 s after the entry";
    tap(button);
    EXPECT_EQ(tapsSince(from), 1u) << "expected the same tap to pick the tool once the walk is on";
}

TEST_F(EatingTest, OnlyTheCurrentTargetAnswers) {
    ASSERT_TRUE(playTo("tool 0"));
    std::size_t from = mark();
    tapNode("toster");           // a station before its tool is picked
    tapNode("btns/grid/btn_1");  // another tool
    EXPECT_EQ(tapsSince(from), 0u);
    tapNode("btns/grid/btn_0");
    EXPECT_EQ(tapsSince(from), 1u);

    tapNode("toster");  // the toaster while it is still coming in
    EXPECT_EQ(tapsSince(from), 1u) << "expected no target between a tap and its next target";
    ASSERT_EQ(waitForTarget(), "toaster 0");
    tapNode("stove");  // other stations, where they wait
    tapNode("tea");
    tapNode("sandwich");
    tapNode("mobile");
    EXPECT_EQ(tapsSince(from), 1u);
    tapNode("toster");
    tapNode("toster");  // again before its next step is ready
    EXPECT_EQ(tapsSince(from), 2u);
    EXPECT_EQ(waitForTarget(), "toaster 1");
}

TEST_F(EatingTest, TheSandwichCountsAsThePhoneButNotTheOtherWayRound) {
    struct Case {
        const char* target;
        const char* tapped;
        bool counts;
    };
    const Case cases[] = {
        {"phone 0", "sandwich", true},    {"phone 1", "sandwich", true}, {"sandwich 2", "mobile", false},
        {"sandwich 2", "sandwich", true}, {"phone 2", "sandwich", true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(playTo(c.target)) << "expected to reach " << c.target;
        std::size_t from = mark();
        tapNode(c.tapped);
        EXPECT_EQ(tapsSince(from), c.counts ? 1u : 0u)
            << "a tap on " << c.tapped << " while " << c.target << " is the target: expected "
            << (c.counts ? "a tap on the target" : "nothing") << ", got " << tapsSince(from) << " taps";
    }
}

TEST_F(EatingTest, ToolButtonsAreTestedInTheSpaceOfGridWhetherTheStripIsInOrOut) {
    // A banner squash scales the layer; the buttons take the design point into "grid" and are hit
    // where they show, the stations take the layer point.
    level().setScale(1.0f, 0.9f);
    ASSERT_TRUE(playTo("tool 0"));
    Vec2 shownIn = onScreen(node("btns/grid/btn_1"));
    std::size_t from = mark();
    tap(shownIn);
    EXPECT_EQ(tapsSince(from), 0u) << "expected button 1 not to answer while tool 0 is the target";
    tapNode("btns/grid/btn_0");
    ASSERT_EQ(waitForTarget(), "toaster 0");

    // The strip is out: neither where the buttons were nor where they are now answers.
    EXPECT_LT(onScreen(node("btns/grid/btn_1")).y, 0.0f) << "expected the strip below the screen";
    tap(shownIn);
    tapNode("btns/grid/btn_1");
    EXPECT_EQ(tapsSince(from), 1u);

    ASSERT_TRUE(playTo("tool 1"));
    from = mark();
    tapNode("btns/grid/btn_0");  // in again, but not the target
    tapNode("btns/grid/btn_2");
    EXPECT_EQ(tapsSince(from), 0u);
    tapNode("btns/grid/btn_1");
    EXPECT_EQ(tapsSince(from), 1u);
    EXPECT_EQ(waitForTarget(), "stove 0");

    // The ready button answers where the strip holds it now, also out of sight, and no longer
    // where it was.
    ASSERT_TRUE(playTo("tool 2"));
    engine::Node* grid = node("btns/grid");
    Vec2 wasIn = onScreen(node("btns/grid/btn_2"));
    grid->setPosition({grid->position().x, -90});
    Vec2 nowOut = onScreen(node("btns/grid/btn_2"));
    ASSERT_LT(nowOut.y, 0.0f) << "expected the strip below the screen";
    from = mark();
    tap(wasIn);
    EXPECT_EQ(tapsSince(from), 0u) << "expected no pick where button 2 was before the strip went out";
    tap(nowOut);
    EXPECT_EQ(tapsSince(from), 1u) << "expected button 2 picked where the strip holds it, out of sight";
    EXPECT_EQ(waitForTarget(), "tea 0");
}

TEST_F(EatingTest, NextWritesLevelOneAndOpensLevelThreeDirectly) {
    ASSERT_TRUE(playTo("toaster 2"));
    tapNode("toster");  // the toaster's 4 s chain is pending
    std::size_t from = mark();
    tap(onScreen(level().nextButton()));
    EXPECT_EQ(intWrites("cLevel", from), std::vector<int>{1});
    EXPECT_FALSE(events("music", from, "file", "bg.mp3").empty()) << "expected the next button to start bg.mp3 again";
    EXPECT_TRUE(played("sounds/selection.mp3", from));
    const std::string levelThree = "GamePlaySceneMeeting";
    EXPECT_EQ(scenesSince(from), std::vector<std::string>{levelThree});
    EXPECT_EQ(level().childByName("levelUp"), nullptr) << "expected no overlay on the way to level 3";
}

TEST_F(EatingTest, HomeRestartsTheMusicAndCutsTheChainShort) {
    ASSERT_TRUE(playTo("toaster 2"));
    tapNode("toster");
    run(1.5);  // toasting, "toast-maker.mp3" looping
    std::size_t from = mark();
    tap(onScreen(level().homeButton()));
    EXPECT_FALSE(events("effect_stop_all", from).empty());
    EXPECT_FALSE(events("music", from, "file", "bg.mp3").empty()) << "expected the home button to start bg.mp3 again";
    EXPECT_EQ(scenesSince(from), std::vector<std::string>{"GamePlaySceneSelection"});
    run(4.0);
    for (const engine::TraceEvent& e : events("log", from))
        EXPECT_FALSE(startsWith(e["text"].asString(), "target ready: "))
            << "expected the chain cut short, got " << e["text"].asString();
}

TEST_F(EatingTest, AfterTheLevelEndTouchesReachTheOverlayAndNoTargetIsLeft) {
    ASSERT_TRUE(playTo("phone 2"));
    tapNode("mobile");
    run(5.0);
    auto* overlay = dynamic_cast<LevelUp*>(level().childByName("levelUp"));
    ASSERT_NE(overlay, nullptr);
    const Level::Progress& p = level().progress();
    for (int i = 0; i < Level::kStations; ++i) {
        EXPECT_FALSE(p.toolReady[i]) << "tool " << i;
        for (int j = 0; j < Level::kMostSteps; ++j) EXPECT_FALSE(p.stepReady[i][j]) << "station " << i << " step " << j;
    }
    std::size_t from = mark();
    tapNode("sandwich");
    tapNode("mobile");
    EXPECT_EQ(tapsSince(from), 0u);
    EXPECT_EQ(level().girlTimeline()->currentAnimation(), "breathing");
    EXPECT_TRUE(level().girlTimeline()->isPlaying()) << "expected the girl to breathe on under the overlay";
}
