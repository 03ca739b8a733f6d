// Level 7, the spa: the playthrough script from the entry to the overlay with the chain's key
// moments checked in the trace (time from a tap, sound, animation), and the edges of the touch
// dispatch: taps before the entry ends or on buttons that are not lit, taps and a second finger
// while a tool is held, the room figures as the chain goes on, and next and home.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "SpaFixture.hpp"
#include "levels/TraceText.hpp"
#include "proj.linux/ScriptRunner.hpp"
#include "services/LevelUp.hpp"
#include "shell/Navigation.hpp"

namespace {

using gametest::framesFor;

using engine::TraceEvent;
using engine::Vec2;

// A trace event as the table names it: "log <text>", "effect <file>", "anim <node below the scene
// root> <name>", "effect_stop_all", "scene_ready".
bool matches(const TraceEvent& e, const std::string& what) {
    std::size_t space = what.find(' ');
    std::string kind = what.substr(0, space);
    std::string rest = space == std::string::npos ? "" : what.substr(space + 1);
    if (e.ev != kind) return false;
    if (kind == "log") return e["text"].asString() == rest;
    if (kind == "effect") return e["file"].asString() == rest;
    if (kind == "anim") {
        std::size_t last = rest.rfind(' ');
        const std::string path = "GamePlaySceneSpa/spa/" + rest.substr(0, last);
        return e["node"].asString() == path && e["name"].asString() == rest.substr(last + 1);
    }
    return true;
}

// The index of the first event from `from` on that matches, or the number of events.
std::size_t findEvent(const std::vector<TraceEvent>& all, const std::string& what, std::size_t from = 0) {
    for (std::size_t i = from; i < all.size(); ++i)
        if (matches(all[i], what)) return i;
    return all.size();
}

// The chain's key moments: how long after the first event the second one comes.
struct Moment {
    const char* from;
    const char* to;
    double seconds;
};
const Moment kMoments[] = {
    {"scene_ready", "anim btns inComing_0", 1.0},
    {"scene_ready", "log target ready: button 0", 3.16},
    {"log target tapped: button 0", "anim btns/girl_0S twizer", 0},
    {"log target tapped: button 0", "effect tweezer.mp3", 3},
    {"log target tapped: button 0", "log target ready: button 1", 8},
    {"log target tapped: button 1", "anim indication ani_4", 0},
    {"log rub done: button 1", "anim btns click_1", 0.2},
    {"log rub done: button 1", "log target ready: button 2", 0.86},
    {"log target tapped: button 2", "anim btns/girl_0S shower", 0},
    {"log target tapped: button 2", "effect_stop_all", 4},
    {"log target tapped: button 2", "log target ready: button 3", 5},
    {"log rub done: button 3", "anim btns/girl_0S glow", 0.2},
    {"log rub done: button 3", "log target ready: button 4", 3.2},
    {"log target tapped: button 4", "anim btns/girl_1S pimple", 0},
    {"log target tapped: button 4", "effect while-click-on-menu.mp3", 0.33},
    {"log target tapped: button 4", "log target ready: button 5", 5.33},
    {"log target tapped: button 5", "anim indication ani_5", 0},
    {"log rub done: button 5", "log target ready: button 6", 0.4},
    {"log target tapped: button 6", "anim btns/clock clockWork", 3.664},
    {"log target tapped: button 6", "effect design.mp3", 3.664},
    {"log target tapped: button 6", "anim btns clockOut", 7.664},
    {"log target tapped: button 6", "log target ready: strip 0", 8.664},
    {"log target tapped: strip 0", "anim btns sClick_0", 0},
    {"log target tapped: strip 0", "effect strip.mp3", 1},
    {"log target tapped: strip 0", "log target ready: strip 1", 1},
    {"log target tapped: strip 1", "anim btns ready_7", 3.8334},
    {"log target tapped: strip 1", "log target ready: button 7", 3.8334},
    {"log target tapped: button 7", "anim btns/girl_2S gel", 0},
    {"log target tapped: button 7", "effect drop2.mp3", 1},
    {"log target tapped: button 7", "log target ready: hand", 4.16},
    {"log target tapped: hand", "anim btns base", 0},
    {"log rub done: hand", "log target ready: button 8", 0.2},
    {"log target tapped: button 8", "effect cocumber.mp3", 0.33},
    {"log target tapped: button 8", "log target ready: button 9", 4.66},
    {"log target tapped: button 9", "anim btns pReady", 0},
    {"log rub done: button 9", "anim btns out", 0.2},
    {"log rub done: button 9", "log level end: 7", 0.6},
};

}  // namespace

