// Level 8, make-up: the playthrough script (several categories and both pages, six items applied, a
// photo) with the entry's and each item's sounds and the girl's reactions on time and no warn; the
// photo that keeps the player in the level (a failed capture leaves it playable, a second photo
// shows the new picture, the gate opens once "snap" is over, the banner squash comes back); the
// next button's shake at the sixth category tap only; next and home.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/GlContext.hpp"
#include "engine/render/GlRenderer.hpp"
#include "engine/render/Image.hpp"
#include "engine/storage/FileUtils.hpp"
#include "levels/FreePlayFixture.hpp"
#include "levels/GamePlaySceneMakeUp.hpp"
#include "levels/TraceText.hpp"
#include "proj.linux/ScriptRunner.hpp"
#include "services/ItemFlight.hpp"
#include "shell/LevelRegistry.hpp"
#include "shell/Navigation.hpp"

namespace {

using freeplay::pictureOf;
using Level = GamePlaySceneMakeUp;

// A sound as the trace has it, "<seconds from `from`> <file>", with the random families by name.
std::string heard(const engine::TraceEvent& e, std::uint64_t from) {
    // The difference is unsigned, so `from` must not be later than the event. At 30 frames a
    // second, an event 85 frames after `from` prints as "2.83333", which is the text at() builds
    // for the same frame.
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", static_cast<double>(e.frame - from) / 30.0);
    std::string file = e["file"].asString();
    if (startsWith(file, "sounds/success_")) file = "praise";
    if (startsWith(file, "nEx_")) file = "voice";
    if (startsWith(file, "dress-up/mu_")) file = "music";
    return std::string(seconds) + " " + file;
}

// In whole frames, as the trace has them.
std::string at(double seconds, const std::string& what) {
    char text[32];
    // Rounds a design time up to the frame on which it is due: 2.8333 s is 84.999 frames, so frame
    // 85. The 1e-6 keeps a product a hair above a whole number, such as 0.7 * 30, from moving to
    // the next frame. For 0 s the ceiling is -0.0, and max with 0.0 first turns it into plain 0,
    // so the text reads "0" and not "-0".
    std::snprintf(text, sizeof text, "%g", std::max(0.0, std::ceil(seconds * 30 - 1e-6)) / 30.0);
    return std::string(text) + " " + what;
}

class MakeUpTest : public FreePlayTest {
protected:
    Level* startLevel() { return startFreePlay<Level>(); }

