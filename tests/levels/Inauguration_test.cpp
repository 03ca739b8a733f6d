// Level 5, the pool: the playthrough script from the entry to the overlay, with the chain's key
// moments (each target after the tap that leads to it), the sounds and the animations of the chain
// checked in the trace, and no `warn`; and the cases around it: the intro, a piece let go outside
// the bin, two pieces dropped within the bin's check (the wiper is offered once), a half wipe and
// its resumption, a second confirm of the chair colour (the burger button is made ready once), the
// replay from the overlay after the gramophone's music (the day's music again), juice buttons
// without a sparkle (they pulse without one, quietly), and the tool bar strictly in order.
#include <jansson.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Trace.hpp"
#include "engine/storage/FileUtils.hpp"
#include "engine/timeline/SceneFile.hpp"
#include "levels/BurstLog.hpp"
#include "levels/GamePlaySceneInauguration.hpp"
#include "levels/TraceText.hpp"
#include "proj.linux/ScriptRunner.hpp"
#include "services/LevelUp.hpp"
#include "shell/Navigation.hpp"
#include "tests/support/GameSceneFixture.hpp"

namespace {

using gametest::framesFor;

using engine::Vec2;
using Level = GamePlaySceneInauguration;

// --- what the design says ---

// A key moment of the chain: `to` (a log line) comes `seconds` after the last `from` before it
// ("entry" is the end of the entry transition).
struct KeyMoment {
    const char* from;
    const char* to;
    double seconds;
};
const std::vector<KeyMoment> kKeyMoments = {
    {"entry", "target ready: dirt 0", 8.5},
    {"dirt in the bin: 3", "target ready: wiper", 0.82 + 0.82 + 0.2 + 0.2},
    {"water wiped clean", "target ready: hose", 0.2 + 0.5},
    {"target tapped: hose", "target ready: tool 0", 6.66 + 0.3 + 1.0},
    {"target tapped: tool 0", "target ready: ring", 1.0},
    {"target tapped: ring", "target ready: tool 1", 1.0 + 2.5 + 1.0 + 1.0},
    {"target tapped: tool 1", "target ready: music", 0.5},
    {"target tapped: music", "target ready: tool 2", 0.5},
    {"target tapped: tool 2", "target ready: colours", 0.5},
    {"target tapped: confirm", "target ready: tool 3", 0.5 + 1.0},
    {"target tapped: tool 3", "target ready: burger 0", 1.2},
    {"target tapped: burger 0", "target ready: burger 1", 0.6},
    {"target tapped: burger 3", "target ready: burger 4", 0.6},
    {"target tapped: burger 4", "target ready: tool 4", 1.0 + 1.5 + 1.0},
    {"target tapped: tool 4", "target ready: juice", 1.8},
    {"target tapped: juice 1", "level end: 5", 3.5 + 1.0 + 0.4},
};

// A sound (an effect, or "music:" + the background music) `seconds` after the last `from`.
const std::vector<KeyMoment> kKeySounds = {
    {"entry", "play_4.mp3", 0},
    {"entry", "popups/popups_3.mp3", 1.5},
    {"entry", "popups/popups_4.mp3", 3.5},
    {"entry", "popups/popups_5.mp3", 5.5},
    {"target tapped: dirt 0", "pick.mp3", 0},
    {"dirt in the bin: 0", "puting-in-dustbin.mp3", 0},
    {"target tapped: wiper", "water-rub.mp3", 0},
    {"water wiped clean", "treatment_board.mp3", 0},
    {"water wiped clean", "fill-with-pipe.mp3", 0.7},
    {"target tapped: hose", "water-put.mp3", 0},
    {"target tapped: hose", "jump_0.mp3", 6.96},
    {"target tapped: ring", "gas-pump.mp3", 1.0},
    {"target tapped: music", "music:music-bg.mp3", 0},
    {"target tapped: confirm", "when-click-on-burger.mp3", 1.5},
    {"target tapped: juice 1", "pouring-sounds (1).mp3", 0},
};

// An animation (node path ends with `node`, then "/" and the animation) `seconds` after `from`.
const std::vector<KeyMoment> kKeyAnimations = {
    {"entry", "popUpLayer ani", 1.0},
    {"entry", "girls talking_0", 1.5},
    {"dirt in the bin: 3", "bin drop", 0},
    {"dirt in the bin: 3", "bin outGoing", 0.82},
    {"water wiped clean", "inauguration inComing", 0},
    {"target tapped: hose", "inauguration fillPool", 0},
    {"target tapped: hose", "waterPool water_0", 6.66},
    {"target tapped: hose", "btns inComing", 6.96},
    {"target tapped: tool 0", "btns outGoing", 0},
    {"target tapped: tool 0", "poolTube click_0", 0},
    {"target tapped: tool 0", "poolTube ready_1", 1.0},
    {"target tapped: ring", "poolTube click_1", 0},
    {"target tapped: ring", "btns inComing", 3.5},
    {"target tapped: ring", "waterPool water_1", 4.5},
    {"target tapped: tool 1", "gramophone inComing", 0},
    {"target tapped: music", "gramophone working", 0},
    {"target tapped: tool 2", "btns gridIn", 0.5},
    {"target tapped: confirm", "btns gridOut", 0},
    {"target tapped: tool 3", "burger inComing", 0},
    {"target tapped: burger 2", "burger click_2", 0},
    {"target tapped: burger 4", "burger outGoing", 1.0},
    {"target tapped: tool 4", "burger jInComing", 0},
    {"target tapped: juice 1", "burger jClick_0", 0},
};

// The shared bursts, each `seconds` after the last tap or cleaning step named; the end's
// celebration runs on the scene, a frame after the level end. No others fire.
constexpr double kNextFrame = 1.0 / 30;
const std::vector<BurstRow> kBursts = {
    {"dirt 0", 0, "MoveTrail"},
    {"dirt 1", 0, "MoveTrail"},
    {"dirt 2", 0, "MoveTrail"},
    {"dirt 3", 0, "MoveTrail"},
    {"dirt in the bin: 3", 0.82, "ArrivalBurst"},
    {"dirt in the bin: 3", 0.82, "ChangeBurst"},
    {"wiper", 0, "MoveTrail"},  // the script's half wipe: the wiper is taken up twice
    {"wiper", 0, "MoveTrail"},
    {"water wiped clean", 0, "StepBurst"},
    {"water wiped clean", 0, "ChangeBurst"},
    {"hose", 6.66, "StepBurst"},
    {"hose", 6.66, "ChangeBurst"},
    {"tool 0", 1.0, "ChangeBurst"},
    {"ring", 3.5, "ArrivalBurst"},
    {"ring", 3.5, "ChangeBurst"},
    {"music", 0, "ChangeBurst"},
    {"tool 2", 0, "ChangeBurst"},
    {"chair colour: 3", 0, "StepBurst"},  // the script chooses two colours
    {"chair colour: 3", 0, "ChangeBurst"},
    {"chair colour: 1", 0, "StepBurst"},
    {"chair colour: 1", 0, "ChangeBurst"},
    {"confirm", 0, "ArrivalBurst"},
    {"burger 4", 1.0, "StepBurst"},
    {"burger 4", 1.0, "ChangeBurst"},
    {"juice 1", 3.5, "StepBurst"},
    {"juice 1", 3.5, "ChangeBurst"},
    {"juice 1", 3.5 + 1.0 + 0.4 + kNextFrame, "ArrivalBurst"},
};

// The anchors of those rows: the taps, and the steps the player does not tap.
std::string burstAnchor(const std::string& line) {
    if (startsWith(line, "dirt in the bin: ") || startsWith(line, "chair colour: ") || line == "water wiped clean")
        return line;
    return tappedTarget(line);
}

// --- reading the trace ---

// The frame of each occurrence of a log line ("entry": the level's scene_ready).
std::vector<std::uint64_t> framesOf(const std::string& what) {
    std::vector<std::uint64_t> out;
    for (const engine::TraceEvent& e : engine::Trace::instance().events()) {
        if (what == "entry" ? (e.ev == "scene_ready" && e["name"].asString() == "GamePlaySceneInauguration")
                            : (e.ev == "log" && e["text"].asString() == what))
            out.push_back(e.frame);
    }
    return out;
}

// What a trace event stands for in the tables above, "" for nothing.
std::string said(const engine::TraceEvent& e) {
    if (e.ev == "log") return e["text"].asString();
    if (e.ev == "effect") return e["file"].asString();
    if (e.ev == "music") return "music:" + e["file"].asString();
    if (e.ev != "anim") return "";
    std::string node = e["node"].asString();
    return node.substr(node.rfind('/') + 1) + " " + e["name"].asString();
}

// For each row: the frames from the last `from` before the first `to` after a `from`.
std::vector<std::string> check(const std::vector<KeyMoment>& table) {
    std::vector<std::string> problems;
    const auto& all = engine::Trace::instance().events();
    for (const KeyMoment& row : table) {
        std::vector<std::uint64_t> starts = framesOf(row.from);
        if (starts.empty()) {
            problems.push_back(std::string("no \"") + row.from + "\"");
            continue;
        }
        bool found = false;
        for (const engine::TraceEvent& e : all) {
            if (e.frame < starts.front() || said(e) != row.to) continue;
            std::uint64_t from = 0;
            for (std::uint64_t s : starts)
                if (s <= e.frame) from = s;
            long got = static_cast<long>(e.frame - from), want = framesFor(row.seconds);
            if (got != want)
                problems.push_back(std::string(row.to) + " after " + row.from + ": expected " + std::to_string(want) +
                                   " frames, got " + std::to_string(got));
            found = true;
            break;
        }
        if (!found) problems.push_back(std::string("no \"") + row.to + "\" after \"" + row.from + "\"");
    }
    return problems;
}

}  // namespace

class InaugurationTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        settings().setBool("soundState", true);  // as the launch leaves it: the music is on
    }
    void startLevel() {
        start(Level::createScene());
        level_ = runningLayer<Level>();
        ASSERT_NE(level_, nullptr) << "expected the level's layer in its scene";
    }

    Level& level() const { return *level_; }
    engine::Node* node(const std::string& path) const {
        engine::Node* found = level_->sceneRoot()->childByPath(path);
        EXPECT_NE(found, nullptr) << "expected a node " << path << " in inauguration.csb";
        return found;
    }
    void tapNode(const std::string& path) { tap(onScreen(node(path))); }
    std::size_t count(const std::string& logLine, std::size_t from = 0) const {
        return events("log", from, "text", logLine).size();
    }
    // Steps until the log line comes (counted from `from`); false after `within` seconds.
    bool waitFor(const std::string& logLine, std::size_t from, double within = 12) {
        for (int f = 0; f < within * 30; ++f) {
            if (count(logLine, from) > 0) return true;
            step();
        }
        return count(logLine, from) > 0;
    }
    // Carries a piece from where it lies to the bin in a few moves (it drops as it enters).
    void throwAway(int i, int moves = 6) {
        Vec2 a = onScreen(level().dirt(i)), b = onScreen(node("bin"));
        touchDown(a);
        for (int m = 1; m <= moves; ++m) touchMove(a + (b - a) * (static_cast<float>(m) / moves));
        touchUp(b);
    }
    // Picks the wiper up and makes `moves` moves over the water (the last ones may do nothing).
    void wipe(int moves, bool lift = true) {
        touchDown(onScreen(level().wiper()));
        Vec2 c = onScreen(level().water());
        for (int m = 0; m < moves; ++m) touchMove(c + Vec2{m % 2 ? 40.0f : -40.0f, 0});
        if (lift) touchUp(c);
    }

    // How far the node moves up and down over one bob (0.8 s).
    float bobHeight(const engine::Node* n) {
        float low = n->position().y, high = low;
        for (int f = 0; f < 24; ++f) {
            step();
            low = std::min(low, n->position().y);
            high = std::max(high, n->position().y);
        }
        return high - low;
    }

    // Plays the chain as a player would until `target` becomes ready (false if it never does).
    bool playTo(const std::string& target) {
        struct Move {
            const char* ready;
            std::function<void()> act;
        };
        const std::vector<Move> moves = {
            {"dirt 3",
             [this] {
                 for (int i = 0; i < Level::kDirt; ++i) {
                     throwAway(i);
                     run(0.9);
                 }
             }},
            {"wiper", [this] { wipe(260); }},
            {"hose", [this] { tapNode("hose"); }},
            {"tool 0", [this] { tapNode("btns/grid/btn_0"); }},
            {"ring", [this] { tapNode("poolTube"); }},
            {"tool 1", [this] { tapNode("btns/grid/btn_1"); }},
            {"music", [this] { tapNode("gramophone"); }},
            {"tool 2", [this] { tapNode("btns/grid/btn_2"); }},
            {"colours",
             [this] {
                 run(0.7);  // the swatches come down
                 tapNode("btns/grid_0/chair_2");
             }},
            {"confirm",
             [this] {
                 run(0.3);  // the confirm grows
                 tapNode("btns/tickBtn");
             }},
            {"tool 3", [this] { tapNode("btns/grid/btn_3"); }},
            {"burger 0", [this] { tapNode("burger/btn_0"); }},
            {"burger 1", [this] { tapNode("burger/btn_1"); }},
            {"burger 2", [this] { tapNode("burger/btn_2"); }},
            {"burger 3", [this] { tapNode("burger/btn_3"); }},
            {"burger 4", [this] { tapNode("burger/btn_4"); }},
            {"tool 4", [this] { tapNode("btns/grid/btn_4"); }},
            {"juice", [this] { tapNode("burger/jBtn_0"); }},
        };
        std::size_t from = 0;
        for (const Move& m : moves) {
            if (!waitFor(std::string("target ready: ") + m.ready, from)) return false;
            if (target == m.ready) return true;
            from = mark();
            m.act();
        }
        return target == "end" && waitFor("level end: 5", from);
    }

    Level* level_ = nullptr;
};

