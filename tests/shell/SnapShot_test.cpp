// The photo path and the snapshot scene: what taking a photo hides and shows, a successful capture
// ("snap" with the new picture, the snapshot scene 3.5 s later), a failed one (the scene comes back),
// the photo stretched over the design area whatever its pixel size, a second capture shown as the
// new picture, the two buttons, and a real capture through an off-screen GL context.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/Menu.hpp"
#include "engine/render/GlContext.hpp"
#include "engine/render/GlRenderer.hpp"
#include "engine/render/Image.hpp"
#include "services/LevelScene.hpp"
#include "shell/GamePlaySceneSnapShot.hpp"
#include "shell/LevelRegistry.hpp"
#include "shell/Navigation.hpp"
#include "tests/support/GameSceneFixture.hpp"

namespace {

using engine::Vec2;

// A level of the standard layout (level 1's row), with its capture button shown as levels 8 to 10 do.
class PhotoLevel : public LevelScene {
public:
    PhotoLevel() : LevelScene(1) {}
    static engine::Scene* createScene() { return createSceneWithLayer<PhotoLevel>("PhotoLevel"); }
    static PhotoLevel* create() { return LevelScene::create<PhotoLevel>(); }
    // Sets the scale as well as the visibility, so the button has its full size when a test taps
    // it.
    void showCapture() {
        captureButton()->setVisible(true);
        captureButton()->setScale(1);
    }
};

class SnapShotTest : public GameSceneTest {
protected:
    // Shows the capture button before a test begins, so the state that a failed photo must restore
    // includes a visible button.
    PhotoLevel* startLevel() {
        start(PhotoLevel::createScene());
        auto* level = runningLayer<PhotoLevel>();
        level->showCapture();
        return level;
    }
    // A one-colour picture of that pixel size, written where the capture writes.
    std::string writePhoto(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        engine::Image image;
        image.width = width;
        image.height = height;
        // Four bytes for each pixel. The sizes are converted before they are multiplied, so the
        // product is computed in size_t and not in int.
        image.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
        for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
            image.rgba[i] = r;
            image.rgba[i + 1] = g;
            image.rgba[i + 2] = b;
            image.rgba[i + 3] = 255;
        }
        // The path is the same on each call, so a second photo replaces the first on disk.
        // ASecondCaptureIsShownAsTheNewPictureNotTheOldOne depends on this.
        std::string path = engine::FileUtils::instance().writablePath() + LevelScene::kPhotoFile;
        EXPECT_TRUE(engine::writePngFile(path, image));
        return path;
    }
    // Reads the first byte of the first pixel, its red value. That is enough here because the
    // pictures have one colour.
    static std::uint8_t redOf(const engine::Sprite* sprite) { return sprite->texture()->pixels()[0]; }
    // The box covers the design area exactly (to a float's rounding).
    static void expectDesignArea(const engine::Rect& box) {
        EXPECT_NEAR(box.minX(), 0, 1e-3);
        EXPECT_NEAR(box.minY(), 0, 1e-3);
        EXPECT_NEAR(box.size.width, 960, 1e-3) << "expected the photo as wide as the design area";
        EXPECT_NEAR(box.size.height, 640, 1e-3) << "expected the photo as high as the design area";
    }
};

TEST_F(SnapShotTest, TakingAPhotoHidesTheButtonsClosesTheGateAndUndoesTheBannerSquash) {
    PhotoLevel* level = startLevel();
    level->setAnchor({0, 0});
    // Stands for a level squashed by a banner. The photo must be taken at full height, so the
    // scale is expected back at 1.
    level->setScaleY(0.8f);
    std::size_t from = mark();
    tap(onScreen(level->captureButton()));
    // The list must match exactly, so the order of the two sounds counts and a third one would
    // fail.
    EXPECT_EQ(effectsSince(from), (std::vector<std::string>{"sounds/camera.mp3", "sounds/completion.mp3"}));
    EXPECT_FALSE(level->isSceneTouchEnable());
    for (engine::Node* b : std::vector<engine::Node*>{level->homeButton(), level->nextButton(), level->captureButton()})
        EXPECT_FALSE(b->isVisible()) << b->name() << " expected hidden in the photo";
    EXPECT_FALSE(level->soundMenu()->isVisible());
    EXPECT_EQ(level->scaleY(), 1.0f) << "expected the squash undone for the photo";
}

