// Level 10, the party: the playthrough script from the entry through the selfie, the day's-end
// overlay and its photo to the snapshot scene, with the state table (the time from each tap to the
// next lit button), the chain's key moments, which lit buttons pulse, and no warn; the snapshot's
// home and replay on the real flow; and the edge cases: what starts hidden, taps before the table
// opens, taps while the selfie or the overlay's photo runs (nothing changes), and a failed capture
// that leaves the overlay usable.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Trace.hpp"
#include "engine/render/GlContext.hpp"
#include "engine/render/GlRenderer.hpp"
#include "levels/GamePlaySceneParty.hpp"
#include "levels/TraceText.hpp"
#include "proj.linux/ScriptRunner.hpp"
#include "services/LevelUp.hpp"
#include "shell/GamePlaySceneSnapShot.hpp"
#include "tests/support/GameSceneFixture.hpp"

namespace {

using gametest::framesFor;

using engine::Vec2;
using Level = GamePlaySceneParty;

// --- what the design says ---

// After each tap (or the entry), how long until the next mark: a lit button, the selfie, the
// overlay's capture button.
struct Transition {
    const char* from;
    const char* to;
    double seconds;
};
const std::vector<Transition> kStateTable = {
    {"entry", "button 0", 9.0},     {"button 0", "button 1", 1.6},   {"button 1", "button 2", 4.26},
    {"button 2", "button 3", 1.33}, {"button 3", "button 4", 1.33},  {"button 4", "button 5", 4.65},
    {"button 5", "button 6", 2.49}, {"button 6", "button 7", 3.16},  {"button 7", "button 8", 3.993},
    {"button 8", "button 9", 0.66}, {"button 9", "button 10", 0.66}, {"button 10", "button 11", 3.16},
    {"button 11", "selfie", 3.5},   {"selfie", "capture", 3.5},
};

// Key moments: after `from`, at `seconds`, the trace has this sound ("effect <file>", "praise" for a
// success sound, "(stop all)") or animation ("anim <who> <name>", "(loop)" when looping; who is the
// last name of the node running the timeline).
struct Moment {
    const char* from;
    double seconds;
    const char* what;
};
const std::vector<Moment> kMoments = {
    {"entry", 0, "effect play_9.mp3"},
    {"entry", 1.0, "anim popUpLayer ani"},
    {"entry", 1.5, "anim girls talking_2"},
    {"entry", 1.5, "effect popups/popups_6.mp3"},
    {"entry", 3.5, "effect popups/popups_7.mp3"},
    {"entry", 5.5, "effect popups/popups_8.mp3"},
    {"entry", 8.5, "anim btns inComing_0"},
    {"entry", 9.0, "anim mainGirl show_0"},
    {"entry", 9.5, "anim mainGirl ani_0 (loop)"},
    {"button 0", 0, "effect pick.mp3"},
    {"button 0", 0, "anim mainGirl give_0"},
    {"button 0", 0, "anim mainBoy_0 getGlasses"},
    {"button 0", 0, "praise"},
    {"button 0", 0.5, "anim btns out_0"},
    {"button 0", 1.1, "anim btns inComing_1"},
    {"button 0", 1.6, "anim mainGirl show_1"},
    {"button 0", 2.1, "anim mainGirl ani_1 (loop)"},
    {"button 1", 0, "anim mainGirl give_1"},
    {"button 1", 0, "anim mainBoy_1 cap"},
    {"button 1", 0.8, "effect jump_0.mp3"},
    {"button 1", 0.8, "anim eatGirl_0 breathing (loop)"},
    {"button 1", 2.1, "anim sBG_1 getIdea"},
    {"button 1", 2.1, "effect thought_bubble.mp3"},
    {"button 1", 3.76, "anim btns inComing_2"},
    {"button 2", 0, "anim eatGirl_0 eating"},
    {"button 2", 0, "anim btns eat_0"},
    {"button 2", 0.33, "effect eat_1.mp3"},
    {"button 2", 1.33, "praise"},
    {"button 3", 0, "anim btns eat_1"},
    {"button 4", 0, "anim eatGirl_0 eating (loop)"},
    {"button 4", 0, "anim btns eat_2"},
    {"button 4", 0.33, "effect eat.mp3"},
    {"button 4", 1.33, "anim btns out_2"},
    {"button 4", 2.33, "anim sBG_2 getIdea"},
    {"button 4", 3.99, "anim btns inComing_3"},
    {"button 4", 4.65, "effect ice-cream-making.mp3"},
    {"button 5", 0, "anim btns click_0"},
    {"button 5", 0.33, "effect move_sound.mp3"},
    {"button 5", 0.66, "effect move_sound.mp3"},
    {"button 5", 1.49, "praise"},
    {"button 6", 0, "anim btns click_1"},
    {"button 6", 0.83, "effect pouring-sounds_2.mp3 (loop)"},
    {"button 6", 2.83, "(stop all)"},
    {"button 6", 2.83, "praise"},
    {"button 6", 3.16, "anim indication ani_6 (loop)"},
    {"button 7", 0, "anim indication base (loop)"},
    {"button 7", 0, "effect toast-maker.mp3 (loop)"},
    {"button 7", 2.333, "(stop all)"},
    {"button 7", 2.333, "anim btns click_2"},
    {"button 7", 2.333, "effect jump_0.mp3"},
    {"button 8", 0, "anim btns click_3"},
    {"button 8", 0, "effect decoration-added (1).mp3"},
    {"button 9", 0, "anim btns click_4"},
    {"button 9", 0.5, "effect when-ice-cram-done.mp3"},
    {"button 9", 0.66, "praise"},
    {"button 10", 0, "anim eatGirl_1 eating (loop)"},
    {"button 10", 0, "anim btns click_5"},
    {"button 10", 2.66, "anim btns cakeIn"},
    {"button 10", 3.16, "praise"},
    {"button 11", 0, "anim btns eatCake"},
    {"button 11", 0, "anim mainGirl eating (loop)"},
    {"button 11", 0.5, "effect eat.mp3 (loop)"},
    {"button 11", 1.0, "(stop all)"},
    {"button 11", 1.0, "anim mainGirl breathing (loop)"},
    {"button 11", 2.0, "anim btns inComing_4"},
    {"button 11", 3.0, "anim mainGirl showStick"},
    {"button 11", 3.0, "effect selfie-pose-making.mp3"},
    {"button 11", 3.0, "anim mainBoy_0 pose"},
    {"button 11", 3.0, "anim mainBoy_1 pose"},
    {"button 11", 3.0, "anim eatGirl_0 pose"},
    {"button 11", 3.0, "anim eatGirl_1 pose"},
    {"button 11", 3.5, "effect camera.mp3"},
    {"button 11", 3.5, "anim photoFrame snap"},
    // The overlay comes with its capture button; its celebration starts on the next frame (its
    // panel's timeline reports a frame later, when it first runs there).
    {"capture", 0, "praise"},
    {"capture", 0.066, "anim sceneEnd inComingGE"},
    {"capture", 0.333, "effect congratulation.mp3"},
};

// --- reading the trace ---

struct Mark {
    std::string name;  // "entry", "button i", "selfie", "capture"
    bool ready;        // lit (or the selfie, or the capture shown), else tapped (or the entry)
    std::uint64_t frame;
};

std::vector<Mark> chainMarks() {
    std::vector<Mark> out;
    for (const engine::TraceEvent& e : engine::Trace::instance().events()) {
        if (e.ev == "scene_ready" && e["name"].asString() == "GamePlaySceneParty")
            out.push_back({"entry", false, e.frame});
        if (e.ev != "log") continue;
        const std::string text = e["text"].asString();
        if (startsWith(text, "target tapped: "))
            out.push_back({text.substr(15), false, e.frame});
        else if (startsWith(text, "target ready: "))
            out.push_back({text.substr(14), true, e.frame});
        else if (text == "selfie")
            out.push_back({"selfie", true, e.frame});
    }
    return out;
}

std::string describe(const engine::TraceEvent& e) {
    if (e.ev == "effect_stop_all") return "(stop all)";
    const char* loop = (e.ev == "effect" || e.ev == "anim") && e["loop"].asBool() ? " (loop)" : "";
    if (e.ev == "effect") {
        const std::string file = e["file"].asString();
        if (startsWith(file, "sounds/success_")) return "praise";
        return "effect " + file + loop;
    }
    if (e.ev == "anim") {
        std::string node = e["node"].asString();
        return "anim " + node.substr(node.rfind('/') + 1) + " " + e["name"].asString() + loop;
    }
    return "";
}

// An off-screen GL context and renderer, so that a capture is written (without one it fails).
class Screen {
public:
    bool open(engine::Director& director, std::string* reason) {
        context_ = engine::GlContext::createHeadless(480, 320, reason);
        if (!context_) return false;
        director.setViewSize({480, 320});
        renderer_ = std::make_unique<engine::GlRenderer>(480, 320);
        director.setRenderer(renderer_.get());
        director_ = &director;
        return true;
    }
    ~Screen() {
        if (!director_) return;
        director_->reset();
        director_->setRenderer(nullptr);
    }

private:
    std::unique_ptr<engine::GlContext> context_;
    std::unique_ptr<engine::GlRenderer> renderer_;
    engine::Director* director_ = nullptr;
};

}  // namespace

class PartyTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        settings().setBool("soundState", true);  // as the launch leaves it: the music is on
        start(Level::createScene());
        level_ = runningLayer<Level>();
        ASSERT_NE(level_, nullptr) << "expected the level's layer in its scene";
    }

    Level& level() const { return *level_; }
    engine::Node* node(const std::string& path) const {
        engine::Node* found = level_->sceneRoot()->childByPath(path);
        EXPECT_NE(found, nullptr) << "expected a node " << path << " in party.csb";
        return found;
    }

    // The button lit now, or -1.
    int litButton() const {
        for (int i = 0; i < Level::kButtons; ++i)
            if (level_->progress().buttonReady[static_cast<std::size_t>(i)]) return i;
        return -1;
    }
    // Taps each lit button as a player would, `dwell` seconds after it lit up, until `done` holds
    // (false if it does not within `within` seconds). `lit` sees every frame while a button is lit.
    bool playUntil(const std::function<bool()>& done, double within = 90, double dwell = 0,
                   const std::function<void(int)>& lit = {}) {
        int litFrames = 0;
        for (int frames = 0; frames < within * 30; ++frames) {
            if (done()) return true;
            int now = level_->progress().tasksOpen ? litButton() : -1;
            litFrames = now < 0 ? 0 : litFrames + 1;
            if (now >= 0 && lit) lit(now);
            if (now >= 0 && litFrames > dwell * 30)
                tap(onScreen(level_->button(now)));
            else
                step();
        }
        return false;
    }
    bool playToDayEnd(double within = 90) {
        return playUntil([this] { return level_->overlay() && level_->overlay()->isActive(); }, within);
    }
    // Plays the whole script (the capture needs the screen open) to the snapshot scene.
    void playScript() {
        host::ScriptRunner runner;
        ASSERT_TRUE(runner.loadFile(TESSALY_SOURCE_DIR "/levels/GamePlaySceneParty.play.json")) << runner.error();
        ASSERT_EQ(runner.runToEnd(120 * 30), host::ScriptRunner::State::Passed) << runner.error();
    }

    Level* level_ = nullptr;
};