TEST_F(InaugurationTest, PlaythroughReachesTheOverlayWithTheChainsMomentsSoundsAndAnimationsOnTime) {
    startLevel();
    // Whether the hint hand's fingertip lies on what it points at, as each of its pointing
    // animations starts.
    const std::map<std::string, std::string> pointsAt = {{"ani_1", "bin"}, {"ani_2", "water"}, {"ani_3", "gramophone"}};
    std::map<std::string, std::string> handOn;
    std::string shown;
    int hook = director().addFrameEndHook([&] {
        std::string now = level().hintTimeline()->currentAnimation();
        if (now == shown) return;
        shown = now;
        auto target = pointsAt.find(now);
        if (target == pointsAt.end()) return;
        Vec2 tip = level().hintHand()->position();
        handOn[now] = node(target->second)->boundingBox().containsPoint(tip)
                          ? target->second
                          : "(" + std::to_string(tip.x) + ", " + std::to_string(tip.y) + ")";
    });
    BurstLog bursts(level());
    host::ScriptRunner runner;
    ASSERT_TRUE(runner.loadFile(TESSALY_SOURCE_DIR "/levels/GamePlaySceneInauguration.play.json")) << runner.error();
    host::ScriptRunner::State result = runner.runToEnd(150 * 30);
    director().removeFrameEndHook(hook);
    ASSERT_EQ(result, host::ScriptRunner::State::Passed) << runner.error();
    std::vector<std::string> warns = warningsSince(0);
    EXPECT_TRUE(warns.empty()) << "expected no warn, got " << join(warns);

    for (const auto* table : {&kKeyMoments, &kKeySounds, &kKeyAnimations}) {
        std::vector<std::string> problems = check(*table);
        EXPECT_TRUE(problems.empty()) << join(problems);
    }
    EXPECT_EQ(bursts.read(framesOf("entry").front(), burstAnchor), burstLines(kBursts))
        << "the bursts (frames from the step before)";
    // The hand taps the bin while a piece is carried, the water while the wiper is, the gramophone
    // when it may be tapped.
    for (const auto& [animation, target] : pointsAt)
        EXPECT_EQ(handOn[animation], target)
            << "expected the fingertip on " << target << " as " << animation << " starts";
    // The half wipe of the script: the hand left the water below 150, and the wiping went on from
    // where it stopped.
    std::vector<engine::TraceEvent> paused = events("log", 0, "text", "wiping paused at opacity 135");
    EXPECT_EQ(paused.size(), 1u) << "expected the script's first rub to stop at 255 - 120";

    auto* overlay = dynamic_cast<LevelUp*>(level().childByName("levelUp"));
    ASSERT_NE(overlay, nullptr) << "expected the overlay \"levelUp\" on the level";
    EXPECT_EQ(overlay->levelNumber(), 5);
    EXPECT_EQ(level().homeButton()->scaleX(), 0.0f);
    EXPECT_EQ(level().nextButton()->scaleX(), 0.0f);
    EXPECT_FALSE(level().captureButton()->isVisible());
}