TEST_F(SnapShotTest, AFailedCaptureBringsTheSceneBackAsItWasBeforeThePhoto) {
    PhotoLevel* level = startLevel();  // no renderer here, so the capture fails
    level->setAnchor({0, 0});
    level->setScaleY(0.8f);
    std::size_t from = mark();
    level->takePhoto();
    step();
    auto captures = events("capture", from);
    ASSERT_EQ(captures.size(), 1u);
    // The default of true makes a missing "ok" field fail the test instead of passing as a failed
    // capture.
    EXPECT_FALSE(captures[0]["ok"].asBool(true));
    // The scene is given 0.3 s to restore itself before the gate, the buttons and the squash are
    // checked.
    run(0.3);
    EXPECT_TRUE(level->isSceneTouchEnable()) << "expected the gate open again";
    EXPECT_TRUE(level->homeButton()->isVisible());
    EXPECT_TRUE(level->nextButton()->isVisible());
    EXPECT_TRUE(level->captureButton()->isVisible()) << "expected the capture button back as it was";
    EXPECT_TRUE(level->soundMenu()->isVisible());
    EXPECT_FLOAT_EQ(level->scaleY(), 0.8f) << "expected the banner squash back";
    // Longer than the 3.5 s that a successful photo waits, so a change of scene started by mistake
    // would have happened by now.
    run(4.0);
    EXPECT_EQ(runningScene(), "PhotoLevel") << "expected no snapshot scene without a photo";
    // Goes beyond the flags: a real tap on home has to lead out of the level.
    tap(onScreen(level->homeButton()));
    EXPECT_TRUE(settleOn("GamePlaySceneSelection")) << "expected the player not left with a dead scene";
}

TEST_F(SnapShotTest, ASuccessfulCaptureSnapsTheNewPhotoThenShowsItStretchedOverTheDesignArea) {
    PhotoLevel* level = startLevel();
    std::string path = writePhoto(1280, 720, 200, 10, 10);  // a device's pixel size, not the design's
    double at = now();
    // The result is handed to the level directly, as a capture would report it, so the success
    // path runs without a renderer.
    level->onScreenShot(true, path);
    EXPECT_EQ(level->photoFrameTimeline()->currentAnimation(), "snap");
    ASSERT_NE(level->photoSprite(), nullptr);
    EXPECT_EQ(level->photoSprite()->texture()->width(), 1280);
    EXPECT_EQ(level->photoSprite()->boundingBox().size, (engine::Size{960, 640}))
        << "expected the frame's photo fitted";
    // At 3.4 s the level must still be on stage. The time of the scene event is then checked
    // against 3.5 s, with a tolerance a little over one frame.
    run(3.4);
    EXPECT_EQ(runningScene(), "PhotoLevel");
    ASSERT_TRUE(settleOn("GamePlaySceneSnapShot", 1.0));
    double changed = engine::microsToSeconds(events("scene", 0, "name", "GamePlaySceneSnapShot").front().time);
    EXPECT_NEAR(changed - at, 3.5, 0.04);
    auto* snapshot = runningLayer<GamePlaySceneSnapShot>();
    ASSERT_NE(snapshot, nullptr);
    engine::Sprite* photo = snapshot->galleryPhoto();
    expectDesignArea(photo->boundingBox());
    // The two scales differ, 0.75 across and about 0.889 up, because a 16:9 picture fills a 3:2
    // area. One common scale would leave a gap or run over the edge.
    EXPECT_FLOAT_EQ(photo->scaleX(), 960.0f / 1280.0f);
    EXPECT_FLOAT_EQ(photo->scaleY(), 640.0f / 720.0f) << "expected x and y stretched apart";
}

TEST_F(SnapShotTest, ASecondCaptureIsShownAsTheNewPictureNotTheOldOne) {
    writePhoto(480, 320, 250, 0, 0);
    start(createSnapshotScene());
    EXPECT_EQ(redOf(runningLayer<GamePlaySceneSnapShot>()->galleryPhoto()), 250);
    director().reset();
    // Written over the same file with another size and colour. A texture remembered by its path
    // would still give red 250 and a width of 480.
    writePhoto(1920, 1080, 0, 0, 250);
    start(createSnapshotScene());
    engine::Sprite* photo = runningLayer<GamePlaySceneSnapShot>()->galleryPhoto();
    EXPECT_EQ(redOf(photo), 0) << "expected the new, blue picture";
    EXPECT_EQ(photo->texture()->width(), 1920);
    expectDesignArea(photo->boundingBox());

    // The same holds for the level's photo frame, which a level that stays after its photo fills again.
    director().reset();
    PhotoLevel* level = startLevel();
    level->onScreenShot(true, writePhoto(480, 320, 250, 0, 0));
    ASSERT_EQ(redOf(level->photoSprite()), 250);
    // Both pictures have the same size here, so only the colour can tell them apart. The level is
    // not restarted, so its existing frame has to take the new picture.
    level->onScreenShot(true, writePhoto(480, 320, 0, 0, 250));
    EXPECT_EQ(redOf(level->photoSprite()), 0) << "expected the frame to show the second photo, not the first";
}

