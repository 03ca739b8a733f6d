// The display driver: scene replacement through a fade, the life-cycle hooks, pause and resume.
#include <gtest/gtest.h>

#include "engine/actions/Actions.hpp"
#include "engine/input/EventDispatcher.hpp"
#include "support/MisuseLogsOnly.hpp"
#include "tests/support/DirectorFixture.hpp"

namespace {
using namespace engine;
using enginetest::DirectorTest;

// Writes each life-cycle hook with its frame into a log that belongs to the test, so the log must
// outlive the scene, its destructor included.
struct HookScene : Scene {
    HookScene(std::string name, std::vector<std::string>* log) : Scene(std::move(name)), log_(log) {}
    ~HookScene() override {
        log_->push_back(className() + " destroyed@" + std::to_string(Director::instance().frame()));
    }
    void onEnter() override {
        // The base hook runs first, here and in the two hooks below, so an entry is added after
        // the base has done its work.
        Scene::onEnter();
        log_->push_back(className() + " enter@" + std::to_string(Director::instance().frame()));
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        log_->push_back(className() + " ready@" + std::to_string(Director::instance().frame()));
    }
    void onExit() override {
        Scene::onExit();
        log_->push_back(className() + " exit@" + std::to_string(Director::instance().frame()));
    }
    // Not owned.
    std::vector<std::string>* log_;
};

using SceneReplacement = DirectorTest;

TEST_F(SceneReplacement, FadeKeepsTheOldSceneRunningAndDestroysItAfter) {
    std::vector<std::string> log;
    // The fixture already has a scene running, and runWithScene() refuses a second one. The reset
    // clears the way and takes the frame count back to 0.
    Director::instance().reset();
    Director::instance().runWithScene(make<HookScene>("A", &log));
    int oldTicks = 0;
    Node* ticker = Node::create();
    Director::instance().runningScene()->addChild(ticker);
    // Adds to the count as long as the old scene's actions are run. Only growth is checked below,
    // so the exact rate does not matter.
    ticker->runAction(repeatForever(sequence({delay(0.0), callFunc([&] { ++oldTicks; })})));
    steps(2);
    Director::instance().replaceScene(make<HookScene>("B", &log), secondsToMicros(0.5));
    steps(1);  // the replacement starts at the next frame
    // The new scene counts as the running one from the first frame of the fade, although the old
    // one is still there and ticking.
    EXPECT_EQ(Director::instance().runningScene()->className(), "B");
    EXPECT_TRUE(Director::instance().inTransition());
    int ticksAtStart = oldTicks;
    // The fade starts at frame 3; these steps lead to 17, one frame short of its end.
    steps(14);
    EXPECT_GT(oldTicks, ticksAtStart) << "the old scene keeps running during the fade";
    EXPECT_TRUE(Director::instance().inTransition());
    steps(1);  // 15 frames = 0.5 s after the start
    EXPECT_FALSE(Director::instance().inTransition());
    std::string joined;
    for (const std::string& entry : log) joined += entry + ";";
    // On the last frame, 3 + 15 = 18, the old scene leaves and is destroyed before the new one
    // hears that it is ready. The order within that frame is part of the check.
    EXPECT_EQ(joined, "A enter@0;A ready@0;B enter@3;A exit@18;A destroyed@18;B ready@18;");
    Director::instance().reset();  // B logs into `log` as it leaves: let it leave while `log` lives
}

TEST_F(SceneReplacement, TraceNamesEachSceneAtTheStartOfItsFadeAndWhenReady) {
    Director::instance().replaceScene(Scene::create("Next"), secondsToMicros(0.5));
    // The fade runs from frame 1 to 16, so 20 steps see it through.
    steps(20);
    std::vector<std::pair<std::string, std::uint64_t>> seen;
    // The trace is not cleared first, so the fixture's own scene appears too, with both its events
    // at frame 0.
    for (const auto& e : Trace::instance().events())
        if (e.ev == "scene" || e.ev == "scene_ready") seen.emplace_back(e.ev + ":" + e["name"].asString(), e.frame);
    const std::vector<std::pair<std::string, std::uint64_t>> expected = {
        {"scene:TestScene", 0}, {"scene_ready:TestScene", 0}, {"scene:Next", 1}, {"scene_ready:Next", 16}};
    EXPECT_EQ(seen, expected);
}

TEST_F(SceneReplacement, RunningASecondSceneWithoutReplacingIsRefused) {
    // Makes a misuse write its log line and carry on, so that the refusal can be looked at after
    // the call.
    testsupport::MisuseLogsOnly logsOnly;
    // Drops the events of the fixture's own scene; otherwise the count of one below could not
    // hold.
    Trace::instance().clear();
    Director::instance().runWithScene(Scene::create("Other"));
    EXPECT_EQ(Director::instance().runningScene(), scene);
    std::vector<std::string> texts;
    for (const auto& e : Trace::instance().events()) texts.push_back(e.ev + ":" + e["text"].asString());
    ASSERT_EQ(texts.size(), 1u) << "no scene event for the refused scene";
    // Searching backwards from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(texts[0].rfind("log:misuse: runWithScene: a scene runs already", 0), 0u) << texts[0];
}

TEST_F(SceneReplacement, PendingCallbacksOfTheOldSceneNeverFire) {
    Node* n = Node::create();
    scene->addChild(n);
    bool fired = false;
    // Due after 2 s, or 60 frames, while the old scene is gone after the fade, at frame 16. The 90
    // steps go well past the moment it would have fired.
    n->runAction(sequence({delay(2.0), callFunc([&] { fired = true; })}));
    Director::instance().replaceScene(Scene::create("Next"), secondsToMicros(0.5));
    steps(90);
    EXPECT_FALSE(fired);
}

TEST_F(SceneReplacement, TouchesAreDroppedDuringTheFade) {
    Director::instance().replaceScene(Scene::create("Next"), secondsToMicros(0.5));
    // The replacement takes effect at the next frame; before this step the running scene would
    // still be the old one, and the listener would be tied to that.
    steps(1);
    int began = 0;
    auto* l = TouchListener::create();
    // Counts the call and returns true, since the count is above zero once it has been raised.
    l->onBegan = [&](const Touch&) { return ++began > 0; };
    EventDispatcher::instance().addTouchListener(l, Director::instance().runningScene());
    EventDispatcher::instance().touchBegan(1, {10, 10});
    // Ends the touch, so that the same id can begin again after the fade.
    EventDispatcher::instance().touchEnded(1, {10, 10});
    EXPECT_EQ(began, 0);
    steps(15);
    // The same touch now gets through, which shows that the fade held back the first one and not a
    // listener that did not work.
    EventDispatcher::instance().touchBegan(1, {10, 10});
    EXPECT_EQ(began, 1);
}

using FrameLoop = DirectorTest;

TEST_F(FrameLoop, PauseFreezesEveryTimerAndResumeContinues) {
    Node* n = Node::create();
    scene->addChild(n);
    std::uint64_t firedAt = 0;
    n->runAction(sequence({delay(1.0), callFunc([&] { firedAt = frame(); })}));
    steps(15);
    Director::instance().pause();
    steps(100);
    EXPECT_EQ(firedAt, 0u);
    Director::instance().resume();
    steps(15);
    // Frames keep counting during the pause while the timer stands still: 15 before it, 100 paused
    // and the 15 that remained make 130.
    EXPECT_EQ(firedAt, 130u) << "the remaining half second runs after the pause";
}

// Counts the frames drawn.
struct CountingRenderer : Renderer {
    // Counted where a frame begins, so a frame with nothing in it counts as well.
    void beginFrame() override { ++frames; }
    void render(RenderQueue&) override {}
    void drawFade(float) override {}
    void endFrame() override {}
    int frames = 0;
};

// Drawing on demand: step() draws nothing, drawFrame() draws one frame; reset() draws every frame again.
TEST_F(FrameLoop, AStepDrawsItsFrameUnlessDrawingIsOnDemand) {
    CountingRenderer renderer;
    Director& d = Director::instance();
    d.setRenderer(&renderer);
    steps(3);
    EXPECT_EQ(renderer.frames, 3);
    d.setDrawsEveryFrame(false);
    steps(30);
    EXPECT_EQ(renderer.frames, 3) << "expected no frame drawn by the steps";
    d.drawFrame();
    EXPECT_EQ(renderer.frames, 4);
    d.reset();
    EXPECT_TRUE(d.drawsEveryFrame());
    // The renderer is local to this test and the director is not, so it is taken out before it
    // goes.
    d.setRenderer(nullptr);
}

// The renderer knows nothing of the driver: the driver hands it the design size, now and on every
// change, and a renderer that dies stops being the one drawn through.
TEST_F(FrameLoop, TheRendererGetsTheDesignSizeAndADeadOneIsForgotten) {
    Director& d = Director::instance();
    {
        CountingRenderer renderer;
        // Set before the renderer is handed over, so the 480 below shows that setRenderer() passes
        // on the present size; the 960 after it shows that a change is passed on too.
        d.setDesignSize({480, 320});
        d.setRenderer(&renderer);
        EXPECT_EQ(renderer.designSize().width, 480);
        d.setDesignSize({960, 640});
        EXPECT_EQ(renderer.designSize().width, 960);
        EXPECT_EQ(renderer.designSize().height, 640);
        EXPECT_EQ(Renderer::display(), &renderer);
    }
    // The renderer died at the end of the block above without being taken out by hand.
    EXPECT_EQ(d.renderer(), nullptr);
    steps(2);  // and a step draws nothing, rather than through a dead renderer
}

TEST_F(FrameLoop, FrameTimesAreExactMicroseconds) {
    steps(30);
    // A thirtieth of a second is not a whole number of microseconds: 30 frames of 33,333 would
    // give 999,990. The time must come out exact, and after 3030 frames it is still 101 s with no
    // drift.
    EXPECT_EQ(Director::instance().time(), 1'000'000);
    steps(3000);
    EXPECT_EQ(Director::instance().time(), 101'000'000);
}

TEST(ViewConversion, StretchToFillScalesEachAxisOnItsOwn) {
    Director& d = Director::instance();
    struct Case {
        Size view;
        Vec2 viewPoint, design;
    };
    // The design size is 960 × 640, and y points down in the view but up in the design. For the
    // 1280 × 640 view, x = 640 * 960 / 1280 = 480 and y = 640 - 160 = 480.
    const Case cases[] = {
        {{960, 640}, {0, 0}, {0, 640}},         {{960, 640}, {480, 320}, {480, 320}},
        {{1920, 1080}, {1920, 1080}, {960, 0}}, {{1280, 640}, {640, 160}, {480, 480}},
        {{800, 800}, {400, 200}, {480, 480}},
    };
    for (const Case& c : cases) {
        d.setViewSize(c.view);
        Vec2 p = d.viewToDesign(c.viewPoint);
        EXPECT_NEAR(p.x, c.design.x, 1e-3) << c.view.width << "x" << c.view.height;
        EXPECT_NEAR(p.y, c.design.y, 1e-3) << c.view.width << "x" << c.view.height;
    }
    // The director is shared, so the view size is put back for the tests that follow.
    d.setViewSize({960, 640});
}

}  // namespace
