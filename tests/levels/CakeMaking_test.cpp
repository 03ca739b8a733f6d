// Level 6, the cake: the playthrough script from the entry to the overlay, with the state table
// (the time from each tap to its next target), the sounds of every tap and what the plate, the tool
// bar, the decoration and the fruit play, checked in the trace; every full path finding the node it
// means; the set changed several times before a design is chosen; the touch gate closed during a
// design's flight (a tap then, home included, does nothing) and open again on landing; the tick
// once only, stopping the set buttons' pulse and sparkle; fruit in order only.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Trace.hpp"
#include "levels/BurstLog.hpp"
#include "levels/GamePlaySceneCakeMaking.hpp"
#include "levels/TraceText.hpp"
#include "proj.linux/ScriptRunner.hpp"
#include "services/LevelUp.hpp"
#include "tests/support/GameSceneFixture.hpp"

namespace {

using gametest::framesFor;

using Level = GamePlaySceneCakeMaking;

// %g writes up to six significant digits and drops trailing zeros: 60 frames give "2", 20 frames
// give "0.666667". Design lines and trace lines both pass through here, so equal frame counts give
// equal text.
std::string secondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

// --- what the design says ---

// Each tap (or the entry) and the next target, with the time between them.
struct Transition {
    // The tapped target as the log names it, or "entry" for the finished entry transition.
    const char* from;
    const char* to;
    // Compared in whole frames, not as seconds: 2.0 becomes 60 frames.
    double seconds;
};
// The rows stand in the order of play, since the playthrough compares the whole list at once. No
// row starts from "decoration": the set and design taps made there are free choices, and the chain
// goes on from the tick.
const std::vector<Transition> kStateTable = {
    {"entry", "tool 0", 2.0},    {"tool 0", "mix 0", 0.66},     {"mix 0", "mix 1", 3.67},
    {"mix 1", "mix 2", 3.67},    {"mix 2", "mix 3", 3.67},      {"mix 3", "mix 4", 3.67},
    {"mix 4", "mix 5", 3.67},    {"mix 5", "mix 6", 3.67},      {"mix 6", "tool 1", 5.33},
    {"tool 1", "cream 0", 0.66}, {"cream 0", "cream 1", 2.33},  {"cream 1", "cream 2", 2.33},
    {"cream 2", "tool 2", 4.33}, {"tool 2", "oven 0", 0.66},    {"oven 0", "oven 1", 1.66},
    {"oven 1", "tool 3", 7.33},  {"tool 3", "decoration", 1.2}, {"tick", "tool 4", 2.66},
    {"tool 4", "fruit 0", 1.2},  {"fruit 0", "fruit 1", 0.6},   {"fruit 1", "fruit 2", 0.6},
    {"fruit 2", "fruit 3", 0.6}, {"fruit 3", "fruit 4", 0.6},   {"fruit 4", "level end", 3.5},
};

// The sounds from a tap to the next one, as "<seconds> <file>": "praise" is any success sound,
// "mu" any "sounds/mu_" sound, "voice" any "nEx_" sound, "(loop)" a looping effect, "(stop all)"
// every effect stopped.
const std::map<std::string, std::vector<std::string>> kSounds = {
    {"tool 0", {"0 pick.mp3", "0 jump_0.mp3"}},
    {"mix 0", {"0 pick.mp3", "0.67 pouring-sounds_0.wav (loop)", "3.67 (stop all)", "3.67 praise"}},
    {"mix 1", {"0 pick.mp3", "0.67 pouring-sounds_0.wav (loop)", "3.67 (stop all)", "3.67 praise"}},
    {"mix 2", {"0 pick.mp3", "0.67 pouring-sounds_1.wav (loop)", "3.67 (stop all)", "3.67 praise"}},
    {"mix 3", {"0 pick.mp3", "0.67 pouring-sounds_2.wav (loop)", "3.67 (stop all)", "3.67 praise"}},
    {"mix 4", {"0 pick.mp3", "0.67 pouring-sounds_1.wav (loop)", "3.67 (stop all)", "3.67 praise"}},
    {"mix 5",
     {"0 pick.mp3", "0.67 cream-pour.mp3 (loop)", "3.67 (stop all)", "3.67 praise", "3.67 mixing-with-spoon.mp3"}},
    {"mix 6",
     {"0 pick.mp3", "0.33 spoon-mixing.mp3 (loop)", "4.33 (stop all)", "4.33 jump_0.mp3", "4.33 praise", "4.33 mu",
      "4.33 treatment_board.mp3"}},
    {"tool 1", {"0 pick.mp3", "0 jump_0.mp3"}},
    {"cream 0", {"0 pick.mp3", "0.33 pouring-sounds_2.mp3 (loop)", "2.33 (stop all)", "2.33 praise"}},
    {"cream 1", {"0 pick.mp3", "0.33 pouring-sounds_2.mp3 (loop)", "2.33 (stop all)", "2.33 praise"}},
    {"cream 2",
     {"0 pick.mp3", "0.33 pouring-sounds_2.mp3 (loop)", "3.33 (stop all)", "3.33 praise", "3.33 mu",
      "3.33 treatment_board.mp3"}},
    {"tool 2", {"0 pick.mp3", "0 jump_0.mp3"}},
    {"oven 0", {"0 pick.mp3", "0.33 while-placing.mp3"}},
    {"oven 1",
     {"0 pick.mp3", "0.33 microwave.mp3 (loop)", "6.33 (stop all)", "6.33 praise", "6.33 mu",
      "6.33 treatment_board.mp3", "7.33 cup-cakes-done.mp3"}},
    {"tool 3", {"0 pick.mp3", "0 jump_0.mp3"}},
    {"tick",
     {"0 cake-decoration-buttons.mp3", "0 pick.mp3", "0 jump_0.mp3", "0 mu", "0 treatment_board.mp3", "1.66 jump_0.mp3",
      "1.66 put-items-on-table.mp3"}},
    {"tool 4", {"0 pick.mp3", "0 jump_0.mp3"}},
    {"fruit 0", {"0 pick.mp3", "0 jump_0.mp3", "0 voice", "0 praise"}},
    {"fruit 4",
     {"0 pick.mp3", "0 jump_0.mp3", "0 voice", "0 praise", "1 jump_0.mp3", "1 put-items-on-table.mp3",
      "3.5 praise"}},  // the praise of the level end
};

// What starts playing from a tap to the next one, "<seconds> <node> <animation>".
const std::map<std::string, std::vector<std::string>> kShows = {
    {"tool 0", {"0 btns outGoing", "0 cakePlate inComing", "0.66 cakePlate ready_0 (loop)"}},
    {"mix 0", {"0 cakePlate click_0", "3.67 cakePlate ready_1 (loop)"}},
    {"mix 6", {"0 cakePlate click_6", "4.33 btns inComing"}},
    {"tool 1", {"0 btns outGoing", "0 cakePlate inComing1", "0.66 cakePlate cReady_0 (loop)"}},
    {"cream 2", {"0 cakePlate cClick_2", "3.33 btns inComing"}},
    {"tool 2", {"0 btns outGoing", "0 cakePlate inComing2", "0.66 cakePlate oReady_0 (loop)"}},
    {"oven 0", {"0 cakePlate oClick_0", "1.66 cakePlate oReady_1 (loop)"}},
    {"oven 1", {"0 cakePlate oClick_1", "6.33 btns inComing"}},
    {"tool 3", {"0 btns outGoing", "0 cakeDesign inComing"}},
    {"tick", {"0 cakeDesign outGoing", "1.66 btns inComing"}},
    {"tool 4", {"0 btns outGoing", "0 fruit inComing"}},
    {"fruit 2", {"0 indication base (loop)", "0 fruit click_2"}},
    {"fruit 4", {"0 indication base (loop)", "0 fruit click_4", "1 fruit outGoing"}},
};

// The shared bursts, each `seconds` after its tap: the trail of each design's flight (its
// celebration waits at the frame unfired), the end's celebration a frame after the level end (it
// runs on the scene). No others fire.
constexpr double kNextFrame = 1.0 / 30;
// The times are sums of the waits in the chain, and burstLines() rounds them up to frames: 0.67 +
// 3.0 is 110.1, so 111, and the last row, 3.5 s and one frame, is 106. Bursts of one frame stand
// in the order of kStepBursts, the order in which BurstLog looks at them, so StepBurst comes
// before ChangeBurst. The design rows are the three designs the play script taps.
const std::vector<BurstRow> kBursts = {
    {"mix 1", 0.67 + 3.0, "StepBurst"},
    {"mix 1", 0.67 + 3.0, "ChangeBurst"},
    {"mix 3", 0.67 + 3.0, "StepBurst"},
    {"mix 3", 0.67 + 3.0, "ChangeBurst"},
    {"mix 5", 0.67 + 3.0, "StepBurst"},
    {"mix 5", 0.67 + 3.0, "ChangeBurst"},
    {"mix 6", 0.33 + 4.0, "ArrivalBurst"},
    {"cream 1", 0.33 + 2.0, "StepBurst"},
    {"cream 1", 0.33 + 2.0, "ChangeBurst"},
    {"cream 2", 0.33 + 3.0, "ArrivalBurst"},
    {"oven 1", 0.33 + 6.0, "ArrivalBurst"},
    {"design 2", 0, "MoveTrail"},
    {"design 4", 0, "MoveTrail"},
    {"design 1", 0, "MoveTrail"},
    {"tick", 0, "ArrivalBurst"},
    {"fruit 4", 1.0, "StepBurst"},
    {"fruit 4", 1.0, "ChangeBurst"},
    {"fruit 4", 1.0 + 1.5 + 1.0 + kNextFrame, "ArrivalBurst"},
};

// One event of the target chain, read back from the trace: the level entered, a target tapped, a
// target ready to be tapped, or the level ended.
struct Moment {
    enum Kind { Entry, Tapped, Ready, End } kind;
    // The log line without its prefix, such as "mix 3"; fixed words for the entry and the end.
    std::string target;
    std::uint64_t frame;
};

// Reads the whole trace on each call and keeps its order, so the result grows as the level is
// played. Pointers into an earlier result do not reach a later one.
std::vector<Moment> chainMoments() {
    std::vector<Moment> out;
    for (const engine::TraceEvent& e : engine::Trace::instance().events()) {
        // Other scenes report ready too, so the name is checked.
        if (e.ev == "scene_ready" && e["name"].asString() == "GamePlaySceneCakeMaking")
            out.push_back({Moment::Entry, "entry", e.frame});
        if (e.ev != "log") continue;
        const std::string text = e["text"].asString();
        // 15, and 14 below, are the lengths of the prefixes, the blank included; a change to a
        // prefix needs its number changed as well.
        if (startsWith(text, "target tapped: "))
            out.push_back({Moment::Tapped, text.substr(15), e.frame});
        else if (startsWith(text, "target ready: "))
            out.push_back({Moment::Ready, text.substr(14), e.frame});
        else if (startsWith(text, "level end: "))
            out.push_back({Moment::End, "level end", e.frame});
    }
    return out;
}

// Words a sound event as kSounds does. The event must not be earlier than `from`: the frames are
// unsigned and the difference would wrap.
std::string heardAt(const engine::TraceEvent& e, std::uint64_t from) {
    std::string at = secondsText(static_cast<double>(e.frame - from) / 30.0);
    // A stop of all effects is returned before the file is read, as it concerns no single one.
    if (e.ev == "effect_stop_all") return at + " (stop all)";
    std::string file = e["file"].asString();
    if (startsWith(file, "sounds/success_")) file = "praise";
    if (startsWith(file, "sounds/mu_")) file = "mu";
    if (startsWith(file, "nEx_")) file = "voice";
    return at + " " + file + (e["loop"].asBool() ? " (loop)" : "");
}

std::string shownAt(const engine::TraceEvent& e, std::uint64_t from) {
    std::string node = e["node"].asString();
    // Only the node's own name is kept of its path, as the tables have it; a name without a slash
    // stays whole, because npos + 1 is 0.
    node = node.substr(node.rfind('/') + 1);
    return secondsText(static_cast<double>(e.frame - from) / 30.0) + " " + node + " " + e["name"].asString() +
           (e["loop"].asBool() ? " (loop)" : "");
}

// The design lines in whole frames, as the trace has them.
std::vector<std::string> inFrames(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& s : lines) {
        // The first blank ends the time, so a line must have one; the rest, blank included, is
        // carried over unchanged.
        std::size_t space = s.find(' ');
        // The time goes to whole frames and back, as heardAt() and shownAt() compute theirs: "0.66
        // cakePlate ready_0 (loop)" is 20 frames and becomes "0.666667 cakePlate ready_0 (loop)".
        out.push_back(secondsText(framesFor(std::stod(s.substr(0, space))) / 30.0) + s.substr(space));
    }
    return out;
}