TEST_F(SpaTest, PlaythroughReachesTheOverlayWithTheChainsKeyMomentsOnTime) {
    host::ScriptRunner runner;
    ASSERT_TRUE(runner.loadFile(TESSALY_SOURCE_DIR "/levels/GamePlaySceneSpa.play.json")) << runner.error();
    ASSERT_EQ(runner.runToEnd(150 * 30), host::ScriptRunner::State::Passed) << runner.error();
    std::vector<std::string> warns = warningsSince(0);
    EXPECT_TRUE(warns.empty()) << "expected no warn, got " << join(warns);

    const std::vector<TraceEvent>& all = engine::Trace::instance().events();
    for (const Moment& m : kMoments) {
        std::size_t from = findEvent(all, m.from);
        ASSERT_LT(from, all.size()) << "expected a trace event \"" << m.from << "\"";
        std::size_t to = findEvent(all, m.to, from);
        ASSERT_LT(to, all.size()) << "expected \"" << m.to << "\" after \"" << m.from << "\"";
        EXPECT_EQ(all[to].frame - all[from].frame, static_cast<std::uint64_t>(framesFor(m.seconds)))
            << "\"" << m.to << "\" after \"" << m.from << "\": expected " << m.seconds << " s, got "
            << (all[to].frame - all[from].frame) / 30.0 << " s";
    }

    // Every tap task plays "pick.mp3" on its tap, except the pimple's.
    const std::map<int, bool> picks = {{0, true}, {2, true}, {4, false}, {6, true}, {7, true}, {8, true}};
    for (const auto& [button, picked] : picks) {
        std::size_t tapped = findEvent(all, "log target tapped: button " + std::to_string(button));
        ASSERT_LT(tapped, all.size());
        bool heard = false;
        for (std::size_t i = tapped; i < all.size() && all[i].frame == all[tapped].frame; ++i)
            heard = heard || matches(all[i], "effect pick.mp3");
        EXPECT_EQ(heard, picked) << "button " << button << ": expected " << (picked ? "" : "no ") << "pick.mp3";
    }

    // The panel's ready animations loop, all but ready_7.
    for (const TraceEvent& e : events("anim")) {
        const std::string name = e["name"].asString();
        if (e["node"].asString() != "GamePlaySceneSpa/spa/btns" || name.rfind("ready_", 0) != 0) continue;
        EXPECT_EQ(e["loop"].asBool(), name != "ready_7") << name;
    }
    // The praise after the clock, both strips, the gel, the cucumber and each of the five rubs.
    EXPECT_EQ(events("effect", 0, "file", "treatment_board.mp3").size(), 9u);

    auto* overlay = dynamic_cast<LevelUp*>(level().childByName("levelUp"));
    ASSERT_NE(overlay, nullptr) << "expected the overlay \"levelUp\" on the level";
    EXPECT_EQ(overlay->levelNumber(), 7);
    EXPECT_EQ(targets(), "") << "expected nothing left to do after the level end";
    EXPECT_EQ(level().homeButton()->scaleX(), 0.0f);
    EXPECT_EQ(level().nextButton()->scaleX(), 0.0f);
}

TEST_F(SpaTest, TapsBeforeTheEntryEndsOrOnButtonsNotLitOnlyFireTheBurst) {
    run(3.0);  // the panel is in; tasks open at 3.16 s
    std::size_t from = mark();
    tapNode("btns/btn_0");
    EXPECT_EQ(logsSince(from, "target tapped: "), 0u) << "expected button 0 to wait for the end of the entry";
    engine::ParticleSystem* burst = level().particle(Fx::TapBurst);
    ASSERT_NE(burst, nullptr);
    EXPECT_TRUE(burst->isActive()) << "expected the tap burst on a refused tap";

    ASSERT_TRUE(playTo("button 0"));
    std::vector<TraceEvent> lit = events("log", 0, "text", "target ready: button 0");
    ASSERT_EQ(lit.size(), 1u);
    EXPECT_EQ(lit[0].frame - entryFrame_, static_cast<std::uint64_t>(framesFor(3.16)))
        << "expected button 0 lit 3.16 s after the entry";
    for (int i = 1; i < Level::kButtons; ++i) tapNode("btns/btn_" + std::to_string(i));
    tapNode("btns/frame");
    tapNode("touchLoc");
    EXPECT_EQ(logsSince(from, "target tapped: "), 0u) << "expected only the lit button to answer";
    EXPECT_TRUE(node("btns/btn_1")->isVisible()) << "expected button 1 to keep its tool";
    tapNode("btns/btn_0");
    EXPECT_EQ(logsSince(from, "target tapped: "), 1u);
    tapNode("btns/btn_0");
    EXPECT_EQ(logsSince(from, "target tapped: "), 1u) << "expected a tap task to run once";
}

