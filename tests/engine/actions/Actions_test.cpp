// Actions in virtual time: when call-backs fire, composites, eases, and cancellation.
#include <gtest/gtest.h>

#include "engine/actions/Actions.hpp"
#include "engine/scene/Sprite.hpp"
#include "tests/support/DirectorFixture.hpp"

namespace {
using namespace engine;
using enginetest::DirectorTest;

using ActionTiming = DirectorTest;

// A call-back fires on the first frame whose time since the action started reaches its
// cumulative time; at 30 fps frame n ends at n/30 s.
TEST_F(ActionTiming, CallbacksFireOnTheFirstFrameReachingTheirCumulativeTime) {
    // Each wait is followed by one call-back, so waits and expectedFrames have the same length.
    // The frames are absolute: {1.0, 1.66} gives 30 and 80, not 30 and 50.
    struct Case {
        std::vector<double> waits;  // wait, call, wait, call ...
        std::vector<std::uint64_t> expectedFrames;
    };
    const Case cases[] = {
        {{0.4}, {12}},
        {{0.66}, {20}},           // 0.66 s = 19.8 frames: fires at frame 20
        {{1.0, 1.66}, {30, 80}},  // 2.66 s = 79.8 frames
        {{0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1}, {3, 6, 9, 12, 15, 18, 21, 24, 27, 30}},
        {{0.0}, {1}},  // a call-back with no wait fires on the next frame
    };
    for (const Case& c : cases) {
        // gtest runs SetUp once for the whole test, but every case compares against absolute frame
        // numbers, so the frame count has to start over for each one. The matching TearDown closes
        // the loop body.
        SetUp();
        Node* node = Node::create();
        scene->addChild(node);
        std::vector<std::uint64_t> fired;
        std::vector<Action*> chain;
        for (double w : c.waits) {
            // Adding up ten waits of 0.1 is the delicate case: three of them make
            // 0.30000000000000004 in double, slightly more than 9/30 s, so a plain comparison
            // could fire a frame late, at 10.
            chain.push_back(delay(w));
            chain.push_back(callFunc([&fired] { fired.push_back(Director::instance().frame()); }));
        }
        node->runAction(sequence(chain));
        // The latest expected frame is 80; the other 20 frames would reveal a call-back that fires
        // twice.
        steps(100);
        EXPECT_EQ(fired, c.expectedFrames) << "for a chain of " << c.waits.size() << " waits";
        TearDown();
    }
}

// Ten waits of 0.1 s added in double come to 0.9999999999999999, not 1.0. Both chains must still
// land on the same frame.
TEST_F(ActionTiming, TenShortWaitsEndWithOneLongWait) {
    Node* a = Node::create();
    Node* b = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    std::uint64_t fa = 0, fb = 0;
    std::vector<Action*> ten;
    for (int i = 0; i < 10; ++i) ten.push_back(delay(0.1));
    ten.push_back(callFunc([&] { fa = frame(); }));
    a->runAction(sequence(ten));
    b->runAction(sequence({delay(1.0), callFunc([&] { fb = frame(); })}));
    steps(40);
    EXPECT_EQ(fa, fb);
    // The comparison of fa with fb would also hold if neither call-back had run, with both still
    // 0. This pins them to 1.0 s * 30 fps = frame 30.
    EXPECT_EQ(fb, 30u);
}

TEST_F(ActionTiming, IntervalActionsReachTheirEndValues) {
    Sprite* s = Sprite::create();
    s->setContentSize({10, 10});
    scene->addChild(s);
    s->setPosition(100, 100);
    s->runAction(spawn({moveTo(0.5, {200, 300}), scaleTo(0.5, 2.0f), fadeTo(0.5, 51), rotateBy(0.5, 90),
                        tintTo(0.5, Color3B{255, 0, 0})}));
    // 7 of the 15 frames: a linear move stands at x = 100 + 100 * 7/15, about 146.7, so the bounds
    // show that the node moves gradually rather than jumping to its end.
    steps(7);
    EXPECT_GT(s->position().x, 100);
    EXPECT_LT(s->position().x, 200);
    steps(8);  // 15 frames = 0.5 s
    EXPECT_EQ(s->position(), (Vec2{200, 300}));
    EXPECT_FLOAT_EQ(s->scaleX(), 2.0f);
    EXPECT_EQ(s->opacity(), 51);
    EXPECT_FLOAT_EQ(s->rotation(), 90);
    EXPECT_EQ(s->color(), (Color3B{255, 0, 0}));
    // The spawn has to leave the node's list in the same frame in which it sets its end values,
    // not one frame later.
    EXPECT_EQ(s->runningActionCount(), 0u);
}

TEST_F(ActionTiming, MoveByAndFadeInOutAreRelativeToTheStart) {
    Node* n = Node::create();
    scene->addChild(n);
    n->setPosition(10, 20);
    n->setOpacity(0);
    // 0.2 + 0.2 + 0.1 s is 6 + 6 + 3 frames. The second moveBy must take its start when its turn
    // comes: from (15, 15) it ends at (20, 10), while a start read when the sequence was launched
    // would give (15, 15) again.
    n->runAction(sequence({spawn({moveBy(0.2, {5, -5}), fadeIn(0.2)}), moveBy(0.2, {5, -5}), fadeOut(0.1)}));
    steps(6);
    EXPECT_EQ(n->position(), (Vec2{15, 15}));
    EXPECT_EQ(n->opacity(), 255);
    steps(9);
    EXPECT_EQ(n->position(), (Vec2{20, 10}));
    EXPECT_EQ(n->opacity(), 0);
}

// A repeat that began each round one frame after the last one ended would fire at 15, 31, 47; the
// exact list rules that out. Frame 61 checks that nothing extra follows the fourth call.
TEST_F(ActionTiming, RepeatForeverKeepsItsPeriodWithoutDrift) {
    Node* n = Node::create();
    scene->addChild(n);
    std::vector<std::uint64_t> fired;
    n->runAction(repeatForever(sequence({delay(0.5), callFunc([&] { fired.push_back(frame()); })})));
    steps(61);
    EXPECT_EQ(fired, (std::vector<std::uint64_t>{15, 30, 45, 60}));
}

TEST(Ease, CurvesStartAtZeroEndAtOneAndAreSymmetric) {
    struct Curve {
        const char* name;
        float (*fn)(float);
    };
    const Curve curves[] = {{"cubic", ease::cubicInOut},
                            {"exponential", ease::exponentialInOut},
                            {"bounce", ease::bounceInOut},
                            {"sine", ease::sineInOut}};
    for (const Curve& c : curves) {
        EXPECT_NEAR(c.fn(0), 0, 1e-4) << c.name;
        EXPECT_NEAR(c.fn(1), 1, 1e-4) << c.name;
        EXPECT_NEAR(c.fn(0.5f), 0.5f, 1e-3) << c.name;
        // Checks point symmetry about (0.5, 0.5): what the curve lacks at a quarter it must have
        // gained at three quarters. A pure ease-in such as t^3 fails, since 0.016 + 0.422 is far
        // from 1.
        EXPECT_NEAR(c.fn(0.25f) + c.fn(0.75f), 1.0f, 1e-3) << c.name << " must be an in-out curve";
    }
    // A straight line would pass all the checks in the loop; this one tells the cubic from it.
    EXPECT_LT(ease::cubicInOut(0.25f), 0.25f) << "in-out starts slow";
}

TEST_F(ActionTiming, EaseAppliesToAnyIntervalAction) {
    Node* n = Node::create();
    scene->addChild(n);
    n->runAction(easeCubicInOut(moveTo(1.0, {100, 0})));
    steps(15);  // half way: the curve is at 0.5
    EXPECT_NEAR(n->position().x, 50, 0.5);
    steps(3);
    // Frame 18 is t = 0.6, where linear motion is at 60. The usual cubic in-out gives 1 - 4 *
    // 0.4^3 = 0.744, so about 74.
    EXPECT_GT(n->position().x, 60.0 * 1.0) << "past half way a cubic in-out runs ahead of linear";
    steps(12);
    EXPECT_FLOAT_EQ(n->position().x, 100);
}

using Cancellation = DirectorTest;

TEST_F(Cancellation, StoppingANodesActionsCancelsItsPendingCallbacks) {
    Node* n = Node::create();
    scene->addChild(n);
    int calls = 0;
    n->runAction(sequence({delay(0.5), callFunc([&] { ++calls; })}));
    n->runAction(repeatForever(sequence({delay(0.1), callFunc([&] { ++calls; })})));
    // Two frames are 0.067 s, before the first call-back is due at frame 3. Stopping any later
    // would leave calls above 0 for a valid reason.
    steps(2);
    n->stopAllActions();
    steps(60);
    EXPECT_EQ(calls, 0);
}

TEST_F(Cancellation, ACallbackMayStopItsOwnSequence) {
    Node* n = Node::create();
    scene->addChild(n);
    int after = 0;
    // The second call-back has no wait before it, so it would be due in the very frame that stops
    // the sequence. The sequence must notice the stop between two steps of one frame, not just at
    // the next frame.
    n->runAction(sequence({delay(0.1), callFunc([n] { n->stopAllActions(); }), callFunc([&] { ++after; }), delay(0.1),
                           callFunc([&] { ++after; })}));
    steps(20);
    EXPECT_EQ(after, 0);
}

TEST_F(Cancellation, ActionsKeepTheirNodeAliveAndWaitWhileItIsOffStage) {
    // The flag belongs to the test and outlives the node, so it can be read after the destructor
    // has run.
    struct Probe : Node {
        explicit Probe(bool* alive) : alive_(alive) { *alive_ = true; }
        ~Probe() override { *alive_ = false; }
        bool* alive_;
    };
    bool alive = false;
    int calls = 0;
    auto* probe = make<Probe>(&alive);
    probe->runAction(sequence({delay(0.2), callFunc([&] { ++calls; })}));
    steps(10);  // not on stage: the action waits, the node lives through its action
    EXPECT_TRUE(alive);
    EXPECT_EQ(calls, 0);
    scene->addChild(probe);
    // 0.2 s is 6 frames, so the whole wait fits in the steps taken after the node joins the scene.
    steps(6);
    EXPECT_EQ(calls, 1);
    probe->removeFromParent();
    steps(1);
    EXPECT_FALSE(alive) << "a finished, detached node is freed";
}

TEST_F(Cancellation, ANodeCreatedAndNeverAttachedDiesAtTheEndOfTheFrame) {
    struct Probe : Node {
        explicit Probe(bool* alive) : alive_(alive) { *alive_ = true; }
        ~Probe() override { *alive_ = false; }
        bool* alive_;
    };
    bool alive = false;
    // The returned pointer is dropped on purpose: nothing but the end of the frame decides how
    // long the node lives.
    make<Probe>(&alive);
    EXPECT_TRUE(alive);
    steps(1);
    EXPECT_FALSE(alive);
}

}  // namespace