std::vector<std::string> byTime(std::vector<std::string> items) {
    // Sounds of one frame may come in either order, so equal times are sorted by text, and the
    // caller sorts both lists before comparing. std::stod reads the number at the start and stops
    // at the blank; comparing numbers and not text keeps 10 after 2.
    std::stable_sort(items.begin(), items.end(), [](const std::string& a, const std::string& b) {
        double ta = std::stod(a), tb = std::stod(b);
        return ta != tb ? ta < tb : a < b;
    });
    return items;
}

}  // namespace

// Starts the real level and plays it by taps on the screen positions of its nodes. What the level
// did is read from the trace, its log lines above all: playTo() follows the "target ready" lines
// to bring the level to the step a test is about, and tapsSince() counts the "target tapped" lines
// to tell an accepted tap from a refused one.
class CakeMakingTest : public GameSceneTest {
protected:
    void SetUp() override {
        // The base set-up has to come first, since the settings and the scene start below use what
        // it prepares.
        GameSceneTest::SetUp();
        // Stored before the level is built, so that it finds the sound on from its first frame;
        // the sound tables need the effects in the trace.
        settings().setBool("soundState", true);
        start(Level::createScene());
        level_ = runningLayer<Level>();
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests can use
        // level() without a check of their own.
        ASSERT_NE(level_, nullptr) << "expected the level's layer in its scene";
    }