TEST_F(InaugurationTest, DuringTheIntroTheRubbishCannotBePickedUp) {
    startLevel();
    run(5.0);
    std::size_t from = mark();
    throwAway(1);
    EXPECT_EQ(count("target tapped: dirt 1", from), 0u);
    EXPECT_TRUE(level().progress().dirtPresent[1]);
    EXPECT_FALSE(level().progress().dirtPhase);
    ASSERT_TRUE(waitFor("target ready: dirt 1", from, 4));
    throwAway(1);
    EXPECT_EQ(count("dirt in the bin: 1", from), 1u) << "expected the same drag to work once the rubbish bobs";
}

TEST_F(InaugurationTest, APieceLetGoOutsideTheBinFliesHomeBobsAndCanBePickedAgain) {
    startLevel();
    ASSERT_TRUE(playTo("dirt 3"));
    engine::Node* piece = level().dirt(2);
    Vec2 home = level().dirtHome(2);
    // A piece is lifted to 1.1 and let go at 1.0, so it lies at 1.0 (else it would come home bigger).
    EXPECT_FLOAT_EQ(piece->scaleX(), 1.0f) << "expected the piece to lie at the size it is let go at";
    touchDown(onScreen(piece));
    EXPECT_FLOAT_EQ(piece->scaleX(), 1.1f);
    touchMove({480, 300});
    EXPECT_EQ(piece->position(), Vec2(480, 300)) << "expected the piece under the finger";
    std::size_t from = mark();
    touchUp({480, 300});
    EXPECT_TRUE(played("whooshOut.mp3", from));
    EXPECT_FLOAT_EQ(piece->scaleX(), 1.0f);
    run(0.25);
    EXPECT_LT((piece->position() - home).length(), 10.5f) << "expected the piece back where it lay, bobbing";
    EXPECT_GT(piece->runningActionCount(), 0u) << "expected the piece to bob again";
    EXPECT_EQ(count("target ready: dirt 2", from), 1u);
    throwAway(2);
    EXPECT_FALSE(level().progress().dirtPresent[2]);
}