TEST_F(PartyTest, PlaythroughReachesTheSnapshotSceneWithEveryStepAndKeyMomentOnTime) {
    Screen screen;
    std::string reason;
    if (!screen.open(director(), &reason)) GTEST_SKIP() << "no off-screen GL context here: " << reason;
    playScript();
    std::vector<std::string> warns = warningsSince(0);
    EXPECT_TRUE(warns.empty()) << "expected no warn, got " << join(warns);

    // The state table, on its frames.
    std::vector<Mark> marks = chainMarks();
    std::vector<std::string> expected, actual;
    for (const Transition& t : kStateTable)
        expected.push_back(std::string(t.from) + " -> " + t.to + " after " + std::to_string(framesFor(t.seconds)));
    std::map<std::string, std::uint64_t> at;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        if (!marks[i].ready || marks[i].name == "selfie" || marks[i].name == "capture")
            at[marks[i].name] = marks[i].frame;
        if (marks[i].ready && marks[i].name != "selfie") continue;
        if (i + 1 < marks.size() && marks[i + 1].ready)
            actual.push_back(marks[i].name + " -> " + marks[i + 1].name + " after " +
                             std::to_string(marks[i + 1].frame - marks[i].frame));
    }
    EXPECT_EQ(actual, expected) << "the state table (frames at 30 a second)";

    for (const Moment& m : kMoments) {
        ASSERT_TRUE(at.count(m.from)) << "no mark " << m.from;
        std::uint64_t frame = at[m.from] + static_cast<std::uint64_t>(framesFor(m.seconds));
        std::vector<std::string> there;
        for (const engine::TraceEvent& e : engine::Trace::instance().events())
            if (e.frame == frame && !describe(e).empty()) there.push_back(describe(e));
        EXPECT_NE(std::find(there.begin(), there.end(), m.what), there.end())
            << m.from << " + " << m.seconds << " s: expected " << m.what << ", got " << join(there);
    }

    // The selfie is the fixed picture, no capture; the one capture is the overlay's, after it.
    std::vector<engine::TraceEvent> captures = events("capture");
    ASSERT_EQ(captures.size(), 1u) << "expected one capture, the overlay's";
    EXPECT_TRUE(captures[0]["ok"].asBool());
    EXPECT_GT(captures[0].frame, at["capture"]);
    // 3.5 s after the capture the snapshot scene starts (with the fade of every scene change).
    std::vector<engine::TraceEvent> snaps = events("scene", 0, "name", "GamePlaySceneSnapShot");
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(snaps[0].frame - captures[0].frame, static_cast<std::uint64_t>(framesFor(3.5)) + 1)
        << "expected the snapshot scene 3.5 s after the capture's completion (delivered a frame later)";
    EXPECT_EQ(runningScene(), "GamePlaySceneSnapShot");
}