    // Not to be called while level_ is null, as it is after the overlay test has gone on to the
    // spa.
    Level& level() const { return *level_; }
    engine::Node* node(const std::string& path) const {
        engine::Node* found = level_->sceneRoot()->childByPath(path);
        // EXPECT and not ASSERT, because the function returns a value; the message names the
        // missing path and null goes back to the caller.
        EXPECT_NE(found, nullptr) << "expected a node " << path << " in cakeMaking.csb";
        return found;
    }
    // The position is worked out at the moment of the tap, so a node that is moving is hit where
    // it is now, and the touch gate and the step order decide about the tap as in play.
    void tapNode(const std::string& path) { tap(onScreen(node(path))); }

    // Turns a target's name into the node to tap: "tool 2" is "btns/grid/btn_2" and "fruit 4" is
    // "fruit/btn_4". The mix, cream and oven steps are all taps on the plate. "decoration" takes
    // more than one tap and is handled by playTo().
    static std::string nodeOf(const std::string& target) {
        std::size_t space = target.find(' ');
        std::string what = target.substr(0, space);
        if (what == "tool") return "btns/grid/btn_" + target.substr(space + 1);
        if (what == "fruit") return "fruit/btn_" + target.substr(space + 1);
        return "cakePlate";
    }
    // The last target that became ready since the last tap, "" when none.
    std::string current() const {
        std::string now;
        // Each moment replaces the one before, so the last decides: after "ready mix 0" the answer
        // is "mix 0", and once that is tapped it is "" until the next target is ready. An entry or
        // the level's end clears it too.
        for (const Moment& m : chainMoments()) now = m.kind == Moment::Ready ? m.target : "";
        return now;
    }
    // Plays as a player would until `target` is ready (false when it never is).
    bool playTo(const std::string& target, double within = 120) {
        // Counts rounds, not exact time: a waiting round is one frame, but the decoration's round
        // alone runs a whole second. The default allows 3600 rounds.
        for (int frames = 0; frames < within * 30; ++frames) {
            std::string now = current();
            // Returns before tapping, so the caller finds the target ready and untouched.
            if (now == target) return true;
            if (now == "decoration") {
                // A design has to go on first, because the tick stays at scale 0, with nothing to
                // hit, until one has been chosen. The second that follows lets the design land,
                // which opens the touch gate again.
                tapNode("cakeDesign/grid/item_0");
                run(1.0);
                tapNode("cakeDesign/tickBtn");
            } else if (!now.empty()) {
                // An accepted tap is logged and clears current(), so the next rounds wait; a
                // refused one leaves the target ready and is tried again.
                tapNode(nodeOf(now));
            } else {
                step();
            }
        }
        return false;
    }
    // `from` is a position given by mark(). Set, design and tick taps are counted as well, as the
    // level logs them with the same prefix.
    std::size_t tapsSince(std::size_t from) const {
        std::size_t n = 0;
        for (const engine::TraceEvent& e : events("log", from))
            n += startsWith(e["text"].asString(), "target tapped: ");
        return n;
    }
    std::string pictureOf(const engine::Sprite* sprite) const {
        return sprite && sprite->texture() ? sprite->texture()->name() : "";
    }
    // The texture's name may hold more than the picture asked for, so a part of it is enough; a
    // missing sprite or texture counts as not showing it.
    static bool showsPicture(const engine::Sprite* sprite, const std::string& picture) {
        return sprite && sprite->texture() && sprite->texture()->name().find(picture) != std::string::npos;
    }