TEST_F(InaugurationTest, TwoPiecesDroppedWithinTheBinsCheckOfferTheWiperOnce) {
    startLevel();
    ASSERT_TRUE(playTo("dirt 3"));
    // In any order: the last two go in one right after the other.
    throwAway(3);
    run(0.9);
    throwAway(0);
    run(0.9);
    std::size_t from = mark();
    throwAway(2, 3);
    throwAway(1, 3);
    std::vector<engine::TraceEvent> drops = events("log", from, "text", "dirt in the bin: 2");
    std::vector<engine::TraceEvent> last = events("log", from, "text", "dirt in the bin: 1");
    ASSERT_EQ(drops.size(), 1u);
    ASSERT_EQ(last.size(), 1u);
    ASSERT_LT(last[0].frame - drops[0].frame, static_cast<std::uint64_t>(framesFor(Level::kBinCheckSeconds)))
        << "expected the two drops inside one bin check";
    ASSERT_TRUE(waitFor("target ready: wiper", from, 4));
    // Pick the wiper up at once and hold it where the second check would have moved it from.
    Vec2 finger = onScreen(level().wiper());
    touchDown(finger);
    run(2.0);
    EXPECT_EQ(count("target ready: wiper", from), 1u) << "expected the wiper offered once";
    std::size_t binOut = 0;
    for (const engine::TraceEvent& e : events("anim", from)) binOut += said(e) == "bin outGoing";
    EXPECT_EQ(binOut, 1u) << "expected the bin to leave once";
    EXPECT_LT((level().wiper()->position() - finger).length(), 1.0f)
        << "expected the held wiper to stay under the finger, got (" << level().wiper()->position().x << ", "
        << level().wiper()->position().y << ")";
    touchUp(finger);
}