TEST_F(PartyTest, TheSelfieShowsTheFixedPictureAndTheDayEndsInTheGameEndOverlay) {
    ASSERT_TRUE(playToDayEnd());
    const std::string shown = level().photoSprite()->texture()->name();
    EXPECT_TRUE(shown == "selfie.png" || (shown.size() > 11 && shown.substr(shown.size() - 11) == "/selfie.png"))
        << "expected the frame to show selfie.png, got " << shown;
    EXPECT_TRUE(events("capture").empty()) << "expected the selfie to capture nothing";
    LevelUp* o = level().overlay();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->levelNumber(), 10);
    EXPECT_EQ(o->panelTimeline()->currentAnimation(), "inComingGE");
    EXPECT_EQ(level().captureButton(), o->getCaptureBtn()) << "expected the overlay's capture as the scene's";
    EXPECT_EQ(o->getCaptureBtn()->scaleX(), 1.0f);
    EXPECT_EQ(level().homeButton()->scaleX(), 0.0f);
    EXPECT_EQ(level().nextButton()->scaleX(), 0.0f);
    EXPECT_FALSE(level().homeButton()->isVisible());
    EXPECT_TRUE(settings().getBool("touchState")) << "expected the gate open below the overlay";
}

// The snapshot scene at the end of the real flow: home to the title, replay to the party.
TEST_F(PartyTest, TheSnapshotsHomeLeadsToTheTitleAndReplayToThePartyAgain) {
    struct Case {
        const char* button;
        const char* scene;
        std::vector<int> cLevel;  // written by the tap (the title writes 0 itself as it is built)
    };
    for (const Case& c : {Case{"homeButton", "MainMenu", {0}}, Case{"replayButton", "GamePlaySceneParty", {9}}}) {
        SCOPED_TRACE(c.button);
        Screen screen;
        std::string reason;
        if (!screen.open(director(), &reason)) GTEST_SKIP() << "no off-screen GL context here: " << reason;
        director().reset();  // a fresh party for each case, drawn from its start
        start(Level::createScene());
        level_ = runningLayer<Level>();
        playScript();
        ASSERT_TRUE(settleOn("GamePlaySceneSnapShot"));
        auto* snapshot = runningLayer<GamePlaySceneSnapShot>();
        ASSERT_NE(snapshot, nullptr);
        std::size_t from = mark();
        engine::Node* button = snapshot->childByPath(std::string("snapMenu/") + c.button);
        ASSERT_NE(button, nullptr);
        tap(onScreen(button));
        tap(onScreen(button));  // a second tap during the fade changes nothing more
        ASSERT_TRUE(settleOn(c.scene, 3.0)) << "running: " << runningScene();
        EXPECT_EQ(scenesSince(from), std::vector<std::string>{c.scene});
        std::vector<int> writes = intWrites("cLevel", from);
        ASSERT_FALSE(writes.empty());
        EXPECT_EQ(writes.front(), c.cLevel.front());
    }
}