    // Borrowed from the running scene, which the test does not own; it has to be fetched again
    // after a scene change.
    Level* level_ = nullptr;
};

TEST_F(CakeMakingTest, PlaythroughReachesTheOverlayWithEveryTargetSoundAndAnimationOnTime) {
    // Made before the script starts, since it records only restarts that happen while it exists.
    BurstLog bursts(level());
    host::ScriptRunner runner;
    ASSERT_TRUE(runner.loadFile(TESSALY_SOURCE_DIR "/levels/GamePlaySceneCakeMaking.play.json")) << runner.error();
    // 6000 frames, 200 s of play, is the limit for a script that gets stuck.
    ASSERT_EQ(runner.runToEnd(200 * 30), host::ScriptRunner::State::Passed) << runner.error();
    std::vector<std::string> warns = warningsSince(0);
    EXPECT_TRUE(warns.empty()) << "expected no warn, got " << join(warns);

    // The state table. Set and design taps are free choices; they make no target of their own.
    std::vector<Moment> moments = chainMoments();
    std::vector<std::string> expected, actual;
    for (const Transition& t : kStateTable)
        expected.push_back(std::string(t.from) + " -> " + t.to + " after " + std::to_string(framesFor(t.seconds)));
    // Recognises the taps that open no next target, so that they start no row of their own.
    auto isChoice = [](const Moment& m) {
        return m.kind == Moment::Tapped && (startsWith(m.target, "set ") || startsWith(m.target, "design "));
    };
    for (std::size_t i = 0; i < moments.size(); ++i) {
        // Only the entry and the taps of the chain start a row. Ready moments and the end can only
        // close one.
        if ((moments[i].kind != Moment::Entry && moments[i].kind != Moment::Tapped) || isChoice(moments[i])) continue;
        std::size_t next = i + 1;
        // Passes over whatever lies between a tap and the next ready target or the level end.
        while (next < moments.size() && moments[next].kind != Moment::Ready && moments[next].kind != Moment::End)
            ++next;
        // Must come before moments[next] is read: a chain that breaks off would leave next at the
        // end of the list.
        ASSERT_LT(next, moments.size()) << "expected a next target after " << moments[i].target;
        actual.push_back(moments[i].target + " -> " + moments[next].target + " after " +
                         std::to_string(moments[next].frame - moments[i].frame));
    }
    EXPECT_EQ(actual, expected) << "expected " << join(expected) << "\ngot " << join(actual);
    // Frames are counted from the last tap, free choices included, so a flight's trail is named
    // after its design. The first moment is the level's entry and serves as the first anchor.
    EXPECT_EQ(bursts.read(moments.front().frame, tappedTarget), burstLines(kBursts))
        << "the bursts (frames from the tap)";

    // The sounds and the animations of each tap, up to the next tap (the last one to the level end).
    std::vector<const Moment*> starts;
    for (const Moment& m : moments)
        if (m.kind == Moment::Tapped) starts.push_back(&m);
    const auto& all = engine::Trace::instance().events();
    for (std::size_t s = 0; s < starts.size(); ++s) {
        std::uint64_t from = starts[s]->frame;
        // The end is left out of the span, so what happens on the frame of the next tap belongs to
        // that tap. The last span gets one frame more, or the praise on the level end's own frame
        // would be lost.
        std::uint64_t to = s + 1 < starts.size() ? starts[s + 1]->frame : moments.back().frame + 1;
        std::vector<std::string> heard, shown;
        for (const engine::TraceEvent& e : all) {
            if (e.frame < from || e.frame >= to) continue;
            if (e.ev == "effect" || e.ev == "effect_stop_all") heard.push_back(heardAt(e, from));
            if (e.ev == "anim") shown.push_back(shownAt(e, from));
        }
        // The whole list must match, so a sound too many fails as well. Taps without an entry in
        // the table, such as a set or fruit 1, are not checked.
        if (auto want = kSounds.find(starts[s]->target); want != kSounds.end()) {
            EXPECT_EQ(byTime(heard), byTime(inFrames(want->second)))
                << starts[s]->target << ": expected " << join(inFrames(want->second)) << "\ngot " << join(heard);
        }
        if (auto want = kShows.find(starts[s]->target); want != kShows.end()) {
            std::vector<std::string> wanted = byTime(inFrames(want->second));
            // Here the wanted lines need only be among those shown, because other animations may
            // play in the same span.
            for (const std::string& line : wanted)
                EXPECT_NE(std::find(shown.begin(), shown.end(), line), shown.end())
                    << starts[s]->target << ": expected " << line << ", got " << join(shown);
        }
    }

    // Three designs landed, one per set, on their frames and tiers.
    for (int set = 0; set < Level::kSets; ++set) {
        EXPECT_TRUE(level().previewFrame(set)->isVisible()) << "frame " << set;
        // The frame in the preview must carry the same picture as the tier it stands for.
        EXPECT_EQ(pictureOf(level().previewFrame(set)), pictureOf(level().layer(set))) << "frame and tier " << set;
    }
    auto* overlay = dynamic_cast<LevelUp*>(level().childByName("levelUp"));
    ASSERT_NE(overlay, nullptr) << "expected the overlay \"levelUp\" on the level";
    EXPECT_EQ(overlay->levelNumber(), 6);
    EXPECT_TRUE(level().isSceneTouchEnable());
}

