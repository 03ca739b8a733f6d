// The end-of-level overlay and the progression: what each way out of a level stores under "cLevel"
// and where it leads (one table), the celebration's timing, taps ignored until it has played, the
// sound of every accepted touch, the day's end keeping next out of reach, and the overlay's
// buttons hit where they show while a banner squashes the level.
#include <functional>
#include <string>
#include <vector>

#include "services/LevelScene.hpp"
#include "services/LevelUp.hpp"
#include "shell/GamePlaySceneSelection.hpp"
#include "shell/LevelRegistry.hpp"
#include "shell/Navigation.hpp"
#include "tests/support/GameSceneFixture.hpp"

namespace {

using engine::Vec2;

// A level under the overlay: a layer that records the touches that reach it.
class LevelBelow : public engine::Layer {
public:
    // Builds the scene and hands the layer back through out, so that the test can read its touch
    // count later.
    static engine::Scene* createScene(LevelBelow** out) {
        engine::Scene* scene = engine::Scene::create("LevelBelow");
        auto* layer = engine::make<LevelBelow>();
        engine::TouchListener* l = engine::TouchListener::create();
        // The listener swallows what it gets, so a touch counted here has passed the overlay first
        // and stops at this layer.
        l->swallowTouches = true;
        l->onBegan = [layer](const engine::Touch&) {
            ++layer->touches;
            return true;
        };
        engine::EventDispatcher::instance().addTouchListener(l, layer);
        scene->addChild(layer);
        *out = layer;
        return scene;
    }
    int touches = 0;
};

// Any row of the departures table, with no level logic of its own.
class RowScene : public LevelScene {
public:
    explicit RowScene(int row) : LevelScene(row) {}
};

// Follows the engine's two steps, construct then init, and autorelease leaves the layer to the
// scene that takes it as a child. EXPECT is used because a Google Test ASSERT can't stand in a
// function that returns a value.
engine::Scene* rowScene(int row) {
    engine::Scene* scene = engine::Scene::create(levelLayout(row).className);
    auto* layer = new RowScene(row);
    EXPECT_TRUE(layer->init());
    layer->autorelease();
    scene->addChild(layer);
    return scene;
}

// A scene carries its level's class name. Returning a std::string makes the comparisons go by text
// and not by pointer.
std::string sceneOfLevel(int level) { return levelClassName(level); }

class LevelUpTest : public GameSceneTest {
public:
    // The overlay of `level` over a level, its celebration started and played out when `settle`.
    LevelUp* showOverlay(int level, bool gameEnd = false, bool settle = true) {
        // start() fills below_, so it has to come before the overlay is created on that layer.
        // Each call puts a new scene on stage, so use only the overlay from the latest call.
        // Without settle just one frame has passed, and the overlay still ignores taps.
        start(LevelBelow::createScene(&below_));
        LevelUp* overlay = LevelUp::createLevelUp(nullptr, below_, level);
        below_->addChild(overlay, 20);
        gameEnd ? overlay->showGameEnd() : overlay->showLevelEnd();
        step();
        if (settle) run(LevelUp::kIntroSeconds + 0.1);
        return overlay;
    }
    // Performs the action and says what it stored last and which scene came last.
    std::pair<int, std::string> outcome(const std::function<void()>& action) {
        // The last entries count because an action may start scenes of its own before the tap
        // under test. When nothing was stored the number is -1, which can't be mistaken for the 0
        // that level 10 stores.
        std::size_t from = mark();
        action();
        step(2);
        std::vector<int> writes = intWrites("cLevel", from);
        std::vector<std::string> scenes = scenesSince(from);
        return {writes.empty() ? -1 : writes.back(), scenes.empty() ? "" : scenes.back()};
    }

protected:
    LevelBelow* below_ = nullptr;
};

TEST_F(LevelUpTest, EveryWayOutOfALevelStoresAndLeadsAsTheProgressionTableSays) {
    struct Row {
        std::string event;
        std::function<void(LevelUpTest&)> act;
        int stored;
        std::string scene;
    };
    // This and the makers below return closures that run only after the whole table is built, so
    // they capture their numbers by value. The test object comes in as an argument when the row is
    // played.
    auto hut = [](int i) {
        return [i](LevelUpTest& t) {
            t.start(createMapScene());
            t.run(3.7);  // the huts are ready 3.66 s after the entry
            auto* map = t.runningLayer<GamePlaySceneSelection>();
            t.tap(t.onScreen(map->hut(i)));
        };
    };
    auto levelNext = [](int level) {
        return [level](LevelUpTest& t) {
            t.start(rowScene(level));
            t.tap(t.onScreen(t.runningLayer<RowScene>()->nextButton()));
        };
    };
    // Level 10 gets the day's end form of the overlay, the others the normal one. A button name
    // other than "home" or "replay" means next.
    auto overlayButton = [](int level, const char* button) {
        return [level, button](LevelUpTest& t) {
            LevelUp* o = t.showOverlay(level, level == 10);
            engine::Node* b = std::string(button) == "home"     ? o->homeButton()
                              : std::string(button) == "replay" ? o->replayButton()
                                                                : o->nextButton();
            t.tap(t.onScreen(b));
        };
    };
    auto runNumber = [](unsigned m) { return [m](LevelUpTest& t) { t.showOverlay(10, true)->runSceneNumber(m); }; };
    std::vector<Row> rows;
    // Hut i stores its own index and opens level i + 1, so hut 0 stores 0 and leads to level 1.
    for (int i : {0, 3, 6, 9}) rows.push_back({"map: hut " + std::to_string(i), hut(i), i, sceneOfLevel(i + 1)});
    // A level's own next button does not store the number of the level it opens: level 2 stores 1,
    // level 4 stores 2 and level 8 stores 8. The overlay's next, further down, stores that of the
    // level it opens.
    rows.push_back({"level 2: next", levelNext(2), 1, sceneOfLevel(3)});
    rows.push_back({"level 4: next", levelNext(4), 2, sceneOfLevel(5)});
    rows.push_back({"level 8: next", levelNext(8), 8, sceneOfLevel(9)});
    auto stores = [](int level) { return level == 10 ? 0 : level; };  // level 10 stores the first hut
    for (int n = 1; n <= 10; ++n)
        rows.push_back({"overlay home, level " + std::to_string(n), overlayButton(n, "home"), stores(n),
                        "GamePlaySceneSelection"});
    for (int n : {1, 4, 9, 10})
        rows.push_back(
            {"overlay replay, level " + std::to_string(n), overlayButton(n, "replay"), stores(n), sceneOfLevel(n)});
    // Level 9 is the edge case: next opens level 10 and therefore stores 0. Level 10 itself has no
    // row here, because the day's end hides the button.
    for (int n : {1, 6, 8, 9})
        rows.push_back(
            {"overlay next, level " + std::to_string(n), overlayButton(n, "next"), stores(n + 1), sceneOfLevel(n + 1)});
    for (int m = 1; m <= 10; ++m)
        rows.push_back(
            {"runSceneNumber " + std::to_string(m), runNumber(static_cast<unsigned>(m)), stores(m), sceneOfLevel(m)});
    // There is no level after the last: the day is over, back to the map.
    rows.push_back({"runSceneNumber 11", runNumber(11), 0, "GamePlaySceneSelection"});

    for (const Row& r : rows) {
        SCOPED_TRACE(r.event);
        // Starts every row from a fresh director, so no scene or action of the row before can add
        // to this one's outcome.
        director().reset();
        auto [stored, scene] = outcome([&] { r.act(*this); });
        EXPECT_EQ(stored, r.stored) << "expected \"cLevel\" = " << r.stored << ", got " << stored;
        EXPECT_EQ(scene, r.scene);
    }
}

// Level 5 ends with the gramophone's "music-bg.mp3": each of its overlay's three ways out starts the
// day's music again (replay too, or the replayed level would play on with the gramophone's).
TEST_F(LevelUpTest, TheMusicStartsAgainOnlyWhereTheOverlayLeavesLevelFiveOrStartsLevelSix) {
    // With the sound off no track would start at all, and the rows that expect music would fail.
    settings().setBool("soundState", true);
    struct Row {
        int level;
        const char* button;
        bool music;
    };
    // Music is expected where level 5 is left, whichever button is used, and where level 6 starts,
    // by its own replay. Level 6 next and level 4 replay show that neither a next nor a replay is
    // enough by itself.
    for (Row r : {Row{5, "home", true}, Row{4, "home", false}, Row{5, "next", true}, Row{5, "replay", true},
                  Row{4, "replay", false}, Row{6, "replay", true}, Row{6, "next", false}, Row{7, "replay", false}}) {
        SCOPED_TRACE(std::to_string(r.level) + " " + r.button);
        director().reset();
        LevelUp* o = showOverlay(r.level);
        std::string b = r.button;
        // Marked after the overlay is up, so music started before the tap doesn't count.
        std::size_t from = mark();
        tap(onScreen(b == "home" ? o->homeButton() : b == "next" ? o->nextButton() : o->replayButton()));
        EXPECT_EQ(!events("music", from, "file", "bg.mp3").empty(), r.music);
    }
}

TEST_F(LevelUpTest, TheCelebrationPlaysInOrderAndTapsAreIgnoredUntilItHasPlayed) {
    // Read before the overlay appears, because showOverlay already steps a frame. until() runs to
    // a time counted from here, so the time the taps take doesn't add up: until(0.5) after
    // until(0.2) runs about 0.3 s.
    double shownAt = now();
    LevelUp* o = showOverlay(3, false, false);
    auto until = [&](double t) { run(shownAt + t - now()); };
    std::size_t from = mark();
    EXPECT_EQ(o->panelTimeline()->currentAnimation(), "inComingSE");
    engine::Node* star = o->panel()->childByPath("star_11/s");
    engine::Node* heart = o->panel()->childByPath("heart_3/h");
    // Both nodes are dereferenced below, so a renamed child ends the test here and doesn't crash
    // it.
    ASSERT_TRUE(star && heart);
    until(0.2);
    EXPECT_FALSE(played("congratulation.mp3", from));
    EXPECT_EQ(star->scaleX(), 0.0f) << "expected the stars unseen before 0.3 s";
    until(0.5);
    EXPECT_TRUE(played("congratulation.mp3", from)) << "expected the congratulation 0.3 s in";
    EXPECT_GT(star->scaleX(), 0.0f) << "expected the stars to pop from 0.3 s";
    EXPECT_EQ(heart->opacity(), 0) << "expected the hearts unseen before 0.66 s";
    until(1.0);
    EXPECT_GT(heart->opacity(), 0) << "expected the hearts falling from 0.66 s";
    tap(onScreen(o->homeButton()));
    // The checks at 2.2 s and 2.4 s stand on either side of the 2.3 s at which the overlay wakes
    // up.
    until(2.2);
    tap(onScreen(o->nextButton()));
    EXPECT_FALSE(played("sounds/selection.mp3", from)) << "expected taps ignored during the celebration";
    EXPECT_FALSE(o->isActive());
    EXPECT_EQ(runningScene(), "LevelBelow");
    until(2.4);
    EXPECT_TRUE(o->isActive()) << "expected the overlay to react 2.3 s in";
    tap(onScreen(o->homeButton()));
    EXPECT_TRUE(settleOn("GamePlaySceneSelection"));
}

TEST_F(LevelUpTest, ATouchAnywhereOnTheActiveOverlayPlaysTheSelectionSoundAndReachesTheLevel) {
    showOverlay(2);
    std::size_t from = mark();
    // A point off the buttons, so the sound comes from the touch alone. The second run below gives
    // an unwanted scene change time to show.
    tap({900, 600});
    EXPECT_EQ(effectsSince(from), std::vector<std::string>{"sounds/selection.mp3"});
    EXPECT_EQ(below_->touches, 1) << "expected the level below to hear the touch too";
    run(1.0);
    EXPECT_EQ(runningScene(), "LevelBelow");
}

TEST_F(LevelUpTest, TheOverlaysButtonsWaitWhileTheScenesTouchGateIsClosed) {
    LevelUp* o = showOverlay(2);
    o->disableSceneTouch();  // as the photo path closes it
    std::size_t from = mark();
    for (engine::Node* button : {o->homeButton(), o->replayButton(), o->nextButton()}) tap(onScreen(button));
    run(1.0);
    EXPECT_TRUE(effectsSince(from).empty()) << "expected no selection sound while the gate is closed";
    // front() on an empty list would be undefined, but Google Test evaluates the message only when
    // the check fails, and then there is an entry.
    EXPECT_TRUE(scenesSince(from).empty()) << "expected no scene change, got " << scenesSince(from).front();

    o->enableSceneTouch();
    // Uses the same overlay as above, which shows that the ignored taps left it able to react.
    EXPECT_EQ(outcome([&] { tap(onScreen(o->replayButton())); }).second, sceneOfLevel(2))
        << "expected the buttons back once the gate opens";
}

TEST_F(LevelUpTest, TheDaysEndKeepsNextOutOfReachAndLeavesTheCaptureButtonToTheParty) {
    LevelUp* o = showOverlay(10, true);
    EXPECT_EQ(o->panelTimeline()->currentAnimation(), "inComingGE");
    // The button is used right below, so the test stops here when it is null.
    ASSERT_NE(o->getCaptureBtn(), nullptr);
    EXPECT_EQ(o->getCaptureBtn()->name(), "capture");
    EXPECT_FALSE(o->nextButton()->isVisible());
    std::size_t from = mark();
    o->getCaptureBtn()->setScale(1);  // as the party level shows it
    tap(onScreen(o->getCaptureBtn()));
    tap({610, 220});
    run(1.0);
    EXPECT_TRUE(scenesSince(from).empty())
        << "expected no level started from the day's end, got " << scenesSince(from).front();
}

TEST_F(LevelUpTest, TheOverlaysButtonsAreHitWhereTheyShowWhileABannerSquashesTheLevel) {
    // Shown without settling, so the squash comes while the celebration is still playing and has
    // to hold until the buttons react.
    LevelUp* o = showOverlay(4, false, false);
    // The anchor in the corner makes the layer shrink towards y = 0. The overlay is its child and
    // would shrink with it: a button at y 200 would show at 160. Its shown point must therefore
    // still equal its own position.
    below_->setAnchor({0, 0});
    below_->setScaleY(0.8f);
    run(LevelUp::kIntroSeconds + 0.1);
    engine::Vec2 shown = onScreen(o->homeButton());
    EXPECT_EQ(shown, o->homeButton()->position()) << "expected the overlay not squashed with the level";
    tap(shown);
    EXPECT_TRUE(settleOn("GamePlaySceneSelection"));
    EXPECT_EQ(intWrites("cLevel").back(), 4);
}

}  // namespace
