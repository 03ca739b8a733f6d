// Timeline playback on nodes run by the display driver: once and looping plays in virtual time, two
// timelines of one file combining, pause and frame seeking, the warnings for missing names, and the
// life of a timeline against its node's.
#include "engine/timeline/Timeline.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "SceneFixture.hpp"
#include "engine/base/Ref.hpp"
#include "engine/scene/Node.hpp"
#include "engine/scene/Sprite.hpp"
#include "engine/timeline/SceneFile.hpp"
#include "support/MisuseLogsOnly.hpp"

namespace {

// Counts heap allocations so the steady-state test can show playback allocates nothing.
std::size_t gAllocations = 0;

}  // namespace

// AddressSanitizer has its own operator new; the count is taken in the plain build only.
#if !defined(__SANITIZE_ADDRESS__)
#define TIMELINE_COUNTS_ALLOCATIONS 1
// GCC sees these malloc/free pairs inlined into new/delete expressions and would call them mismatched.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    ++gAllocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
#endif

namespace {

using engine::Node;
using engine::RefPtr;
using engine::Timeline;

class TimelinePlay : public timeline_test::SceneTest {
protected:
    // anim.csb on stage, with one timeline of it run by its root.
    void SetUp() override {
        SceneTest::SetUp();
        stage_ = engine::loadSceneFile("anim.csb");
        scene_->addChild(stage_);
        box_ = stage_->childByName("box");
        timeline_ = Timeline::load("anim.csb");
        stage_->runAction(timeline_);
        timeline_->setAnimationEndCallback([this](const std::string& name) { ended_.push_back(name); });
    }