// Names repeat under different parents: each full path finds the node it means.
TEST_F(CakeMakingTest, EveryFullPathFindsTheNodeItMeans) {
    struct Case {
        const char* what;
        // What the level holds, to be compared with the path it should have come from.
        const engine::Node* found;
        const char* parentPath;
    };
    const Case cases[] = {
        {"tool button 2", level().tools().button(2), "btns/grid"},
        {"fruit button 2", level().fruitButton(2), "fruit"},
        {"grid design 0", level().gridDesign(0), "cakeDesign/grid"},
        {"grid design 5", level().gridDesign(5), "cakeDesign/grid"},
        {"tier 0", level().layer(0), "cakeDesign"},
        {"tier 1", level().layer(1), "cakeDesign/item_0"},
        {"tier 2", level().layer(2), "cakeDesign/item_0"},
        {"preview frame 0", level().previewFrame(0), "cakeDesign/jFrame"},
        {"preview frame 2", level().previewFrame(2), "cakeDesign/jFrame"},
        {"set button 1", level().setButton(1), "cakeDesign"},
        {"design grid", level().designGrid(), "cakeDesign"},
        {"tick", level().tickButton(), "cakeDesign"},
    };
    for (const Case& c : cases) {
        // Stops at a null before its parent is asked for below.
        ASSERT_NE(c.found, nullptr) << c.what;
        // The parent is compared because the name alone says little: "btn_2" is a tool and a
        // fruit, and "item_0" is both a design in the grid and the cake's lowest tier, which in
        // turn is the parent of tiers 1 and 2.
        EXPECT_EQ(c.found->parent(), node(c.parentPath)) << c.what << ": expected a child of " << c.parentPath;
    }
    EXPECT_NE(level().designGrid(), node("btns/grid")) << "the design grid is not the tool bar's grid";
    EXPECT_NE(level().tools().button(0), level().fruitButton(0));
    EXPECT_EQ(level().setSparkle(0)->parent(), level().setButton(0)) << "each set button's own sparkle";
    EXPECT_FALSE(level().designGrid()->isVisible()) << "expected the grid hidden when built";
    EXPECT_EQ(level().tickButton()->scaleX(), 0.0f) << "expected the tick at scale 0 when built";
    EXPECT_TRUE(warningsSince(0).empty()) << join(warningsSince(0));
}

