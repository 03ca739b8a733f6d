// The level map: where the pointer stands after each way onto the map, the timing of its entry
// (five clicks, huts ready at 3.66 s, home at once), and huts hit where they show.
#include <functional>
#include <string>
#include <vector>

#include "services/LevelUp.hpp"
#include "shell/GamePlaySceneSelection.hpp"
#include "shell/LevelRegistry.hpp"
#include "shell/Navigation.hpp"
#include "tests/support/GameSceneFixture.hpp"

namespace {

using engine::Vec2;

// Its helpers are public because the lambdas in the table call mapAt() through a SelectionTest
// reference, which protected access would not allow.
class SelectionTest : public GameSceneTest {
public:
    // The map, on stage and played up to `seconds` after its entry.
    GamePlaySceneSelection* mapAt(double seconds) {
        // Goes straight to the map, with no title before it, so a stored cLevel is still there
        // when the map reads it.
        start(createMapScene());
        run(seconds);
        return runningLayer<GamePlaySceneSelection>();
    }
    // Waits for the map to come back and its huts to be ready.
    GamePlaySceneSelection* backOnTheMap() {
        // Up to 6 s for the map to return, then the map's own two entry delays and 0.1 s more, so
        // the pointer has left its entry animation when the caller looks.
        EXPECT_TRUE(settleOn("GamePlaySceneSelection", 6.0)) << "expected to be back on the map";
        run(GamePlaySceneSelection::kHutsInAfter + GamePlaySceneSelection::kHutsReadyAfterIn + 0.1);
        return runningLayer<GamePlaySceneSelection>();
    }
};

TEST_F(SelectionTest, ThePointerStandsOnTheHutOfTheStoredLevelAfterEveryWayOntoTheMap) {
    struct Row {
        std::string entry;
        std::function<void(SelectionTest&)> before;  // ends on the way onto the map
        std::string pointer;
    };
    // Stored before each way in (but a fresh install), so a way that stores nothing shows.
    const int storedBefore = 7;
    // Builds the end of a level from an empty layer and the overlay alone, waits for the overlay's
    // intro and taps home. The level is captured by value because the lambda runs long after this
    // call has returned.
    auto overlayHome = [](int level) {
        return [level](SelectionTest& t) {
            engine::Scene* scene = engine::Scene::create("Level");
            engine::Layer* layer = engine::Layer::create();
            scene->addChild(layer);
            t.start(scene);
            LevelUp* o = LevelUp::createLevelUp(nullptr, layer, level);
            layer->addChild(o, 20);
            o->showLevelEnd();
            t.run(LevelUp::kIntroSeconds + 0.1);
            t.tap(t.onScreen(o->homeButton()));
        };
    };
    auto stored = [](int value) {
        return [value](SelectionTest& t) {
            t.settings().setInt("cLevel", value);
            t.start(createMapScene());
        };
    };
    // The pointer's name counts from 1 and the stored hut from 0: hut 6 gives "point7". Home after
    // level 4 points at hut 4, which is level 5, so the row expects "point5". After level 10 there
    // is no next hut and the pointer returns to the first.
    const std::vector<Row> rows = {
        {"fresh install", [](SelectionTest& t) { t.start(createMapScene()); }, "point1"},
        {"from the title, which starts the day again",
         [](SelectionTest& t) {
             // The title is started first because entering it stores cLevel 0, which replaces the
             // 7 stored before the row.
             t.start(createTitleScene());
             t.director().replaceScene(createMapScene(), 0);
         },
         "point1"},
        {"hut 6 tapped, then home from its level",
         [](SelectionTest& t) {
             GamePlaySceneSelection* map = t.mapAt(3.7);
             t.tap(t.onScreen(map->hut(6)));
             t.run(1.0);
             if (auto* level = t.runningLayer<LevelScene>()) level->goHome();  // else the stand-in returns by itself
         },
         "point7"},
        {"overlay home after level 1", overlayHome(1), "point2"},
        {"overlay home after level 4", overlayHome(4), "point5"},
        {"overlay home after level 9", overlayHome(9), "point10"},
        {"overlay home after level 10", overlayHome(10), "point1"},
        {"the day's end asked for a level after the last",
         [](SelectionTest& t) {
             engine::Scene* scene = engine::Scene::create("Level");
             engine::Layer* layer = engine::Layer::create();
             scene->addChild(layer);
             t.start(scene);
             LevelUp* o = LevelUp::createLevelUp(nullptr, layer, 10);
             layer->addChild(o, 20);
             // Level 11 is one past the last, and the row expects the map with its pointer on the
             // first hut.
             o->runSceneNumber(11);
         },
         "point1"},
        {"a stored level that is no hut", stored(42), "point1"},
        {"a negative stored level", stored(-3), "point1"},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.entry);
        // Each row starts from a reset director and a settings file of its own, so nothing written
        // by one row can reach the next.
        director().reset();
        settings().reset();  // a fresh install: an empty store in a new file
        settings().open((dataFolder() / ("settings-" + std::to_string(i) + ".json")).string());
        // A stored 7 would show as "point8", which no row expects, so a way onto the map that
        // stores nothing cannot pass by chance. The first row stays without a value, as on a fresh
        // install.
        if (i > 0) settings().setInt("cLevel", storedBefore);
        r.before(*this);
        GamePlaySceneSelection* map = backOnTheMap();
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->sceneTimelineA()->currentAnimation(), r.pointer);
        EXPECT_TRUE(map->sceneTimelineA()->isLooping());
    }
}