namespace {
using namespace engine;
using SelfRemoval = enginetest::DirectorTest;

TEST_F(SelfRemoval, ACallbackMayRemoveItsOwnNodeWhileItRuns) {
    Node* n = Node::create();
    scene->addChild(n);
    std::string seen;
    std::string label = "still here";  // captured by value: destroyed with the closure
    // Removing the node drops the action that owns the closure now running. Reading label
    // afterwards touches the closure's own copy, so the action must be kept until the call
    // returns.
    n->runAction(sequence({delay(0.1), callFunc([n, label, &seen] {
                               n->removeFromParent();  // stops every action of n, this one too
                               seen = label;           // the closure must still be alive here
                           })}));
    steps(5);
    EXPECT_EQ(seen, "still here");
}

TEST_F(SelfRemoval, AScenePassedOverBeforeItShowsIsCleanedUp) {
    struct Probe : Scene {
        explicit Probe(bool* alive) : Scene("Probe"), alive_(alive) { *alive_ = true; }
        ~Probe() override { *alive_ = false; }
        bool* alive_;
    };
    bool alive = false;
    auto* skipped = make<Probe>(&alive);
    skipped->runAction(repeatForever(delay(1.0)));  // an action started while it was being built
    Director::instance().replaceScene(skipped, secondsToMicros(0.5));
    // No step runs between the two calls, so the first scene never gets a frame. Its endless
    // action cannot finish by itself, so the reference that action holds has to be released by
    // cleanup.
    Director::instance().replaceScene(Scene::create("Instead"), secondsToMicros(0.5));
    steps(20);
    EXPECT_FALSE(alive) << "the passed-over scene must not be kept alive by its own actions";
}

}  // namespace