TEST_F(CakeMakingTest, TapsOnThePlateBeforeItsStepDoNothing) {
    // The first target is ready 2.0 s after the entry, so at 1.5 s neither the plate nor the tool
    // may answer.
    run(1.5);  // the intro: the tool bar comes in, nothing is ready yet
    std::size_t from = mark();
    tapNode("cakePlate");
    tapNode("btns/grid/btn_0");
    EXPECT_EQ(tapsSince(from), 0u);
    ASSERT_TRUE(playTo("tool 0"));
    tapNode("btns/grid/btn_1");  // the tools work in order only
    tapNode("cakePlate");
    // Still counted from the first mark: playTo() stops before it taps "tool 0", so the total
    // stays at none.
    EXPECT_EQ(tapsSince(from), 0u);
    tapNode("btns/grid/btn_0");
    tapNode("cakePlate");  // the bowl still coming in
    // One tap is btn_0's own; the plate takes its first only 0.66 s later.
    EXPECT_EQ(tapsSince(from), 1u);
    ASSERT_TRUE(playTo("mix 1"));
    from = mark();
    tapNode("cakePlate");
    // Ingredient 1 is then in the middle of its pour, which runs from 0.67 to 3.67 s after the
    // tap.
    run(1.0);
    tapNode("cakePlate");  // while ingredient 1 pours
    EXPECT_EQ(tapsSince(from), 1u) << "expected a tap during the pour to do nothing";
    std::vector<std::string> loops;
    for (const engine::TraceEvent& e : events("effect", from))
        if (e["loop"].asBool()) loops.push_back(e["file"].asString());
    // A second tap let through would have started another loop, so exactly one is expected.
    EXPECT_EQ(loops, std::vector<std::string>{"pouring-sounds_0.wav"});
}

TEST_F(CakeMakingTest, ChangingTheSetSeveralTimesRefillsTheGridAndTheLastSetIsDecorated) {
    ASSERT_TRUE(playTo("decoration"));
    EXPECT_FALSE(level().designGrid()->isVisible());
    // Takes in all three sets and returns to 2 and 1 after others, so an old grid would show. It
    // ends on 1, the set decorated below.
    for (int set : {1, 2, 0, 2, 1}) {
        std::size_t from = mark();
        tapNode("cakeDesign/jBtn_" + std::to_string(set));
        EXPECT_EQ(level().selectedSet(), set);
        EXPECT_TRUE(level().designGrid()->isVisible());
        for (int d = 0; d < Level::kDesigns; ++d)
            EXPECT_TRUE(showsPicture(level().gridDesign(d), Level::smallDesign(set, d)))
                << "set " << set << ", design " << d << ": got " << pictureOf(level().gridDesign(d));
        // The full list of effects: a change of set plays these two and nothing else.
        EXPECT_EQ(effectsSince(from), (std::vector<std::string>{"pick.mp3", "jump_0.mp3"}));
        EXPECT_GT(level().setButton(set)->runningActionCount(), 0u) << "expected the sets to keep pulsing";
    }
    // Taken before the design is tapped, to compare with afterwards.
    std::string tier0 = pictureOf(level().layer(0));
    tapNode("cakeDesign/grid/item_3");
    EXPECT_TRUE(showsPicture(level().layer(1), Level::fullDesign(1, 3))) << "expected tier 1 changed at once";
    EXPECT_EQ(pictureOf(level().layer(0)), tier0) << "expected the other tiers untouched";
    EXPECT_FALSE(level().previewFrame(1)->isVisible()) << "expected the frame to show only on landing";
    // Longer than the flight, which has ended 0.5 s after the tap in the gate test below.
    run(0.8);
    EXPECT_TRUE(level().previewFrame(1)->isVisible());
    EXPECT_TRUE(showsPicture(level().previewFrame(1), Level::fullDesign(1, 3)));
    EXPECT_FALSE(level().previewFrame(0)->isVisible());
    EXPECT_FALSE(level().previewFrame(2)->isVisible());
}