    Node* stage_ = nullptr;
    Node* box_ = nullptr;
    Timeline* timeline_ = nullptr;
    std::vector<std::string> ended_;
};

// --- once-plays reach their end on the right frame step ---

struct OnceCase {
    const char* file;
    const char* animation;
    int loopFps;     // the frame loop's rate
    int stepsToEnd;  // frame steps until the end frame is shown
    float endX;
};

void PrintTo(const OnceCase& c, std::ostream* os) {
    *os << c.file << " \"" << c.animation << "\" at " << c.loopFps << " fps";
}

class TimelineOnce : public timeline_test::SceneTest, public ::testing::WithParamInterface<OnceCase> {};

TEST_P(TimelineOnce, ReachesItsEndValuesOnTheRightStepAndCallsBackOnce) {
    const OnceCase& c = GetParam();
    engine::Director::instance().setFramesPerSecond(c.loopFps);
    Node* stage = engine::loadSceneFile(c.file);
    scene_->addChild(stage);
    Node* box = stage->childByName("box");
    Timeline* timeline = Timeline::load(c.file);
    stage->runAction(timeline);
    int calls = 0;
    timeline->setAnimationEndCallback([&](const std::string& name) {
        ++calls;
        EXPECT_EQ(name, c.animation);
    });
    timeline->play(c.animation, false);
    EXPECT_FLOAT_EQ(box->position().x, 0) << "play shows the start frame at once";

    steps(c.stepsToEnd - 1);
    EXPECT_TRUE(timeline->isPlaying()) << "one step before the end";
    EXPECT_LT(box->position().x, c.endX);
    EXPECT_EQ(calls, 0);
    steps(1);
    EXPECT_FALSE(timeline->isPlaying()) << "expected the end on step " << c.stepsToEnd;
    EXPECT_FLOAT_EQ(box->position().x, c.endX);
    EXPECT_EQ(calls, 1);
    steps(c.stepsToEnd);
    EXPECT_FLOAT_EQ(box->position().x, c.endX) << "a once-play holds its end frame";
    EXPECT_EQ(calls, 1) << "the end call-back fires once per play";
    EXPECT_FALSE(timeline->isDone()) << "a timeline never finishes by itself";
    EXPECT_EQ(stage->runningActionCount(), 1u);
}

const OnceCase kOnceCases[] = {
    {"anim.csb", "move", 30, 30, 120},  // 60 frames at 60 a second, frame steps of 1/30 s
    {"anim.csb", "move", 60, 60, 120},  // one timeline frame a step
    {"anim.csb", "move", 24, 24, 120},  // steps of 41666 or 41667 µs
    {"anim.csb", "short", 30, 10, 20},  // 1/3 s ends at 333333 µs, a fraction of a µs early
    {"fps30.csb", "move", 30, 30, 90},  // a file at 30 frames a second
    {"fps30.csb", "move", 60, 60, 90},
};
std::string onceName(const ::testing::TestParamInfo<OnceCase>& c) {
    std::string file = c.param.file;
    return file.substr(0, file.find('.')) + "_" + c.param.animation + "_loop" + std::to_string(c.param.loopFps);
}
INSTANTIATE_TEST_SUITE_P(Table, TimelineOnce, ::testing::ValuesIn(kOnceCases), onceName);

TEST_F(TimelinePlay, InterpolatesLinearlyBetweenKeys) {
    timeline_->play("move", false);
    steps(15);  // frame 30 of 60
    EXPECT_FLOAT_EQ(box_->position().x, 60);
    EXPECT_FLOAT_EQ(box_->position().y, 30);
    EXPECT_EQ(timeline_->currentFrame(), 30);
    EXPECT_EQ(timeline_->currentAnimation(), "move");
}

TEST_F(TimelinePlay, LoopWrapsWithinItsRangeWithoutDrift) {
    timeline_->play("spin", true);  // frames 200 … 230: rotation 0 → 90
    steps(5);
    EXPECT_FLOAT_EQ(box_->rotation(), 30);
    EXPECT_EQ(timeline_->currentFrame(), 210);
    steps(10);
    EXPECT_FLOAT_EQ(box_->rotation(), 0) << "the end of a loop shows its start again";
    EXPECT_EQ(timeline_->currentFrame(), 200);
    steps(15 * 100 + 5);
    EXPECT_NEAR(box_->rotation(), 30, 1e-3) << "after 100 loops the phase is unchanged";
    EXPECT_TRUE(timeline_->isPlaying());
    EXPECT_TRUE(ended_.empty()) << "a loop never calls the end call-back";
}

TEST_F(TimelinePlay, AnimatesOnlyTheTracksWithKeysInItsRange) {
    box_->setOpacity(77);
    timeline_->play("move", false);
    steps(30);
    EXPECT_EQ(box_->opacity(), 77) << "\"fade\" has the opacity track; \"move\" must leave it alone";
    EXPECT_FLOAT_EQ(box_->rotation(), 0);
}

TEST_F(TimelinePlay, EaseShapesTheSegmentThatStartsAtItsKey) {
    timeline_->play("eased", false);  // scale 1 →(cubicInOut) 2 at 430 →(hold) 3 at 460
    steps(5);                         // frame 410: a third of the first segment
    float t = 1.0f / 3;
    EXPECT_NEAR(box_->scaleX(), 1 + 0.5f * (2 * t) * (2 * t) * (2 * t), 1e-4);
    steps(10);  // frame 430
    EXPECT_EQ(box_->color(), (engine::Color3B{100, 50, 25})) << "colour is interpolated per channel";
    steps(10);  // frame 450
    EXPECT_FLOAT_EQ(box_->scaleX(), 2) << "a hold key keeps its value until the next key";
    steps(5);
    EXPECT_FLOAT_EQ(box_->scaleX(), 3);
}

TEST_F(TimelinePlay, VisibleAndPictureStepAtTheirKeys) {
    auto* face = static_cast<engine::Sprite*>(stage_->childByName("face"));
    timeline_->play("steps", false);
    steps(14);  // frame 328
    EXPECT_FALSE(box_->isVisible());
    EXPECT_EQ(face->contentSize(), (engine::Size{40, 20})) << "wide.png until frame 330";
    steps(1);  // frame 330
    EXPECT_TRUE(box_->isVisible());
    EXPECT_EQ(face->contentSize(), (engine::Size{10, 30})) << "tall.png from frame 330";

    face->setPicture("pictures/tall.png");
    timeline_->play("steps", false);
    EXPECT_EQ(face->contentSize(), (engine::Size{40, 20})) << "a new play shows its first picture again";
    face->setPicture("pictures/tall.png");
    steps(1);
    EXPECT_EQ(face->contentSize(), (engine::Size{10, 30})) << "a held picture is not set again every frame";
}

TEST_F(TimelinePlay, EmptyPathAnimatesTheNodeThatRunsTheTimeline) {
    timeline_->play("self", false);
    steps(15);
    EXPECT_FLOAT_EQ(stage_->position().x, 30);
}

TEST_F(TimelinePlay, ZeroLengthOncePlayShowsItsFrameAndEndsOnTheNextStep) {
    timeline_->play("instant", false);
    EXPECT_EQ(box_->position(), (engine::Vec2{7, 7}));
    steps(1);
    EXPECT_FALSE(timeline_->isPlaying());
    EXPECT_EQ(ended_, std::vector<std::string>{"instant"});
}

TEST_F(TimelinePlay, EndCallbackMayStartTheNextAnimation) {
    timeline_->setAnimationEndCallback([this](const std::string&) { timeline_->play("spin", true); });
    timeline_->play("move", false);
    steps(30 + 5);
    EXPECT_TRUE(timeline_->isPlaying());
    EXPECT_EQ(timeline_->currentAnimation(), "spin");
    EXPECT_FLOAT_EQ(box_->rotation(), 30);
}

// --- two timelines of one file on one node ---

TEST_F(TimelinePlay, TwoTimelinesOfOneFileOnOneNodeCombine) {
    Node* girl = engine::loadSceneFile("girl.csb");
    scene_->addChild(girl);
    Timeline* talk = Timeline::load("girl.csb");
    Timeline* breathe = Timeline::load("girl.csb");
    talk->play("talking", false);  // before runAction: shown once the node starts it
    girl->runAction(talk);
    girl->runAction(breathe);
    breathe->play("breathing", true);
    Node* body = girl->childByPath("center/body");
    Node* head = girl->childByPath("center/body/head");
    Node* mouth = girl->childByPath("center/body/mouth");
    EXPECT_TRUE(mouth->isVisible()) << "talking's first frame is shown when the node starts it";

    steps(10);  // breathing at frame 20, talking at frame 120
    EXPECT_NEAR(body->scaleX(), 1 + 0.1f * 20 / 30, 1e-5);
    EXPECT_NEAR(body->scaleY(), 1 + 0.2f * 20 / 30, 1e-5);
    EXPECT_FLOAT_EQ(head->rotation(), 20);
    EXPECT_TRUE(mouth->isVisible());

    steps(10);  // breathing at frame 40; talking ended at 130
    EXPECT_NEAR(body->scaleX(), 1.1f - 0.1f * 10 / 30, 1e-5);
    EXPECT_FLOAT_EQ(head->rotation(), 30);
    EXPECT_FALSE(mouth->isVisible());
    EXPECT_FALSE(talk->isPlaying());
    EXPECT_TRUE(breathe->isPlaying());
    EXPECT_TRUE(warnings().empty());
}

// --- pause and frame seeking ---

TEST_F(TimelinePlay, PauseHoldsTheFrameAndResumeGoesOn) {
    timeline_->play("move", false);
    steps(5);
    timeline_->pause();
    EXPECT_FALSE(timeline_->isPlaying());
    steps(10);
    EXPECT_FLOAT_EQ(box_->position().x, 20) << "paused at frame 10";
    timeline_->resume();
    steps(24);
    EXPECT_TRUE(ended_.empty());
    steps(1);
    EXPECT_EQ(ended_, std::vector<std::string>{"move"});
    timeline_->resume();
    EXPECT_FALSE(timeline_->isPlaying()) << "an ended once-play stays ended";
}

TEST_F(TimelinePlay, GotoFrameAndPauseBeforeTheNodeStartsIt) {
    Node* other = engine::loadSceneFile("anim.csb");
    scene_->addChild(other);
    Timeline* timeline = Timeline::load("anim.csb");
    timeline->gotoFrameAndPause(30);  // no animation yet: the one whose range holds frame 30
    other->runAction(timeline);
    Node* box = other->childByName("box");
    EXPECT_EQ(box->position(), (engine::Vec2{60, 30}));
    EXPECT_EQ(timeline->currentAnimation(), "move");
    EXPECT_EQ(timeline->currentFrame(), 30);
    steps(5);
    EXPECT_EQ(box->position(), (engine::Vec2{60, 30})) << "paused";
    timeline->resume();
    steps(15);
    EXPECT_EQ(box->position(), (engine::Vec2{120, 60}));
}

struct GotoCase {
    const char* playFirst;  // "" = no animation chosen before
    int frame;
    const char* animation;  // the animation shown
    int shownFrame;
};

void PrintTo(const GotoCase& c, std::ostream* os) { *os << "after \"" << c.playFirst << "\", frame " << c.frame; }

class TimelineGoto : public TimelinePlay, public ::testing::WithParamInterface<GotoCase> {};

TEST_P(TimelineGoto, ShowsTheFrameOfTheRightAnimation) {
    const GotoCase& c = GetParam();
    if (*c.playFirst) timeline_->play(c.playFirst, true);
    timeline_->gotoFrameAndPause(c.frame);
    EXPECT_EQ(timeline_->currentAnimation(), c.animation);
    EXPECT_EQ(timeline_->currentFrame(), c.shownFrame);
    EXPECT_FALSE(timeline_->isPlaying());
}

const GotoCase kGotoCases[] = {
    {"", 115, "fade", 115},      // the animation holding the frame
    {"", 9999, "move", 60},      // none holds it: the first animation, clamped to its end
    {"spin", 215, "spin", 215},  // the current animation
    {"spin", 10, "spin", 200},   // clamped into the current animation
};
INSTANTIATE_TEST_SUITE_P(Table, TimelineGoto, ::testing::ValuesIn(kGotoCases));

TEST_F(TimelinePlay, GotoFrameShowsThatFramesValues) {
    timeline_->gotoFrameAndPause(115);
    EXPECT_EQ(box_->opacity(), 128) << "frame 115 of fade (255 → 0 over 100 … 130)";
}

// --- warnings ---

// The scene file loaded and lacks the name: the code and the file disagree, which is misuse too
// (a debug build stops there); a release build warns, logs it and plays nothing.
TEST_F(TimelinePlay, MissingAnimationWarnsAndNothingPlays) {
    testsupport::MisuseLogsOnly logsOnly;
    timeline_->play("spin", true);
    steps(3);
    float rotation = box_->rotation();
    timeline_->play("nope", true);
    EXPECT_EQ(warnings(), std::vector<std::string>{"animation:anim.csb:nope"});
    EXPECT_FALSE(timeline_->isPlaying());
    steps(5);
    EXPECT_FLOAT_EQ(box_->rotation(), rotation);
    EXPECT_FALSE(timeline_->hasAnimation("nope"));
    EXPECT_TRUE(timeline_->hasAnimation("spin"));
    EXPECT_TRUE(logged("misuse: play: anim.csb has no animation \"nope\""));
}

TEST_F(TimelinePlay, TrackToAMissingNodeWarnsOnceAndTheOthersPlay) {
    timeline_->play("haunt", true);
    steps(12);
    timeline_->play("haunt", false);
    steps(3);
    EXPECT_EQ(warnings(), std::vector<std::string>{"node:anim.csb:ghost/arm"});
    EXPECT_FLOAT_EQ(box_->rotation(), 6) << "frame 506 of haunt";
}

TEST_F(TimelinePlay, MissingFileGivesATimelineWithNoAnimations) {
    RefPtr<Timeline> timeline(Timeline::load("nowhere.csb"));
    ASSERT_NE(timeline.get(), nullptr);
    EXPECT_FALSE(timeline->hasAnimation("move"));
    timeline->play("move", false);
    timeline->gotoFrameAndPause(3);
    std::vector<std::string> expected{"scene file:nowhere.csb", "animation:nowhere.csb:move"};
    EXPECT_EQ(warnings(), expected);
    EXPECT_FALSE(logged("misuse:")) << "a file that is not there is missing data, not misuse";
}

// --- life of a timeline ---

TEST_F(TimelinePlay, StoppingTheNodesActionsStopsTheTimeline) {
    RefPtr<Timeline> keep(timeline_);
    timeline_->play("spin", true);
    steps(5);
    stage_->stopAllActions();
    steps(5);
    EXPECT_FLOAT_EQ(box_->rotation(), 30);
    EXPECT_FALSE(timeline_->isPlaying());
    EXPECT_EQ(stage_->runningActionCount(), 0u);

    stage_->removeFromParent();  // the stage and its nodes die here
    engine::ReleasePool::drain();
    timeline_->play("move", false);  // must not touch the dead nodes
    steps(2);
}

TEST_F(TimelinePlay, AnimatedNodeRemovedWhilePlayingIsSkipped) {
    timeline_->play("self", false);
    Timeline* boxTimeline = Timeline::load("anim.csb");
    stage_->runAction(boxTimeline);
    boxTimeline->play("move", false);
    steps(5);
    box_->removeFromParent();  // destroyed: nothing else holds it
    box_ = nullptr;
    steps(5);
    EXPECT_FLOAT_EQ(stage_->position().x, 20) << "the tracks of nodes still there go on";
}

TEST_F(TimelinePlay, SteadyPlaybackAllocatesNothing) {
#if !defined(TIMELINE_COUNTS_ALLOCATIONS)
    GTEST_SKIP() << "allocations are counted in the build without AddressSanitizer";
#endif
    Node* girl = engine::loadSceneFile("girl.csb");
    scene_->addChild(girl);
    Timeline* a = Timeline::load("girl.csb");
    Timeline* b = Timeline::load("girl.csb");
    girl->runAction(a);
    girl->runAction(b);
    a->play("breathing", true);
    b->play("talking", false);
    timeline_->play("steps", true);
    steps(32);  // every picture of the loop has been loaded once
    std::size_t before = gAllocations;
    for (int i = 0; i < 120; ++i) {
        a->advance(33333);
        b->advance(33333);
        timeline_->advance(33333);
    }
    EXPECT_EQ(gAllocations - before, 0u);
}

}  // namespace