TEST_F(SnapShotTest, HomeLeadsToTheTitleOnceEvenWhenTappedTwice) {
    writePhoto(960, 640, 1, 2, 3);
    start(createSnapshotScene());
    auto* snapshot = runningLayer<GamePlaySceneSnapShot>();
    std::size_t from = mark();
    // The position is taken once, before the first tap, so the second tap lands on the same spot
    // whatever the first has changed.
    Vec2 home = onScreen(snapshot->homeItem());
    tap(home);
    tap(home);
    ASSERT_TRUE(settleOn("MainMenu"));
    // The list holds every scene entered since the mark, so a second request for the title would
    // show as an extra entry.
    EXPECT_EQ(scenesSince(from), std::vector<std::string>{"MainMenu"});
}

TEST_F(SnapShotTest, ReplayStoresThePartysHutBeforeThePartyStarts) {
    writePhoto(960, 640, 1, 2, 3);
    start(createSnapshotScene());
    auto* snapshot = runningLayer<GamePlaySceneSnapShot>();
    std::size_t from = mark();
    tap(onScreen(snapshot->replayItem()));
    // The item is disabled as soon as it has been tapped, so a second tap cannot ask for the party
    // again.
    EXPECT_FALSE(snapshot->replayItem()->isEnabled());
    // Checked before step(), while the new scene has not entered yet, which proves the order in
    // the test's name. Huts count from 0, so 9 is the hut of level 10.
    EXPECT_EQ(intWrites("cLevel", from), std::vector<int>{9});
    EXPECT_EQ(effectsSince(from), (std::vector<std::string>{"sounds/selection.mp3", "sounds/selection.mp3"}));
    step();
    ASSERT_FALSE(scenesSince(from).empty());
    EXPECT_EQ(scenesSince(from).front(), levelClassName(10));
}

TEST_F(SnapShotTest, WithoutAPhotoTheSceneShowsABlackBackgroundUnderItsButtons) {
    // Does nothing if no photo is there, so the test does not depend on what ran before it.
    std::filesystem::remove(engine::FileUtils::instance().writablePath() + LevelScene::kPhotoFile);
    start(createSnapshotScene());
    auto* snapshot = runningLayer<GamePlaySceneSnapShot>();
    ASSERT_NE(snapshot, nullptr);
    // The background must cover the design area just as a photo would, and the buttons must still
    // work over it.
    expectDesignArea(snapshot->galleryPhoto()->boundingBox());
    EXPECT_EQ(redOf(snapshot->galleryPhoto()), 0);
    EXPECT_TRUE(snapshot->homeItem()->isEnabled());
}

TEST_F(SnapShotTest, ARealCaptureThroughOffScreenGlReachesTheSnapshotScene) {
    std::string reason;
    std::unique_ptr<engine::GlContext> context = engine::GlContext::createHeadless(480, 320, &reason);
    // A machine without off-screen GL skips the test and gives the reason, instead of failing for
    // something the game does not control.
    if (!context) GTEST_SKIP() << "no off-screen GL context here: " << reason;
    // The view, the context and the renderer share one size, which is why the captured picture is
    // expected to be 480 pixels wide.
    director().setViewSize({480, 320});
    // Declared after the context, so it is destroyed first, while the context it draws with still
    // exists.
    auto renderer = std::make_unique<engine::GlRenderer>(480, 320);
    director().setRenderer(renderer.get());
    PhotoLevel* level = startLevel();
    std::size_t from = mark();
    tap(onScreen(level->captureButton()));
    // Gives the frames in which the picture is drawn and captured, since the tap only asks for it.
    step(2);
    auto captures = events("capture", from);
    ASSERT_EQ(captures.size(), 1u);
    EXPECT_TRUE(captures[0]["ok"].asBool()) << "expected the capture written";
    EXPECT_EQ(level->photoSprite()->texture()->width(), 480) << "expected the frame to show the new capture";
    // 4.5 s covers the 3.5 s wait after the photo with a second to spare.
    EXPECT_TRUE(settleOn("GamePlaySceneSnapShot", 4.5));
    expectDesignArea(runningLayer<GamePlaySceneSnapShot>()->galleryPhoto()->boundingBox());
    director().reset();
    // The director was given a plain pointer, so it must let go of it before the renderer is
    // destroyed at the end of the test.
    director().setRenderer(nullptr);
}

}  // namespace