TEST_F(InaugurationTest, AHalfWipeKeepsItsOpacityAndTheNextWipeGoesOnFromThere) {
    startLevel();
    ASSERT_TRUE(playTo("wiper"));
    EXPECT_NEAR(bobHeight(level().wiper()), 8.0f, 0.5f) << "expected the wiper to bob by 8 when it is first offered";
    engine::Node* water = level().water();
    ASSERT_EQ(water->opacity(), 255);
    wipe(100, false);
    EXPECT_EQ(water->opacity(), 155) << "expected one step a move over the water";
    EXPECT_EQ(level().hintTimeline()->currentAnimation(), "ani_2");
    touchMove({480, 600});  // off the water: no step
    EXPECT_EQ(water->opacity(), 155);
    std::size_t from = mark();
    touchUp({480, 600});
    EXPECT_TRUE(played("whooshOut.mp3", from));
    run(0.25);
    EXPECT_LT((level().wiper()->position() - Level::kWiperRest).length(), 10.5f)
        << "expected the wiper back at its resting place";
    EXPECT_EQ(water->opacity(), 155) << "expected the water to keep the opacity reached";
    EXPECT_FALSE(level().wiperDragging());
    EXPECT_NEAR(bobHeight(level().wiper()), 10.0f, 0.5f) << "expected the wiper to bob by 10 after a release";

    wipe(10, false);  // 145: the hand leaves the water below 150
    EXPECT_EQ(water->opacity(), 145);
    EXPECT_EQ(level().hintTimeline()->currentAnimation(), "base");
    touchUp({480, 600});
    run(0.3);
    from = mark();
    wipe(135, false);  // 145 - 135 = 10: not below 10 yet
    EXPECT_EQ(water->opacity(), 10);
    EXPECT_EQ(count("water wiped clean", from), 0u);
    touchMove(onScreen(water));
    EXPECT_EQ(water->opacity(), 0) << "expected the water clean at the move below 10";
    EXPECT_EQ(count("water wiped clean", from), 1u);
    EXPECT_TRUE(played("treatment_board.mp3", from));
    touchUp(onScreen(water));
    ASSERT_TRUE(waitFor("target ready: hose", from, 1));
    EXPECT_EQ(level().wiper()->position(), Level::kWiperParked);
}

TEST_F(InaugurationTest, ASecondConfirmCannotMakeTheBurgerButtonReadyTwice) {
    startLevel();
    ASSERT_TRUE(playTo("colours"));
    engine::Node* tick = node("btns/tickBtn");
    run(0.7);
    std::size_t from = mark();
    tap({770, 470});  // where the confirm shows once a colour is chosen: at scale 0 it is not hit
    EXPECT_EQ(count("target tapped: confirm", from), 0u);
    tapNode("btns/grid_0/chair_0");
    run(0.3);
    EXPECT_FLOAT_EQ(tick->scaleX(), 0.9f);
    tapNode("btns/grid_0/chair_4");
    const std::string chair = level().chairPicture();
    EXPECT_TRUE(chair.ends_with("scenes/inauguration/color/4.png"))
        << "expected another colour to change the chair, got " << chair;
    run(0.3);
    tapNode("btns/tickBtn");
    EXPECT_EQ(count("target tapped: confirm", from), 1u);
    EXPECT_FLOAT_EQ(tick->scaleX(), 0.0f);
    // While the swatches leave, one is tapped: it no longer brings the confirm back.
    run(0.1);
    tapNode("btns/grid_0/chair_1");
    run(0.3);
    EXPECT_FLOAT_EQ(tick->scaleX(), 0.0f) << "expected the confirm to stay away after the grid closed";
    tap({770, 470});
    EXPECT_EQ(count("target tapped: confirm", from), 1u);
    ASSERT_TRUE(waitFor("target ready: tool 3", from, 2));
    tapNode("btns/grid/btn_3");
    ASSERT_TRUE(waitFor("target ready: burger 0", from, 2));
    run(2.0);
    EXPECT_EQ(count("target ready: tool 3", from), 1u) << "expected the burger button made ready once";
    EXPECT_FALSE(level().tools().isReady(3));
}

TEST_F(InaugurationTest, ReplayAfterTheGramophonesMusicStartsTheDaysMusicAgain) {
    startLevel();
    ASSERT_TRUE(playTo("end"));
    EXPECT_FALSE(events("music", 0, "file", "music-bg.mp3").empty());
    run(LevelUp::kIntroSeconds + 0.5);
    auto* overlay = dynamic_cast<LevelUp*>(level().childByName("levelUp"));
    ASSERT_NE(overlay, nullptr);
    std::size_t from = mark();
    tap(onScreen(overlay->replayButton()));
    EXPECT_EQ(events("music", from, "file", "bg.mp3").size(), 1u) << "expected the replay to start bg.mp3 again";
    EXPECT_EQ(intWrites("cLevel", from), std::vector<int>{5});
    ASSERT_TRUE(settleOn("GamePlaySceneInauguration"));
    EXPECT_TRUE(events("music", from, "file", "music-bg.mp3").empty());
}