    // Writes an opaque picture that is white but for its red channel, so the first byte of its
    // pixels tells which photo is shown. Each call writes to the same path and replaces the photo
    // before it.
    std::string writePhoto(std::uint8_t red) {
        engine::Image image;
        image.width = 96;
        image.height = 64;
        image.rgba.assign(static_cast<std::size_t>(96 * 64 * 4), 255);
        for (std::size_t i = 0; i < image.rgba.size(); i += 4) image.rgba[i] = red;
        std::string path = engine::FileUtils::instance().writablePath() + LevelScene::kPhotoFile;
        EXPECT_TRUE(engine::writePngFile(path, image));
        return path;
    }
    // Returns once the item has landed, which is when the capture button comes out; the photo
    // tests need this before they can tap it.
    void applyOne() {
        tapCategory(0);
        tapSlot(0);
        run(freeplay::kLandingSeconds);
    }
};

TEST_F(MakeUpTest, PlaythroughAppliesSixItemsAndTakesAPhotoOnTimeWithoutAWarn) {
    start(Level::createScene());
    auto* level = runningLayer<Level>();
    ASSERT_NE(level, nullptr);
    // The scene is started here without startLevel(), so the fixture's own pointer has to be set
    // by hand.
    level_ = level;
    // The entry's first sound is expected 0 s from here, on the frame before the one the counter
    // now shows.
    std::uint64_t entry = director().frame() - 1;
    // What the girl's reaction timeline plays, with its frame.
    std::vector<std::pair<std::uint64_t, std::string>> reactions;
    std::string playing = level->girlTimeline()->currentAnimation();
    // Compares names at the end of each frame, so only a change of animation is recorded; the same
    // animation started twice in a row would give one entry. The starting name is read beforehand
    // so that the idle animation is not taken for a reaction.
    int hook = director().addFrameEndHook([&] {
        if (level->girlTimeline()->currentAnimation() == playing) return;
        playing = level->girlTimeline()->currentAnimation();
        reactions.emplace_back(director().frame(), playing);
    });
    host::ScriptRunner runner;
    ASSERT_TRUE(runner.loadFile(TESSALY_SOURCE_DIR "/levels/GamePlaySceneMakeUp.play.json")) << runner.error();
    host::ScriptRunner::State result = runner.runToEnd(90 * 30);
    // The hook refers to locals of this test, so it goes before the next check, which leaves the
    // test on failure.
    director().removeFrameEndHook(hook);
    ASSERT_EQ(result, host::ScriptRunner::State::Passed) << runner.error();
    EXPECT_TRUE(warningsSince(0).empty()) << "expected no warn, got " << join(warningsSince(0));
    EXPECT_EQ(runningScene(), "GamePlaySceneMakeUp") << "expected the player still in the level after the photo";

    // The entry: the intro voice, then 2 s later the panel's jump and four moves.
    std::vector<std::string> entrySounds;
    // The window of 120 frames is 4 s, just past the last expected move at 3.8233 s (frame 115).
    // The script may already be tapping by then, so the sounds of choosing and applying items are
    // left out.
    for (const engine::TraceEvent& e : events("effect"))
        if (e.frame < entry + 120 && !startsWith(e["file"].asString(), "select") &&
            !startsWith(e["file"].asString(), "dress-up/") && e["file"].asString() != "applyItem.mp3")
            entrySounds.push_back(heard(e, entry));
    EXPECT_EQ(entrySounds, (std::vector<std::string>{at(0, "play_7.mp3"), at(2, "jump_0.mp3"),
                                                     at(2.8333, "move_sound.mp3"), at(3.1633, "move_sound.mp3"),
                                                     at(3.4933, "move_sound.mp3"), at(3.8233, "move_sound.mp3")}))
        << "got " << join(entrySounds);

    // Each item: its sounds from the tap to the landing 0.7 s later, where the girl reacts.
    std::vector<engine::TraceEvent> picks = events("effect", 0, "file", "selectitem.mp3");
    // The loop below uses the pick's index to look up its category, so a different count must stop
    // the test here.
    ASSERT_EQ(picks.size(), 6u) << "expected six items chosen";
    // The categories in the order in which the script picks from them; the list of applied items
    // further down is in category order instead.
    const std::vector<int> categories = {0, 5, 1, 3, 4, 2};
    for (std::size_t i = 0; i < picks.size(); ++i) {
        std::uint64_t tapFrame = picks[i].frame;
        std::vector<std::string> sounds;
        // From the tap's frame to the landing's, both included: 0.7 s is 21 frames. The comparison
        // is by order too, so on the landing frame the voice has to come before the praise.
        for (const engine::TraceEvent& e : events("effect"))
            if (e.frame >= tapFrame && e.frame <= tapFrame + 21 && e["file"].asString() != "move_sound.mp3")
                sounds.push_back(heard(e, tapFrame));
        EXPECT_EQ(sounds, (std::vector<std::string>{at(0, "selectitem.mp3"), at(0, "music"), at(0, "applyItem.mp3"),
                                                    at(0.7, "voice"), at(0.7, "praise")}))
            << "item " << i << ": got " << join(sounds);
        std::string reaction = "action_" + std::to_string(categories[i]);
        bool reacted = false;
        // The reaction must start on the landing frame itself, the same one as the voice and the
        // praise; a frame early or late does not count.
        for (const auto& [frame, name] : reactions) reacted |= frame == tapFrame + 21 && name == reaction;
        EXPECT_TRUE(reacted) << "item " << i << ": expected the girl to play " << reaction << " 0.7 s after the tap";
    }

    // What she wears, and the capture button out since the first item.
    EXPECT_EQ(appliedItems(), (std::vector<std::string>{"0: " + itemPicture(0, 2), "1: " + itemPicture(1, 8),
                                                        "2: " + itemPicture(2, 4), "3: " + itemPicture(3, 10),
                                                        "4: " + itemPicture(4, 3), "5: " + itemPicture(5, 1)}))
        << "got " << join(appliedItems());
    EXPECT_TRUE(level->captureButton()->isVisible());
    EXPECT_FLOAT_EQ(level->captureButton()->scaleX(), 1.0f);
    ASSERT_EQ(events("capture").size(), 1u) << "expected one photo";
    EXPECT_TRUE(played("sounds/camera.mp3"));
    EXPECT_TRUE(level->isSceneTouchEnable()) << "expected the level playable after the photo";
}

TEST_F(MakeUpTest, TheCaptureButtonAndTheSparkleWaitForTheFirstItemsLanding) {
    Level* level = startLevel();
    EXPECT_FALSE(level->captureButton()->isVisible());
    tapCategory(5);
    tapSlot(2);
    // The copy belongs to the flight, so this pointer is read only while the item is in the air,
    // last at 0.6 s and not after the landing at 0.7 s.
    auto* copy = dynamic_cast<engine::Sprite*>(running()->findDescendant(itemflight::kFlyingName));
    ASSERT_NE(copy, nullptr) << "expected the flying copy";
    EXPECT_NEAR(copy->scaleX(), 0.5f, 0.02f) << "expected the copy to start at half size";
    EXPECT_TRUE(level->isSceneTouchEnable()) << "expected the gate open during the flight";
    run(0.6);
    EXPECT_NEAR(copy->scaleX(), 1.0f, 0.02f) << "expected the copy to grow to full size";
    EXPECT_FALSE(level->captureButton()->isVisible()) << "expected it hidden while the first item flies";
    EXPECT_FALSE(level->sparkle()->emitter().isEmitting()) << "expected the sparkle to wait for the landing";
    run(0.1);
    EXPECT_TRUE(level->captureButton()->isVisible());
    EXPECT_TRUE(level->sparkle()->emitter().isEmitting()) << "expected the sparkle where the lips are";
    // A node's position is given in its parent's space, so it is the parent that converts it to
    // world coordinates.
    engine::Vec2 lips = level->target(5)->parent()->toWorldSpace(level->target(5)->position());
    EXPECT_NEAR(level->sparkle()->position().x, lips.x, 0.5f);
    EXPECT_NEAR(level->sparkle()->position().y, lips.y, 6.0f);  // the head breathes
    EXPECT_LT(level->captureButton()->scaleX(), 1.0f) << "expected it to grow, not pop";
    run(0.3);
    EXPECT_FLOAT_EQ(level->captureButton()->scaleX(), 1.0f);
    EXPECT_EQ(level->captureButton()->position(), (engine::Vec2{900, 460}));
    // With the 0.3 s above, this makes 1.05 s since the landing was checked, just past the second
    // for which the sparkle runs.
    run(0.75);
    EXPECT_FALSE(level->sparkle()->emitter().isEmitting()) << "expected the sparkle stopped a second after the landing";
}

TEST_F(MakeUpTest, AFailedCaptureLeavesTheLevelPlayable) {
    Level* level = startLevel();  // no renderer here: the capture fails
    applyOne();
    std::size_t from = mark();
    tap(onScreen(level->captureButton()));
    EXPECT_FALSE(level->isSceneTouchEnable()) << "expected the gate closed for the photo";
    EXPECT_FALSE(level->homeButton()->isVisible());
    run(0.3);
    // A failed capture is traced as well, so the event alone does not mean that a picture was
    // written; the test with a renderer also checks "ok".
    ASSERT_EQ(events("capture", from).size(), 1u);
    EXPECT_TRUE(level->isSceneTouchEnable()) << "expected the gate open again";
    // The braced list needs a single element type, hence the casts on the first two;
    // captureButton() already returns that type.
    for (engine::Node* b : {static_cast<engine::Node*>(level->homeButton()),
                            static_cast<engine::Node*>(level->nextButton()), level->captureButton()})
        EXPECT_TRUE(b->isVisible()) << b->name() << " expected back";
    tapCategory(4);
    tapSlot(3);
    run(freeplay::kLandingSeconds);
    EXPECT_EQ(pictureOf(level->target(4)), itemPicture(4, 3)) << "expected items to go on after the failed photo";
    tap(onScreen(level->homeButton()));
    EXPECT_TRUE(settleOn("GamePlaySceneSelection")) << "expected home to work after the failed photo";
}

TEST_F(MakeUpTest, APhotoThroughOffScreenGlKeepsThePlayerInTheLevel) {
    std::string reason;
    // Declared before the renderer, so it is destroyed after it and the renderer still has its
    // context while it is torn down.
    std::unique_ptr<engine::GlContext> context = engine::GlContext::createHeadless(480, 320, &reason);
    if (!context) GTEST_SKIP() << "no off-screen GL context here: " << reason;
    director().setViewSize({480, 320});
    auto renderer = std::make_unique<engine::GlRenderer>(480, 320);
    director().setRenderer(renderer.get());
    // Both settings are stored before the level starts, so that it is laid out with the banner
    // from the beginning.
    settings().setBool("scaleY", true);  // a banner squashes the scene
    settings().setInt("adData", 50);
    Level* level = startLevel();
    applyOne();
    std::size_t from = mark();
    tap(onScreen(level->captureButton()));
    step(2);
    auto captures = events("capture", from);
    ASSERT_EQ(captures.size(), 1u);
    EXPECT_TRUE(captures[0]["ok"].asBool()) << "expected the capture written";
    EXPECT_EQ(level->photoFrameTimeline()->currentAnimation(), "snap");
    // 480 is the width given to the off-screen view above, so the picture in the frame has the
    // size of this capture.
    EXPECT_EQ(level->photoSprite()->texture()->width(), 480) << "expected the frame to show the new capture";
    EXPECT_TRUE(level->homeButton()->isVisible() && level->nextButton()->isVisible() &&
                level->captureButton()->isVisible())
        << "expected the buttons back at once";
    EXPECT_LT(level->scaleY(), 1.0f) << "expected the banner squash applied again";
    EXPECT_FALSE(level->isSceneTouchEnable()) << "expected the gate closed while the photo shows";
    // The two runs lie on either side of the 3.5 s mark (105 frames): the gate is still closed
    // shortly before it and open just after.
    run(3.4);
    EXPECT_FALSE(level->isSceneTouchEnable());
    run(0.1);
    EXPECT_TRUE(level->isSceneTouchEnable()) << "expected the gate open 3.5 s after the photo";
    EXPECT_EQ(scenesSince(from), std::vector<std::string>{}) << "expected the player still in the level";
    // The scene goes first, while the renderer is still set; then the director's raw pointer is
    // cleared before the renderer is destroyed at the end of the test.
    director().reset();
    director().setRenderer(nullptr);
}

// The capture button (900, 460) sits just under next (900, 540): where their boxes meet, the capture
// is tested first, so a tap there takes the photo and stays in the level.
TEST_F(MakeUpTest, WhereCaptureAndNextMeetTheTapTakesAPhoto) {
    Level* level = startLevel();
    applyOne();
    run(0.3);  // the capture button grown to its full size
    // Halfway between the two centres, (460 + 540) / 2. The two assertions below keep the test
    // meaningful: if a button moved and the point left either box, the tap would no longer show
    // which one is tested first.
    engine::Vec2 meet{900, 500};
    ASSERT_TRUE(level->captureButton()->boundingBox().containsPoint(meet));
    ASSERT_TRUE(level->nextButton()->boundingBox().containsPoint(meet));
    std::size_t from = mark();
    tap(meet);
    EXPECT_EQ(events("capture", from).size(), 1u) << "expected the photo";
    EXPECT_TRUE(intWrites("cLevel", from).empty()) << "expected next not taken";
    // A change of scene shows in the trace only after a frame, so one is stepped before looking
    // for it.
    step();
    EXPECT_EQ(scenesSince(from), std::vector<std::string>{}) << "expected the player still in the level";
}

TEST_F(MakeUpTest, ASecondPhotoShowsTheNewPictureInTheFrame) {
    Level* level = startLevel();
    // Calls the capture's callback directly, so no renderer is needed. Both photos have the same
    // file name, so a texture kept from the first under that name would still show 250 after the
    // second call.
    level->onScreenShot(true, writePhoto(250));
    EXPECT_EQ(level->photoSprite()->texture()->pixels()[0], 250);
    level->onScreenShot(true, writePhoto(0));
    EXPECT_EQ(level->photoSprite()->texture()->pixels()[0], 0) << "expected the second photo, not the first";
    EXPECT_EQ(runningScene(), "GamePlaySceneMakeUp");
}

TEST_F(MakeUpTest, TheNextButtonShakesFromTheSixthCategoryTapOn) {
    Level* level = startLevel();
    for (int c = 0; c < 5; ++c) tapCategory(c);
    EXPECT_EQ(level->nextButton()->runningActionCount(), 0u) << "expected no shake before the sixth tap";
    tapCategory(5);
    EXPECT_EQ(level->nextButton()->runningActionCount(), 1u) << "expected the shake at the sixth tap";
    // Taps seven and eight go to categories already visited: they still count, giving 8 in all,
    // but must not add a second shake to the one running.
    tapCategory(0);
    tapCategory(1);
    EXPECT_EQ(level->nextButton()->runningActionCount(), 1u) << "expected it shaken once only";
    EXPECT_EQ(grid().categoryTaps(), 8);
}

// One bounce 1.33 s after the panel's jump (3.33 s into the level), then one every 8 s; each lifts
// a button for the last 1.5 s of its 2 s chain (an eased 0.5 s wait, then up, hold and down).
TEST_F(MakeUpTest, ACategoryButtonBouncesNowAndThenBetweenItsSizes) {
    start(Level::createScene());
    Level* level = runningLayer<Level>();
    ASSERT_NE(level, nullptr);
    std::uint64_t entry = director().frame() - 1;
    // Each starts on the far side of the 0.2 rest size, so the first frame replaces both.
    float largest = 0, smallest = 1;
    std::vector<double> lifts;  // seconds into the level at which a button leaves its rest size
    bool resting = true;
    // 17 s takes in the third lift at about 16.77 s and stops well before a fourth, due 8 s later.
    for (int frame = 0; frame < 30 * 17; ++frame) {
        step();
        bool rest = true;
        for (int c = 0; c < 6; ++c) {
            float s = level->itemGrid().button(c)->scaleX();
            largest = std::max(largest, s);
            smallest = std::min(smallest, s);
            // True only while all six buttons are at 0.2, so it does not matter which of them
            // bounces.
            rest = rest && std::abs(s - 0.2f) < 1e-5f;
        }
        // Only the step from rest to movement is noted, which gives one entry per bounce however
        // many frames it lasts.
        if (resting && !rest) lifts.push_back(static_cast<double>(director().frame() - entry) / 30.0);
        resting = rest;
    }
    EXPECT_NEAR(largest, 0.21f, 1e-4) << "expected a bounce up to 0.21";
    EXPECT_NEAR(smallest, 0.2f, 1e-4) << "expected the buttons back at 0.2";
    ASSERT_EQ(lifts.size(), 3u) << "expected the entry's bounce and two of every 8 s, got " << lifts.size();
    // The lift is due at 4.10 s, and the tolerance of 0.05 s allows one and a half frames either
    // way.
    EXPECT_NEAR(lifts[0], 3.33 + 0.77, 0.05) << "expected the entry's bounce 1.33 s after the jump";
    EXPECT_NEAR(lifts[1], 8.0 + 0.77, 0.05) << "expected the first bounce of every 8 s";
    EXPECT_NEAR(lifts[2], 16.0 + 0.77, 0.05);
}

TEST_F(MakeUpTest, NextStoresEightAndLeadsToDressUpAndHomeToTheMap) {
    startLevel();
    std::size_t from = mark();
    tap(onScreen(level().nextButton()));
    // The number is stored on the tap itself; the scene of level 9 follows on the next frame,
    // which is why a step comes before that check.
    EXPECT_EQ(intWrites("cLevel", from), std::vector<int>{8});
    EXPECT_TRUE(played("sounds/selection.mp3", from));
    step();
    ASSERT_FALSE(scenesSince(from).empty());
    EXPECT_EQ(scenesSince(from).front(), levelClassName(9));

    // Home needs a level of its own, since next has already left the first one. The new mark then
    // keeps the 8 stored above out of the last check.
    director().reset();
    startLevel();
    from = mark();
    tap(onScreen(level().homeButton()));
    EXPECT_TRUE(settleOn("GamePlaySceneSelection"));
    EXPECT_TRUE(intWrites("cLevel", from).empty()) << "expected home to store nothing";
}

}  // namespace