// --- the anim trace event ---

namespace {

// The `anim` events since `from`, as "<node> <name> <loop>" with the frame they came on.
std::vector<std::string> animsSince(std::size_t from) {
    std::vector<std::string> out;
    const auto& all = engine::Trace::instance().events();
    for (std::size_t i = from; i < all.size(); ++i) {
        const engine::TraceEvent& e = all[i];
        if (e.ev != "anim") continue;
        out.push_back(std::to_string(e.frame) + " " + e["node"].asString() + " " + e["name"].asString() +
                      (e["loop"].asBool() ? " loop" : " once"));
    }
    return out;
}

}  // namespace

// A play on a running timeline is traced at once with the path of its node below the scene; one
// played before its node runs it is traced when it starts there; a missing name is only a warn.
TEST_F(TimelinePlay, EveryNamedPlayIsAnAnimEventWithItsNodesPath) {
    testsupport::MisuseLogsOnly logsOnly;
    std::size_t from = engine::Trace::instance().events().size();
    std::string frame = std::to_string(engine::Director::instance().frame());
    timeline_->play("spin", true);
    timeline_->play("nope", false);
    timeline_->play("fade", false);

    RefPtr<Timeline> later(Timeline::load("anim.csb"));
    later->play("move", false);
    later->play("short", true);  // only the last play before it runs shows, so only it is traced
    Node* box = stage_->childByName("box");
    steps(1);
    std::string next = std::to_string(engine::Director::instance().frame());
    box->runAction(later.get());
    steps(1);

    std::vector<std::string> expected = {frame + " stage spin loop", frame + " stage fade once",
                                         next + " stage/box short loop"};
    EXPECT_EQ(animsSince(from), expected);
}