// A juice button without its sparkle "part" still pulses, and nothing is missing in the trace.
TEST_F(InaugurationTest, JuiceButtonsWithoutASparklePulseWithoutOne) {
    namespace fs = std::filesystem;
    std::string original = engine::FileUtils::instance().fullPath("burger.csb");
    json_error_t error;
    json_t* file = json_load_file(original.c_str(), 0, &error);
    ASSERT_NE(file, nullptr) << error.text;
    json_t* children = json_object_get(json_object_get(file, "root"), "children");
    std::size_t index;
    json_t* child;
    int stripped = 0;
    json_array_foreach(children, index, child) {
        if (startsWith(json_string_value(json_object_get(child, "name")), "jBtn_"))
            stripped += json_object_del(child, "children") == 0;
    }
    ASSERT_EQ(stripped, 3);
    std::string copy = (dataFolder() / "burger.csb").string();
    ASSERT_EQ(json_dump_file(file, copy.c_str(), 0), 0);
    json_decref(file);
    engine::setSceneFileResolver([copy](const std::string& name) {
        return name == "burger.csb" ? copy : engine::FileUtils::instance().fullPath(name);
    });
    engine::clearSceneFileCache();

    startLevel();
    ASSERT_TRUE(playTo("juice"));
    for (int n = 0; n < Level::kJuices; ++n)
        EXPECT_GT(node("burger/jBtn_" + std::to_string(n))->runningActionCount(), 0u)
            << "expected juice button " << n << " to pulse";
    std::size_t from = mark();
    tapNode("burger/jBtn_2");
    tapNode("burger/jBtn_0");  // one juice only
    EXPECT_EQ(count("target tapped: juice 2", from), 1u);
    EXPECT_EQ(count("target tapped: juice 0", from), 0u);
    for (const char* path : {"burger/glass/fall", "burger/glass/juice"}) {
        auto* picture = dynamic_cast<engine::Sprite*>(node(path));
        ASSERT_NE(picture, nullptr);
        const std::string name = picture->texture()->name();
        EXPECT_TRUE(name.ends_with(std::string(path).ends_with("fall") ? "l_2.png" : "j_2.png"))
            << path << " shows " << name;
    }
    ASSERT_TRUE(waitFor("level end: 5", 0, 6));
    std::vector<std::string> warns = warningsSince(0);
    EXPECT_TRUE(warns.empty()) << "expected no warn, got " << join(warns);
}

TEST_F(InaugurationTest, TheToolBarButtonsWorkStrictlyInOrder) {
    startLevel();
    ASSERT_TRUE(playTo("tool 0"));
    std::size_t from = mark();
    for (int k = 1; k < Level::kTools; ++k) tapNode("btns/grid/btn_" + std::to_string(k));
    tapNode("gramophone");
    tapNode("poolTube");
    for (int k = 1; k < Level::kTools; ++k)
        EXPECT_EQ(count("target tapped: tool " + std::to_string(k), from), 0u) << "tool " << k;
    tapNode("btns/grid/btn_0");
    EXPECT_EQ(count("target tapped: tool 0", from), 1u);
    tapNode("hose");  // the hose reacts to one tap only
    EXPECT_EQ(count("target tapped: hose", from), 0u);
    ASSERT_TRUE(waitFor("target ready: ring", from, 2));
    tapNode("btns/grid/btn_1");  // out of sight, and not yet ready
    EXPECT_EQ(count("target tapped: tool 1", from), 0u);
}

TEST_F(InaugurationTest, HomeAndNextStartTheDaysMusicAgainAndNextLeadsToLevelSix) {
    struct Case {
        const char* button;
        int storedLevel;  // -1: nothing stored
        std::string scene;
    };
    const Case cases[] = {
        {"home", -1, "GamePlaySceneSelection"},
        {"next", 1, "GamePlaySceneCakeMaking"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        director().reset();
        startLevel();
        run(3.0);  // during the intro: home and next already work
        std::size_t from = mark();
        tap(onScreen(std::string(c.button) == "home" ? level().homeButton() : level().nextButton()));
        EXPECT_EQ(events("music", from, "file", "bg.mp3").size(), 1u);
        EXPECT_EQ(intWrites("cLevel", from), c.storedLevel < 0 ? std::vector<int>{} : std::vector<int>{c.storedLevel});
        EXPECT_EQ(scenesSince(from), std::vector<std::string>{c.scene});
    }
}