TEST_F(PartyTest, WhatStartsHiddenAndTheTableBeforeItOpens) {
    for (int n : {3, 4}) EXPECT_FALSE(level().guest(n)->isVisible()) << "guest " << n;
    for (int n : {1, 2}) EXPECT_TRUE(level().guest(n)->isVisible()) << "guest " << n;
    EXPECT_FALSE(level().glasses()->isVisible());
    EXPECT_EQ(level().nextButton()->scaleX(), 0.0f);
    EXPECT_FALSE(level().optional<engine::Node>("bird/bird_0")->isVisible());
    EXPECT_TRUE(level().optional<engine::Node>("bird/bird_2")->isVisible());
    // Button 0 shows from 8.5 s, but the table is looked at only from 9 s on.
    run(8.8);
    ASSERT_GT(level().button(0)->scaleX(), 0.5f) << "expected the glasses on the table by now";
    std::size_t from = mark();
    tap(onScreen(level().button(0)));
    EXPECT_TRUE(events("log", from, "text", "target tapped: button 0").empty());
    run(0.3);
    tap(onScreen(level().button(0)));
    EXPECT_EQ(events("log", from, "text", "target tapped: button 0").size(), 1u);
    // Later: the guests arrive, the glasses are on, and an unlit button does nothing.
    run(2.0);
    EXPECT_TRUE(level().guest(3)->isVisible());
    EXPECT_TRUE(level().glasses()->isVisible());
    from = mark();
    tap(onScreen(level().button(0)));
    EXPECT_TRUE(events("log", from, "text", "target tapped: button 0").empty()) << "each task runs once";
    EXPECT_EQ(level().nextButton()->scaleX(), 0.0f) << "next stays at scale 0 all level";
}

// The glasses, the cap and the ice-cream machine are lit with their sparkle only; the other
// buttons pulse between their two scales (the plate and the cake between their smaller ones).
TEST_F(PartyTest, EveryLitButtonPulsesButTheGlassesTheCapAndTheIceCreamMachine) {
    std::map<int, std::pair<float, float>> range;
    ASSERT_TRUE(playUntil([this] { return level_->overlay() != nullptr; }, 120, 1.6,
                          [this, &range](int i) {
                              float s = level_->button(i)->scaleX();
                              auto [it, fresh] = range.try_emplace(i, s, s);
                              if (!fresh) it->second = {std::min(it->second.first, s), std::max(it->second.second, s)};
                          }));
    ASSERT_EQ(range.size(), static_cast<std::size_t>(Level::kButtons));
    for (const auto& [i, r] : range) {
        SCOPED_TRACE("button " + std::to_string(i));
        EXPECT_EQ(r.second - r.first > 0.02f, Level::pulses(i))
            << "lit between scale " << r.first << " and " << r.second;
        EXPECT_FALSE(level().sparkle(i)->isActive()) << "expected the sparkle off after the tap";
    }
    EXPECT_NEAR(range[4].first, 0.53f, 0.005f);
    EXPECT_NEAR(range[4].second, 0.63f, 0.005f);
    EXPECT_NEAR(range[10].first, 0.6f, 0.005f);
    EXPECT_NEAR(range[10].second, 0.65f, 0.005f);
}