TEST_F(SelectionTest, TheEntryClicksFiveTimesThenReadiesTheHutsThePointerTheWaterAndTheSoundButton) {
    // Taken before the map starts, because the trace holds absolute times and the clicks are
    // compared as seconds since the entry.
    double entered = now();
    GamePlaySceneSelection* map = mapAt(GamePlaySceneSelection::kHutsInAfter + 0.1);
    EXPECT_EQ(map->sceneTimelineA()->currentAnimation(), "inComing");
    // The checks before and after the next 0.2 s enclose the moment the huts become ready.
    run(1.5);
    EXPECT_FALSE(map->hutsReady());
    EXPECT_EQ(map->findDescendant("soundItem"), nullptr) << "expected no sound button before the huts are ready";
    run(0.2);
    EXPECT_TRUE(map->hutsReady()) << "expected the huts ready 3.66 s after the entry";
    std::vector<double> clicks;
    for (const engine::TraceEvent& e : events("effect", 0, "file", "pick.mp3"))
        clicks.push_back(engine::microsToSeconds(e.time) - entered);
    // Must hold before the loop, which reads five clicks by index.
    ASSERT_EQ(clicks.size(), 5u);
    const double expected[] = {2.0, 2.33, 2.66, 2.99, 3.32};
    // The clicks are 0.33 s apart, and the tolerance is just over one frame at 30 fps (0.0333 s),
    // since a sound can only start on a frame.
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(clicks[i], expected[i], 0.034) << "click " << i;
    engine::Node* sound = map->findDescendant("soundItem");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->position(), (Vec2{60, 60}));
    EXPECT_TRUE(events("effect", 0, "file", "play_0.mp3").empty()) << "the map plays no intro voice";
}

TEST_F(SelectionTest, HutsWaitForTheirEntryButHomeWorksAtOnce) {
    GamePlaySceneSelection* map = mapAt(3.0);
    std::size_t from = mark();
    tap(onScreen(map->hut(2)));
    // This reaches 3.6 s, still before the huts are ready. The empty list of cLevel writes shows
    // that the early tap had no effect on the stored level either.
    run(0.6);
    EXPECT_EQ(runningScene(), "GamePlaySceneSelection") << "expected a hut tapped before 3.66 s to do nothing";
    EXPECT_TRUE(intWrites("cLevel", from).empty());
    tap(onScreen(map->homeButton()));
    EXPECT_TRUE(settleOn("MainMenu"));
    EXPECT_TRUE(played("sounds/selection.mp3", from));
}

TEST_F(SelectionTest, EachHutIsHitWhereItShowsAndStartsItsLevel) {
    for (int i = 0; i < GamePlaySceneSelection::kHuts; ++i) {
        SCOPED_TRACE("hut " + std::to_string(i));
        director().reset();
        GamePlaySceneSelection* map = mapAt(3.7);
        // With the anchor at the bottom left, the squash pulls everything down: a point at height
        // 400 shows at 340. A hit test that ignored the scale would look for the hut in the wrong
        // place.
        map->setAnchor({0, 0});
        map->setScaleY(0.85f);  // as a banner squashes it
        std::size_t from = mark();
        tap(onScreen(map->hut(i)));
        EXPECT_EQ(map->selected(), i);
        EXPECT_EQ(intWrites("cLevel", from), std::vector<int>{i});
        // The choice and the stored level are checked right after the tap, while the new scene
        // needs a frame to enter.
        step();
        std::vector<std::string> scenes = scenesSince(from);
        ASSERT_FALSE(scenes.empty());
        // Hut i starts level i + 1, so hut 0 leads to level 1.
        EXPECT_EQ(scenes.front(), levelClassName(i + 1));
    }
}

}  // namespace