// While a tool is in the hand, nothing else takes a touch: a second finger is not a touch of this
// level, and the strip targets are not lit yet. A tool let go goes back onto its lit button.
TEST_F(SpaTest, ATapOnAStripButtonDuringARubChangesNothing) {
    ASSERT_TRUE(playTo("button 5"));
    rubOn("btns/btn_5", "btns/frame", 100);
    ASSERT_TRUE(level().toolHeld(5));
    std::size_t from = mark();
    for (const char* other : {"btns/btn_0", "btns/btn_1", "btns/btn_6", "btns/frame"}) {
        engine::Vec2 at = onScreen(node(other));
        engine::MainQueue::instance().post([at] { engine::EventDispatcher::instance().touchBegan(2, at); });
        step();
        engine::MainQueue::instance().post([at] { engine::EventDispatcher::instance().touchEnded(2, at); });
        step();
    }
    EXPECT_TRUE(level().toolHeld(5)) << "expected the wax still in the hand";
    EXPECT_EQ(logsSince(from, "target "), 0u);
    moveIn("btns/frame", 50);
    EXPECT_EQ(opacityOf("btns/frame/wax"), 150) << "expected the rub to go on under the same finger";
    lift();

    // Let go: the strip area and the other buttons still do nothing; the wax button takes it up again.
    run(0.4);
    from = mark();
    for (const char* other : {"btns/frame", "btns/btn_0", "btns/btn_1", "btns/btn_4", "btns/btn_6"}) tapNode(other);
    EXPECT_EQ(logsSince(from, "target "), 0u) << "expected no strip pull and no other task";
    EXPECT_EQ(targets(), "button 5");
    rubOn("btns/btn_5", "btns/frame", 96);
    lift();
    EXPECT_EQ(logsSince(from, "rub done: button 5"), 1u) << "expected the wax finished from where it stopped";
    EXPECT_TRUE(playTo("strip 0"));
    from = mark();
    tapNode("btns/btn_0");  // its strip pull is tested too, but the touch is not on "frame"
    tapNode("btns/btn_1");
    EXPECT_EQ(logsSince(from, "target tapped: "), 0u);
    tapNode("btns/frame/strip_0");
    tapNode("btns/frame/strip_0");  // strip 1 waits 1 s
    EXPECT_EQ(logsSince(from, "target tapped: "), 1u);
    EXPECT_TRUE(playTo("strip 1", 2));
}

TEST_F(SpaTest, RoomFiguresChangePlacesAsTheChainGoesOn) {
    struct Stage {
        const char* target;  // when it becomes the target …
        bool mainGirl, girl1, girl2;
    };
    const Stage stages[] = {
        {"button 0", false, true, true},
        {"button 4", true, false, true},  // the towel brings the girl back into the room
        {"button 7", true, true, false},  // the second strip swaps the guests
    };
    for (const Stage& s : stages) {
        ASSERT_TRUE(playTo(s.target)) << "expected to reach " << s.target;
        EXPECT_EQ(node("mainGirl")->isVisible(), s.mainGirl) << s.target;
        EXPECT_EQ(node("girl_1")->isVisible(), s.girl1) << s.target;
        EXPECT_EQ(node("girl_2")->isVisible(), s.girl2) << s.target;
    }
    ASSERT_TRUE(playTo("button 9"));
    rubAll(Rub::Polish);
    run(0.6);
    EXPECT_NE(level().childByName("levelUp"), nullptr);
    EXPECT_TRUE(node("girl_2")->isVisible()) << "expected every guest back at the end";
    EXPECT_TRUE(node("girl_1")->isVisible());
    EXPECT_TRUE(node("mainGirl")->isVisible());
}

TEST_F(SpaTest, NextWritesLevelOneAndStartsTheMakeUpLevel) {
    ASSERT_TRUE(playTo("button 3"));
    rubOn("btns/btn_3", "touchLoc", 40);
    lift();
    std::size_t from = mark();
    tap(onScreen(level().nextButton()));
    EXPECT_EQ(intWrites("cLevel", from), std::vector<int>{1});
    EXPECT_FALSE(events("music", from, "file", "bg.mp3").empty()) << "expected the next button to start bg.mp3 again";
    const std::string levelEight = "GamePlaySceneMakeUp";
    EXPECT_EQ(scenesSince(from), std::vector<std::string>{levelEight});
}

TEST_F(SpaTest, HomeRestartsTheMusicAndCutsTheChainShort) {
    ASSERT_TRUE(playTo("button 0"));
    tapNode("btns/btn_0");
    run(1.0);
    std::size_t from = mark();
    tap(onScreen(level().homeButton()));
    EXPECT_FALSE(events("music", from, "file", "bg.mp3").empty());
    EXPECT_EQ(scenesSince(from), std::vector<std::string>{"GamePlaySceneSelection"});
    run(8.0);
    EXPECT_EQ(logsSince(from, "target ready: "), 0u) << "expected the tweezers' chain cut short";
}

// A banner squashes the level layer: the buttons, the areas and the tool's way home are all in the
// layer's space, so taps and rubs still answer where the player sees the nodes.
TEST_F(SpaTest, ButtonsAndAreasAnswerWhereTheyShowUnderABannerSquash) {
    level().setScale(1.0f, 0.9f);
    ASSERT_TRUE(playTo("button 1"));
    std::size_t from = mark();
    rubAll(Rub::Mask);
    EXPECT_EQ(logsSince(from, "rub done: button 1"), 1u) << "expected the brush rubbed where the face shows";
    run(0.25);
    EXPECT_EQ(level().dumy()->position(), node("btns/btn_1")->position()) << "expected the brush back on its button";
    ASSERT_TRUE(playTo("strip 0"));
    ASSERT_TRUE(playTo("button 7"));
    ASSERT_TRUE(playTo("hand"));
    from = mark();
    rubAll(Rub::Hand);
    EXPECT_EQ(logsSince(from, "rub done: hand"), 1u) << "expected the hand taken from the hair where it shows";
}