TEST_F(CakeMakingTest, BeforeAnySetTheDesignsAreSetZerosAndTheTickWaitsForADesign) {
    ASSERT_TRUE(playTo("decoration"));
    std::size_t from = mark();
    tap(onScreen(level().tickButton()));  // at scale 0: nothing there to hit
    EXPECT_EQ(tapsSince(from), 0u);
    EXPECT_TRUE(level().decorationOpen());
    // No set has been chosen, so the design counts as one of set 0 and goes to tier 0.
    tapNode("cakeDesign/grid/item_4");  // the grid is hidden, its designs answer all the same
    EXPECT_TRUE(showsPicture(level().layer(0), Level::fullDesign(0, 4)));
    run(0.8);
    EXPECT_TRUE(showsPicture(level().previewFrame(0), Level::fullDesign(0, 4)));
    EXPECT_FLOAT_EQ(level().tickButton()->scaleX(), 0.9f) << "expected the tick grown to 0.9 with the first design";
}

// The gate is closed only while a design flies: a tap then, on a design, a set, the tick or home,
// does nothing at all; it opens again as the design lands.
TEST_F(CakeMakingTest, ATapDuringTheFlightDoesNothingAndTheGateOpensOnLanding) {
    ASSERT_TRUE(playTo("decoration"));
    // Set 2 is chosen so that the set tapped during the flight, 0, would change the selection if
    // it got through.
    tapNode("cakeDesign/jBtn_2");
    tapNode("cakeDesign/grid/item_1");
    EXPECT_FALSE(level().isSceneTouchEnable()) << "expected the gate closed as the design takes off";
    engine::Node* copy = level().childByName(itemflight::kFlyingName);
    ASSERT_NE(copy, nullptr);
    EXPECT_NEAR(copy->scaleX(), 0.4f, 0.01f) << "expected the copy starting at 0.4";
    // From here on the trace must stay free of taps and scene changes, whichever button is tried.
    std::size_t from = mark();
    for (const char* path : {"cakeDesign/grid/item_5", "cakeDesign/jBtn_0", "cakeDesign/tickBtn"}) tapNode(path);
    tap(onScreen(level().homeButton()));
    EXPECT_EQ(tapsSince(from), 0u);
    EXPECT_EQ(level().selectedSet(), 2);
    EXPECT_TRUE(events("scene", from).empty()) << "expected home refused during the flight";
    // The tap burst is placed where a touch is accepted; if it had moved to the home button, the
    // touch would have passed the gate.
    EXPECT_NE(level().particle(Fx::TapBurst)->position(), level().toNodeSpace(onScreen(level().homeButton())))
        << "expected not even the tap burst";
    EXPECT_FALSE(level().particle(Fx::ArrivalBurst)->emitter().isEmitting());
    run(0.5);
    EXPECT_TRUE(level().isSceneTouchEnable()) << "expected the gate open again on landing";
    EXPECT_TRUE(showsPicture(level().previewFrame(2), Level::fullDesign(2, 1)));
    EXPECT_FALSE(level().particle(Fx::ArrivalBurst)->emitter().isEmitting()) << "the celebration is moved, not fired";
    // The frame's screen position is brought into the level's space, the space in which the
    // particle system is placed.
    EXPECT_EQ(level().particle(Fx::ArrivalBurst)->position(), level().toNodeSpace(onScreen(level().previewFrame(2))));

    // Home now works, and starts the music again.
    from = mark();
    tap(onScreen(level().homeButton()));
    // The same tap that was refused in flight now leaves the level, so it was the gate that held
    // it back.
    EXPECT_EQ(scenesSince(from), std::vector<std::string>{"GamePlaySceneSelection"});
    EXPECT_FALSE(events("music", from, "file", "bg.mp3").empty()) << "expected bg.mp3 started again by home";
}

// Home in the middle of a flight that is left open to touches (the flight of levels 8 and 9 on
// this scene): the scene is left, no landing sound follows.
TEST_F(CakeMakingTest, HomeMidFlightLeavesWithoutTheLanding) {
    ASSERT_TRUE(playTo("decoration"));
    // A copy of the level's own flight with just the gate changed, so its timing stays that of a
    // real design.
    ItemFlightStyle open = Level::designFlight();
    open.gate = FlightGate::Open;
    // Called directly, because a tap on a design would use the level's own style and close the
    // gate, and home could not be reached.
    level().updateTexture(0, Level::fullDesign(0, 2), level().gridDesign(2), level().previewFrame(0), 2, open);
    // Still in the air: a design lands within 0.5 s.
    run(0.3);
    std::size_t from = mark();
    tap(onScreen(level().homeButton()));
    ASSERT_EQ(scenesSince(from), std::vector<std::string>{"GamePlaySceneSelection"});
    // Well past the moment of landing, so a sound left waiting would be heard by now. The checks
    // read the trace and not the level, whose scene has been left.
    run(1.5);
    for (const std::string& file : effectsSince(from))
        EXPECT_FALSE(startsWith(file, "nEx_") || startsWith(file, "sounds/success_")) << "heard " << file;
    EXPECT_EQ(runningScene(), "GamePlaySceneSelection");
}