// The selfie's 3.5 s: the gate is closed, so even the still visible home button does nothing.
TEST_F(PartyTest, ATapDuringTheSelfieChangesNothing) {
    ASSERT_TRUE(playUntil([] { return !events("log", 0, "text", "selfie").empty(); }));
    std::size_t from = mark();
    tap(onScreen(level().homeButton()));
    tap(onScreen(level().button(11)));
    EXPECT_TRUE(scenesSince(from).empty());
    EXPECT_TRUE(effectsSince(from).empty()) << join(effectsSince(from));
    EXPECT_EQ(runningScene(), "GamePlaySceneParty");
    EXPECT_TRUE(playToDayEnd(8)) << "expected the overlay after the selfie all the same";
}

// While the overlay's photo runs its panel is hidden and the gate closed: a tap where its home,
// replay or capture button is changes nothing, and the snapshot scene comes once.
TEST_F(PartyTest, ATapDuringThePhotoChangesNothing) {
    ASSERT_TRUE(playToDayEnd());
    Screen screen;
    std::string reason;
    if (!screen.open(director(), &reason)) GTEST_SKIP() << "no off-screen GL context here: " << reason;
    LevelUp* o = level().overlay();
    std::vector<Vec2> buttons = {onScreen(o->homeButton()), onScreen(o->replayButton()), onScreen(o->getCaptureBtn())};
    tap(buttons[2]);
    step();  // the capture's completion
    ASSERT_EQ(events("capture").size(), 1u);
    ASSERT_TRUE(events("capture")[0]["ok"].asBool());
    EXPECT_FALSE(o->panel()->isVisible()) << "expected the panel hidden for the photo";
    std::size_t from = mark();
    for (Vec2 p : buttons) tap(p);
    EXPECT_TRUE(scenesSince(from).empty());
    EXPECT_TRUE(intWrites("cLevel", from).empty());
    EXPECT_FALSE(played("sounds/selection.mp3", from)) << "expected the overlay to ignore the taps";
    EXPECT_EQ(events("capture", from).size(), 0u) << "expected no second photo";
    ASSERT_TRUE(settleOn("GamePlaySceneSnapShot", 5.0));
    EXPECT_EQ(scenesSince(from), std::vector<std::string>{"GamePlaySceneSnapShot"});
}

// Without a screen the capture fails: the panel and its buttons come back and answer again.
TEST_F(PartyTest, AFailedCaptureLeavesTheOverlayUsable) {
    ASSERT_TRUE(playToDayEnd());
    LevelUp* o = level().overlay();
    tap(onScreen(o->getCaptureBtn()));
    step();
    ASSERT_EQ(events("capture").size(), 1u);
    ASSERT_FALSE(events("capture")[0]["ok"].asBool(true));
    run(0.3);
    EXPECT_TRUE(o->panel()->isVisible());
    EXPECT_TRUE(settings().getBool("touchState"));
    EXPECT_FALSE(level().homeButton()->isVisible()) << "expected the level's own home still hidden";
    // The capture can be tried again, and replay starts the party again.
    std::size_t from = mark();
    tap(onScreen(o->getCaptureBtn()));
    step();
    EXPECT_EQ(events("capture", from).size(), 1u);
    run(0.3);
    from = mark();
    tap(onScreen(o->replayButton()));
    ASSERT_TRUE(settleOn("GamePlaySceneParty", 3.0));
    EXPECT_EQ(scenesSince(from), std::vector<std::string>{"GamePlaySceneParty"});
    EXPECT_EQ(intWrites("cLevel", from), std::vector<int>{0});
}
