// The level skeleton: creation, the departures table as the stage shows it, the common touch head
// (gate, tap burst, home at any moment, hits where the buttons show under a banner squash), home and
// next, fly-to-target and the end of a level with the overlay. A small test level on its own scene
// file stands in for the game's levels.
#include <string>
#include <vector>

#include "engine/actions/Actions.hpp"
#include "engine/input/Menu.hpp"
#include "services/LevelScene.hpp"
#include "services/LevelUp.hpp"
#include "shell/LevelRegistry.hpp"
#include "shell/Navigation.hpp"
#include "tests/support/GameSceneFixture.hpp"

namespace {

using engine::Vec2;

// What the test level saw.
struct Record {
    // Counts calls of buildLevel(), also those that report failure.
    int built = 0;
    int destroyed = 0;
    bool chainDone = false;
    std::vector<Vec2> levelTouches;
    std::vector<int> arrivals;  // value * 100 + extra
};
// Kept outside the level because the destructor writes to it, and the tests read it after the
// level is gone. SkeletonTest::SetUp resets it; a test that starts several levels has to do so
// itself.
Record record;
// Makes the next buildLevel() report failure; also reset in SetUp.
bool failBuild = false;

// A standard level's row (level 2: next stores 1 and starts level 3) on the test scene file.
const LevelLayout& testRow() {
    // Built once as a copy of row 2 with the class name and scene file replaced. Being static, it
    // outlives the levels, so the reference passed to LevelScene stays valid.
    static const LevelLayout row = [] {
        LevelLayout r = levelLayout(2);
        r.className = "TestLevel";
        r.sceneFile = TESSALY_SOURCE_DIR "/tests/fixtures/skeleton/testLevel.csb";
        return r;
    }();
    return row;
}

// The smallest level that shows the common code at work: each hook notes its call in record and
// otherwise does as little as it can. Tests reach it through startTestLevel(), or through create()
// when the level must stay off the stage.
class TestLevel : public LevelScene {
public:
    TestLevel() : LevelScene(testRow()) {}
    ~TestLevel() override { ++record.destroyed; }
    static TestLevel* create() { return LevelScene::create<TestLevel>(); }
    static engine::Scene* createScene() { return createSceneWithLayer<TestLevel>("TestLevel"); }