TEST_F(CakeMakingTest, TheTickWorksOnceStopsTheSetsAndEndsTheDesigns) {
    ASSERT_TRUE(playTo("decoration"));
    tapNode("cakeDesign/grid/item_2");
    // The design must have landed, or the closed gate would refuse the tick.
    run(0.8);
    std::size_t from = mark();
    tapNode("cakeDesign/tickBtn");
    EXPECT_EQ(tapsSince(from), 1u);
    EXPECT_FALSE(level().decorationOpen());
    EXPECT_EQ(level().tickButton()->scaleX(), 0.0f);
    for (int s = 0; s < Level::kSets; ++s) {
        // The pulse is an action on the button and the sparkle a particle system of its own, so
        // each has to be stopped and is checked by itself.
        EXPECT_EQ(level().setButton(s)->runningActionCount(), 0u) << "set " << s << " still pulsing";
        EXPECT_FALSE(level().setSparkle(s)->emitter().isEmitting()) << "set " << s << "'s sparkle left on";
    }
    std::string tier0 = pictureOf(level().layer(0));
    // A new mark leaves out the tick's own tap, so that none at all is expected below.
    from = mark();
    tapNode("cakeDesign/grid/item_5");
    tap(onScreen(level().setButton(1)));
    tapNode("cakeDesign/tickBtn");
    EXPECT_EQ(tapsSince(from), 0u) << "expected designs, sets and the tick closed after the confirm";
    EXPECT_EQ(pictureOf(level().layer(0)), tier0);
    // With the gate open, the taps above were refused because the decoration is closed and not
    // because touches were off.
    EXPECT_TRUE(level().isSceneTouchEnable());
}

TEST_F(CakeMakingTest, FruitGoesOnInOrderOnly) {
    // On the way here playTo() has put on a design and confirmed it with the tick.
    ASSERT_TRUE(playTo("fruit 0"));
    std::size_t from = mark();
    tapNode("fruit/btn_2");
    tapNode("fruit/btn_1");
    EXPECT_EQ(tapsSince(from), 0u);
    tapNode("fruit/btn_0");
    EXPECT_EQ(tapsSince(from), 1u);
    // The waiting fruit pulses by an action; a tapped one must stop and return to scale 1, or it
    // would keep the size it had in mid-pulse.
    EXPECT_EQ(level().fruitButton(0)->runningActionCount(), 0u) << "expected the tapped fruit reset";
    EXPECT_FLOAT_EQ(level().fruitButton(0)->scaleX(), 1.0f);
    // Fruit 1 becomes ready 0.6 s after the tap on fruit 0, so this tap is too early.
    tapNode("fruit/btn_1");  // before it is ready
    EXPECT_EQ(tapsSince(from), 1u);
    // 2 s allow 60 rounds, ample for the 18 frames of 0.6 s. playTo() stops before tapping, so the
    // pulse is still there to be seen.
    ASSERT_TRUE(playTo("fruit 1", 2));
    EXPECT_GT(level().fruitButton(1)->runningActionCount(), 0u) << "expected fruit 1 pulsing";
}

// The overlay of level 6: replay starts the music again and the level anew, next leads to the spa.
TEST_F(CakeMakingTest, TheOverlaysReplayStartsTheMusicAgainAndNextLeadsToTheSpa) {
    struct Case {
        const char* button;
        // The value written to "cLevel": replay keeps this level's 6, next stores 7.
        int stored;
        const char* scene;
        bool music;
    };
    // Replay first: the next case plays the replayed level.
    for (Case c : {Case{"replay", 6, "GamePlaySceneCakeMaking", true}, Case{"next", 7, "GamePlaySceneSpa", false}}) {
        SCOPED_TRACE(c.button);
        // A new runner for each case, so the script starts from its first step on the level that
        // is running now.
        host::ScriptRunner runner;
        ASSERT_TRUE(runner.loadFile(TESSALY_SOURCE_DIR "/levels/GamePlaySceneCakeMaking.play.json")) << runner.error();
        ASSERT_EQ(runner.runToEnd(200 * 30), host::ScriptRunner::State::Passed) << runner.error();
        auto* overlay = dynamic_cast<LevelUp*>(level().childByName("levelUp"));
        ASSERT_NE(overlay, nullptr);
        // The overlay's entrance has to be over before its buttons are tapped where they stand.
        run(LevelUp::kIntroSeconds);
        std::size_t from = mark();
        tap(onScreen(std::string(c.button) == "replay" ? overlay->replayButton() : overlay->nextButton()));
        // Comparing the whole list also shows that the value is written once.
        EXPECT_EQ(intWrites("cLevel", from), std::vector<int>{c.stored});
        EXPECT_EQ(scenesSince(from), std::vector<std::string>{c.scene});
        EXPECT_EQ(!events("music", from, "file", "bg.mp3").empty(), c.music) << "bg.mp3 started again";
        // The new scene must have settled before its layer is fetched; until then level_ still
        // points to the level just left.
        ASSERT_TRUE(settleOn(c.scene));
        level_ = runningLayer<Level>();  // the replayed level for the next case; null on the spa
    }
}