    // Gives null both when there is no node of that name and when the node is not a sprite, so
    // callers check the result before use.
    engine::Sprite* sprite(const char* name) const { return dynamic_cast<engine::Sprite*>(findNode(name)); }

protected:
    bool buildLevel() override {
        ++record.built;
        return !failBuild;
    }
    // A long uninterrupted animation, as levels have.
    void startLevel() override {
        // chainDone turns true only if this sequence runs its full five seconds, so a test can
        // tell whether leaving the level stopped it.
        runAction(engine::sequence({engine::delay(5.0), engine::callFunc([] { record.chainDone = true; })}));
    }
    bool levelTouchBegan(const TouchPoint& at) override {
        // Keeps the layer-space point, the one that takes a banner squash into account.
        record.levelTouches.push_back(at.layer);
        return true;
    }
    // updateTexture() closes the touch gate and the level has to open it on arrival. Without
    // enableSceneTouch() here the gate would stay closed after a flight. Value 3 with extra 7 is
    // noted as 307, which stays readable while extra is below 100.
    void itemArrived(int value, const std::string&, engine::Sprite*, int extra) override {
        record.arrivals.push_back(value * 100 + extra);
        enableSceneTouch();
    }
};

// Any row of the table, with no level logic of its own.
class RowScene : public LevelScene {
public:
    explicit RowScene(int row) : LevelScene(row) {}
    // Does by hand what the create functions do: init() first, then autorelease() to hand over the
    // reference from new, then addChild() so that the scene holds the layer. It uses EXPECT and
    // not ASSERT because ASSERT returns without a value and cannot be used in a function that
    // returns one.
    static engine::Scene* createScene(int row) {
        engine::Scene* scene = engine::Scene::create(levelLayout(row).className);
        auto* layer = new RowScene(row);
        EXPECT_TRUE(layer->init());
        layer->autorelease();
        scene->addChild(layer);
        return scene;
    }
};

class SkeletonTest : public GameSceneTest {
protected:
    // The base fixture goes first, and the record is emptied after it, so each test starts from
    // zero counts.
    void SetUp() override {
        GameSceneTest::SetUp();
        record = {};
        failBuild = false;
    }
    // Puts the level on the stage and returns the running layer. The stage owns it, so the pointer
    // is of no use after the scene changes.
    TestLevel* startTestLevel() {
        start(TestLevel::createScene());
        return runningLayer<TestLevel>();
    }
    // Level 0 stands for the map; other numbers give the class name of that level's row.
    static std::string nextSceneOf(int level) {
        if (level == 0) return "GamePlaySceneSelection";
        return levelClassName(level);
    }
};

TEST_F(SkeletonTest, CreateYieldsNullAndDestroysTheSceneWhenItsBuildFails) {
    failBuild = true;
    EXPECT_EQ(TestLevel::create(), nullptr);
    EXPECT_EQ(record.built, 1) << "expected the level's build to run once after the common part";
    step();  // the action manager lets go of stopped actions' nodes in its next update
    EXPECT_EQ(record.destroyed, 1) << "expected the half-built scene destroyed, got " << record.destroyed;
    failBuild = false;
    // Held by a RefPtr, because this level is not added to a scene that would keep it alive.
    engine::RefPtr<TestLevel> built(TestLevel::create());
    EXPECT_NE(built.get(), nullptr);
    built->cleanup();  // never on stage: its interstitial's actions would keep it
}

// The table writes the layout out in full instead of reading it from levelLayout(), so a change to
// a row shows up here. Row 0 has no sound button and no voice, and row 4 has no capture button.
// From row 1 on the voice number is one less than the row: row 3 plays play_2.mp3.
TEST_F(SkeletonTest, EnteringTheStageLaysOutEachSceneAsTheDeparturesTableSays) {
    struct Row {
        int row;
        Vec2 home;
        bool capture;
        Vec2 capturePos;
        bool soundAtEntry;
        Vec2 sound;
        Vec2 next;
        NextLook look;
        int particles;
        const char* voice;
    };
    const NextLook shown = NextLook::Shown;
    const Row rows[] = {
        {0, {60, 140}, true, {60, 460}, false, {}, {900, 540}, NextLook::Hidden, 6, nullptr},
        {1, {60, 540}, true, {60, 460}, true, {150, 540}, {900, 540}, shown, 7, "play_0.mp3"},
        {2, {60, 540}, true, {60, 460}, true, {150, 540}, {900, 540}, shown, 7, "play_1.mp3"},
        {3, {60, 540}, true, {60, 460}, true, {150, 540}, {900, 540}, shown, 7, "play_2.mp3"},
        {4, {60, 540}, false, {}, true, {150, 540}, {900, 540}, shown, 3, "play_3.mp3"},
        {5, {60, 540}, true, {60, 460}, true, {150, 540}, {900, 540}, shown, 7, "play_4.mp3"},
        {6, {60, 540}, true, {60, 460}, true, {150, 540}, {900, 540}, shown, 7, "play_5.mp3"},
        {7, {60, 540}, true, {60, 460}, true, {60, 460}, {900, 60}, shown, 7, "play_6.mp3"},
        {8, {60, 540}, true, {900, 460}, true, {150, 540}, {900, 540}, shown, 2, "play_7.mp3"},
        {9, {60, 540}, true, {810, 540}, true, {150, 540}, {900, 540}, shown, 2, "play_8.mp3"},
        {10, {60, 540}, true, {60, 460}, true, {140, 540}, {900, 60}, NextLook::ScaledToZero, 7, "play_9.mp3"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("row " + std::to_string(r.row));
        // All rows share one test, so the stage is emptied before each of them.
        director().reset();
        // Taken before the scene starts, because the voice looked for below is played on entry.
        std::size_t from = mark();
        start(RowScene::createScene(r.row));
        auto* scene = runningLayer<RowScene>();
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->homeButton()->position(), r.home);
        // Stops here if the button's presence is not as the row says, so the checks inside the if
        // cannot meet a null pointer.
        ASSERT_EQ(scene->captureButton() != nullptr, r.capture);
        if (r.capture) {
            EXPECT_EQ(scene->captureButton()->position(), r.capturePos);
            EXPECT_FALSE(scene->captureButton()->isVisible()) << "expected the capture button hidden at entry";
            EXPECT_EQ(scene->captureButton()->boundingBox().size, engine::Size{}) << "expected it at scale 0";
        }
        engine::Node* sound = scene->findDescendant("soundItem");
        ASSERT_EQ(sound != nullptr, r.soundAtEntry);
        if (sound) {
            EXPECT_EQ(sound->position(), r.sound);
        }
        EXPECT_EQ(scene->nextButton()->position(), r.next);
        // Hidden and ScaledToZero both have scale 0. The next check tells them apart: a Hidden
        // button is also invisible, while the one on row 10 counts as visible but has no size.
        EXPECT_EQ(scene->nextButton()->scaleX() == 0, r.look != shown);
        EXPECT_EQ(scene->nextButton()->isVisible(), r.look != NextLook::Hidden);
        int particles = 0;
        // A row holds a null pointer for an effect it does not have, so this counts the effects
        // that exist.
        for (int fx = 0; fx < kFxCount; ++fx) particles += scene->particle(static_cast<Fx>(fx)) != nullptr;
        EXPECT_EQ(particles, r.particles);
        std::vector<std::string> voices;
        // Entering may play other sounds too, so only names that start with "play_" are kept;
        // rfind(text, 0) == 0 is a test for a prefix.
        for (const std::string& f : effectsSince(from))
            if (f.rfind("play_", 0) == 0) voices.push_back(f);
        EXPECT_EQ(voices, r.voice ? std::vector<std::string>{r.voice} : std::vector<std::string>{});
    }
}

// Calls goHome() and goNext() directly, so a wrong result lies in what they do and not in the hit
// test of the buttons.
TEST_F(SkeletonTest, HomeAndNextStoreAndLeadWhereEachRowSays) {
    struct Row {
        int row;
        int nextStores;
        int nextLevel;
        bool homeMusic, nextMusic;
    };
    // The number stored is separate from the level opened: next on row 4 stores 2 and opens level
    // 5, and next on row 9 stores 8 and opens level 10. Row 10 leads to level 10 again, and row 0
    // leads to the map.
    const Row rows[] = {
        {0, 0, 0, false, false}, {1, 1, 2, false, false},  {2, 1, 3, true, true},    {3, 1, 4, true, true},
        {4, 2, 5, false, false}, {5, 1, 6, true, true},    {6, 1, 7, true, true},    {7, 1, 8, true, true},
        {8, 8, 9, false, false}, {9, 8, 10, false, false}, {10, 1, 10, true, false},
    };
    for (const Row& r : rows) {
        for (bool next : {false, true}) {
            SCOPED_TRACE("row " + std::to_string(r.row) + (next ? " next" : " home"));
            director().reset();
            settings().setBool("soundState", true);  // music on, so a restart shows in the trace
            start(RowScene::createScene(r.row));
            // Set after the scene has started, so its entry sounds and music do not count as
            // effects of the button.
            std::size_t from = mark();
            auto* scene = runningLayer<RowScene>();
            next ? scene->goNext() : scene->goHome();
            EXPECT_EQ(effectsSince(from), std::vector<std::string>{"sounds/selection.mp3"});
            EXPECT_EQ(!events("music", from, "file", "bg.mp3").empty(), next ? r.nextMusic : r.homeMusic);
            // Going home writes nothing; the title scene itself resets the stored level when it is built.
            std::vector<int> writes;
            if (next)
                writes = {r.nextStores};
            else if (r.row == 0)
                writes = {0};
            // Checked before step(): for home on row 0 the 0 is already written here, which means
            // the title scene is built within goHome() and not in the next frame.
            EXPECT_EQ(intWrites("cLevel", from), writes);
            // Next goes by the row's nextLevel. Home leads from the map to the main menu and from
            // the levels to the map.
            std::string expected = next ? nextSceneOf(r.nextLevel) : r.row == 0 ? "MainMenu" : "GamePlaySceneSelection";
            step();
            // Guards front(), which must not be called on an empty vector.
            ASSERT_FALSE(scenesSince(from).empty());
            EXPECT_EQ(scenesSince(from).front(), expected);
        }
    }
}

// The capture button stays hidden at scale 0, the map's next is hidden and the party's at scale 0:
// a tap at their exact point (where a box of no size still "contains" it) leaves the scene alone.
TEST_F(SkeletonTest, AHiddenOrZeroSizeButtonIsNeverHitNotEvenAtItsExactPoint) {
    for (int row = 0; row <= 10; ++row) {
        const LevelLayout& layout = levelLayout(row);
        std::vector<Vec2> points;
        // Row 4 has no capture button, and its next is shown, so it adds no points and its inner
        // loop does not run.
        if (layout.hasCapture) points.push_back(layout.capture);
        if (layout.nextLook != NextLook::Shown) points.push_back(layout.next);
        for (Vec2 p : points) {
            SCOPED_TRACE("row " + std::to_string(row) + " at (" + std::to_string(p.x) + ", " + std::to_string(p.y) +
                         ")");
            director().reset();
            start(RowScene::createScene(row));
            std::size_t from = mark();
            tap(p);
            // A second of running time, so that a scene change or photo set off by the tap would
            // have shown up before the checks.
            run(1.0);
            // The checks cover photo, scene change and stored level, not silence as such: on row 7
            // the sound button shares the point (60, 460) with the hidden capture button and may
            // react.
            EXPECT_TRUE(events("capture", from).empty()) << "expected no photo";
            EXPECT_FALSE(played("sounds/camera.mp3", from));
            EXPECT_TRUE(scenesSince(from).empty()) << "expected no scene change, got " << scenesSince(from).front();
            EXPECT_TRUE(intWrites("cLevel", from).empty());
        }
    }
}

TEST_F(SkeletonTest, ATouchWhileTheGateIsClosedDoesNothingNotEvenTheTapBurst) {
    TestLevel* level = startTestLevel();
    run(0.5);
    // Closes the gate through the stored flag, which is the same state that isSceneTouchEnable()
    // reports in the tests below.
    settings().setBool("touchState", false);
    std::size_t from = mark();
    // Two taps that would change the scene with an open gate, and one on a free spot that would
    // reach the level's own logic.
    for (Vec2 at : {onScreen(level->homeButton()), onScreen(level->nextButton()), Vec2{480, 320}}) tap(at);
    run(1.0);
    EXPECT_EQ(runningScene(), "TestLevel");
    EXPECT_TRUE(effectsSince(from).empty()) << "expected no sound, got " << effectsSince(from).front();
    EXPECT_TRUE(intWrites("cLevel", from).empty());
    EXPECT_FALSE(level->particle(Fx::TapBurst)->isActive()) << "expected no tap burst behind a closed gate";
    EXPECT_FALSE(level->particle(Fx::StarTrail)->isActive()) << "expected no star trail behind a closed gate";
    EXPECT_TRUE(record.levelTouches.empty()) << "expected the level's logic not to run";
}

TEST_F(SkeletonTest, EveryAcceptedTouchFiresTheBurstAndTheTrailFollowsTheFingerInLayerSpace) {
    TestLevel* level = startTestLevel();
    // With the corner as anchor the layer shrinks towards the bottom. If it stands at the origin,
    // the screen point (200, 100) is (200, 100 / 0.8) = (200, 125) in the layer, so a point passed
    // on without conversion would fail the comparisons.
    level->setAnchor({0, 0});
    level->setScaleY(0.8f);  // as a banner squashes it
    touchDown({200, 100});
    Vec2 p = level->toNodeSpace({200, 100});
    EXPECT_EQ(level->particle(Fx::TapBurst)->position(), p);
    EXPECT_TRUE(level->particle(Fx::TapBurst)->emitter().isEmitting());
    EXPECT_EQ(level->particle(Fx::StarTrail)->position(), p);
    // The ASSERT protects the access to the first entry and shows that one touch reaches the level
    // once.
    ASSERT_EQ(record.levelTouches.size(), 1u);
    EXPECT_EQ(record.levelTouches[0], p) << "expected the level to get the layer point";
    touchMove({260, 140});
    EXPECT_EQ(level->particle(Fx::StarTrail)->position(), level->toNodeSpace({260, 140}));
    touchUp({260, 140});
    EXPECT_FALSE(level->particle(Fx::StarTrail)->emitter().isEmitting()) << "expected the trail to stop on release";
    // The trail must exist and be idle; a null pointer would fail here too.
    EXPECT_TRUE(level->particle(Fx::MoveTrail) && !level->particle(Fx::MoveTrail)->isActive())
        << "expected only the star trail to follow the finger in a level";
}

TEST_F(SkeletonTest, OnlyTheRowsFingerTrailFollowsTheFingerAndAFlightsTrailIsLeftAlone) {
    struct Row {
        int row;
        bool hasTrail;
        Fx trail;
    };
    // Shopping and the item-grid levels have no finger trail; their move trail travels with items.
    const Row rows[] = {{0, true, Fx::MoveTrail},  {1, true, Fx::StarTrail},  {4, false, Fx::MoveTrail},
                        {8, false, Fx::MoveTrail}, {9, false, Fx::MoveTrail}, {10, true, Fx::StarTrail}};
    for (const Row& r : rows) {
        SCOPED_TRACE("row " + std::to_string(r.row));
        director().reset();
        start(RowScene::createScene(r.row));
        auto* scene = runningLayer<RowScene>();
        ASSERT_NE(scene, nullptr);
        const Vec2 flightStart{100, 100};
        // Starts the trail away from the finger's path, so that either a move to the finger or a
        // stop on release can be seen below.
        if (!r.hasTrail) scene->fire(Fx::MoveTrail, flightStart);  // as an item flight starts it
        touchDown({500, 300});
        touchMove({520, 310});
        touchUp({520, 310});
        engine::ParticleSystem* trail = scene->particle(r.trail);
        ASSERT_NE(trail, nullptr);
        if (r.hasTrail) {
            // The last move was to (520, 310), so the trail must rest at that point, converted to
            // the layer's space.
            EXPECT_EQ(trail->position(), scene->toNodeSpace({520, 310})) << "expected the trail to follow the finger";
            EXPECT_FALSE(trail->emitter().isEmitting()) << "expected the trail stopped when the finger lifts";
        } else {
            EXPECT_EQ(trail->position(), flightStart) << "expected the flight's trail not dragged by the finger";
            EXPECT_TRUE(trail->emitter().isEmitting()) << "expected the flight's trail not cut short by the finger";
        }
    }
}

TEST_F(SkeletonTest, HomeWorksInTheMiddleOfALevelAnimation) {
    TestLevel* level = startTestLevel();
    // Stops short of the five seconds, so the sequence is still running when home is tapped.
    run(2.0);  // two seconds into the level's five-second animation
    ASSERT_FALSE(record.chainDone);
    std::size_t from = mark();
    tap(onScreen(level->homeButton()));
    EXPECT_TRUE(settleOn("GamePlaySceneSelection"));
    // 2 + 4 = 6 seconds is more than the five the sequence needs. Had it survived the change of
    // scene, chainDone would be true by now.
    run(4.0);
    EXPECT_FALSE(record.chainDone) << "expected the level's animation stopped when it left";
    EXPECT_TRUE(played("sounds/selection.mp3", from));
}

// The buttons are tapped twice under the squash: at the place they would have without it, where
// nothing may happen, and where they show, where they must react. A hit test that compares the
// screen point with the unconverted position fails both.
TEST_F(SkeletonTest, ButtonsReactWhereTheyShowWhileABannerSquashesTheLayer) {
    for (std::string button : {"home", "next", "capture"}) {
        SCOPED_TRACE(button);
        // SetUp runs once for the three buttons, so the stage and the record are reset by hand for
        // each.
        director().reset();
        record = {};
        TestLevel* level = startTestLevel();
        settings().setBool("scaleY", true);
        settings().setInt("adData", 128);  // a 128-pixel banner over a 640-pixel scene: scale 0.8
        // The scale is (640 - 128) / 640 = 0.8, and the top of the layer at 640 lands at 640 * 0.8
        // = 512. The band above that is left to the banner.
        level->setSceneScale(level);
        ASSERT_FLOAT_EQ(level->scaleY(), 0.8f);
        EXPECT_FLOAT_EQ(level->toWorldSpace({0, 640}).y, 512.0f) << "expected the black band to start below the banner";
        engine::Node* target = button == "home"   ? level->homeButton()
                               : button == "next" ? level->nextButton()
                                                  : level->captureButton();
        if (button == "capture") {  // shown, as the levels with photos show it
            target->setVisible(true);
            target->setScale(1);
        }
        // The position in the layer is also the place on screen the button would have at scale 1.
        // For home at y = 540 that is 108 above the place it shows at, 540 * 0.8 = 432.
        Vec2 unsquashed = target->position();
        Vec2 shown = onScreen(target);
        ASSERT_NE(shown, unsquashed);
        // Set before the first tap, so a scene change caused by the miss would also be seen by the
        // check on the first new scene.
        std::size_t from = mark();
        if (button != "capture") {  // the capture's unsquashed place shows the home button
            tap(unsquashed);
            run(0.6);
            EXPECT_EQ(runningScene(), "TestLevel") << "expected no hit where the button is not shown";
        }
        tap(shown);
        if (button == "capture") {
            EXPECT_TRUE(played("sounds/camera.mp3", from)) << "expected a tap at the capture's visual centre to hit it";
            // A photo does not change the scene, so the checks below do not apply to it.
            continue;
        }
        run(0.6);
        // The test level is a copy of row 2, whose next leads to level 3.
        std::string expected = button == "home" ? "GamePlaySceneSelection" : nextSceneOf(3);
        ASSERT_FALSE(scenesSince(from).empty()) << "expected a tap at the button's visual centre to hit it";
        EXPECT_EQ(scenesSince(from).front(), expected);
    }
}

TEST_F(SkeletonTest, ACaptureButtonTakenFromTheOverlayIsHitWhereItShowsUnderABannerSquash) {
    TestLevel* level = startTestLevel();
    level->setAnchor({0, 0});
    level->setScaleY(0.8f);
    LevelUp* overlay = LevelUp::createLevelUp(nullptr, level, 10);
    level->addChild(overlay, 20);
    overlay->showGameEnd();
    // Waits until just after the overlay's intro, so the button is no longer being moved in when
    // its place is read.
    run(LevelUp::kIntroSeconds + 0.1);
    overlay->getCaptureBtn()->setScale(1);  // as the party level does at the day's end
    // From here on the level's touch head tests a button that belongs to the overlay and not to
    // the layer itself, so its position cannot simply be taken as a layer point.
    level->setCaptureButton(overlay->getCaptureBtn());
    std::size_t from = mark();
    tap(onScreen(overlay->getCaptureBtn()));
    EXPECT_TRUE(played("sounds/camera.mp3", from)) << "expected the photo path from the overlay's capture button";
    // The photo closes the gate, so further touches are held back while it is being taken.
    EXPECT_FALSE(level->isSceneTouchEnable());
}

TEST_F(SkeletonTest, FlyToTargetKeepsTheGateClosedUntilTheLevelOpensIt) {
    TestLevel* level = startTestLevel();
    engine::Sprite* source = level->sprite("source");
    engine::Sprite* slot = level->sprite("slot");
    ASSERT_TRUE(source && slot);
    std::size_t from = mark();
    // The arguments come back on arrival: value 3 and extra 7 reach itemArrived(). The picture
    // named here ends up on the slot, and the item flies from source to slot.
    level->updateTexture(3, "next_btn.png", source, slot, 7);
    EXPECT_FALSE(level->isSceneTouchEnable()) << "expected the gate closed as the item takes off";
    // The take-off sound is there before any time has passed, so it is played within the call.
    EXPECT_EQ(effectsSince(from), std::vector<std::string>{"applyItem.mp3"});
    EXPECT_EQ(level->particle(Fx::MoveTrail)->position(), (Vec2{300, 200}));
    EXPECT_EQ(level->particle(Fx::ArrivalBurst)->position(), (Vec2{700, 300})) << "the slot's world position";
    // The flight takes longer than 0.6 and at most 0.8 seconds: nothing has arrived here, and the
    // item is there after the 0.2 seconds that follow.
    run(0.6);
    EXPECT_FALSE(level->isSceneTouchEnable()) << "expected the gate still closed during the flight";
    EXPECT_TRUE(record.arrivals.empty());
    run(0.2);
    ASSERT_EQ(record.arrivals, std::vector<int>{307}) << "expected the arrival with value 3 and extra 7";
    // Opened by itemArrived() of the test level, not by the flight.
    EXPECT_TRUE(level->isSceneTouchEnable());
    EXPECT_TRUE(slot->isVisible());
    EXPECT_EQ(slot->texture()->name().find("next_btn.png") != std::string::npos, true);
    std::vector<std::string> sounds = effectsSince(from);
    // The take-off sound, the voice and the praise. The ASSERT guards the indices below, and only
    // the start of the last two names is compared, so that their endings may vary.
    ASSERT_EQ(sounds.size(), 3u);
    EXPECT_EQ(sounds[1].rfind("nEx_", 0), 0u) << "expected a voice first, got " << sounds[1];
    EXPECT_EQ(sounds[2].rfind("sounds/success_", 0), 0u) << "expected the praise second, got " << sounds[2];
    EXPECT_TRUE(level->particle(Fx::ArrivalBurst)->emitter().isEmitting());
    // The item had landed before this call, so 1.1 seconds more is past the one second the burst
    // lasts.
    run(1.1);
    EXPECT_FALSE(level->particle(Fx::ArrivalBurst)->emitter().isEmitting()) << "expected the burst stopped 1 s on";
}

TEST_F(SkeletonTest, TheEndOfALevelHidesItsButtonsAndShowsTheOverlay) {
    TestLevel* level = startTestLevel();
    // Closed beforehand, so that the open gate found below must be the work of endWithOverlay().
    settings().setBool("touchState", false);
    std::size_t from = mark();
    LevelUp* overlay = level->endWithOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->parent(), level);
    EXPECT_EQ(overlay->localZ(), 20);
    // The test row keeps the number of row 2, which it was copied from.
    EXPECT_EQ(overlay->levelNumber(), 2) << "the row's overlay number";
    EXPECT_TRUE(level->isSceneTouchEnable()) << "expected the gate open under the overlay";
    EXPECT_FALSE(level->homeButton()->isVisible());
    EXPECT_FALSE(level->nextButton()->isVisible());
    EXPECT_EQ(level->homeButton()->scaleX(), 0.0f);
    EXPECT_EQ(level->nextButton()->scaleX(), 0.0f);
    EXPECT_FALSE(level->soundMenu()->isVisible());
    ASSERT_EQ(effectsSince(from).size(), 1u);
    EXPECT_EQ(effectsSince(from)[0].rfind("sounds/success_", 0), 0u);
    // The panel's animation and the burst are looked at after two frames, not straight after the
    // call.
    step(2);
    EXPECT_EQ(overlay->panelTimeline()->currentAnimation(), "inComingSE");
    EXPECT_TRUE(level->particle(Fx::ArrivalBurst)->emitter().isEmitting());
}

// The overlay's number is what its home, replay and next store, and what tells the host's autoplay
// that a level ends with the overlay; the last level's is the day's end.
TEST_F(SkeletonTest, EachLevelWithTheOverlayHandsItItsNumberAndTheLastLevelTheDaysEnd) {
    // Rows 1, 4 and 7 stand for the ordinary end of a level. Row 10 is the one with a different
    // celebration, "inComingGE", so a choice based on anything but the overlay's number would show
    // here.
    struct Row {
        int row;
        int number;
        const char* celebration;
    };
    for (Row r :
         {Row{1, 1, "inComingSE"}, Row{4, 4, "inComingSE"}, Row{7, 7, "inComingSE"}, Row{10, 10, "inComingGE"}}) {
        SCOPED_TRACE("row " + std::to_string(r.row));
        director().reset();
        start(RowScene::createScene(r.row));
        // Ends the level directly, without playing it; RowScene has no logic that could get there
        // by itself.
        LevelUp* overlay = runningLayer<RowScene>()->endWithOverlay();
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(overlay->levelNumber(), r.number);
        step(2);
        EXPECT_EQ(overlay->panelTimeline()->currentAnimation(), r.celebration);
    }
}

}  // namespace
