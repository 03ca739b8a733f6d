// Input that recurs frame after frame once a scene runs — a drag's moves, the accelerometer's
// samples — must not allocate, while handlers keep the right to add, drop and dispatch listeners
// as they run. This program counts heap allocations; AddressSanitizer owns operator new, so there
// the count is not checked.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "engine/input/EventDispatcher.hpp"
#include "tests/support/CountingAllocator.hpp"
#include "tests/support/DirectorFixture.hpp"

namespace {
using testsupport::kCountsAllocations;
std::atomic<long>& allocations = testsupport::allocations;
}  // namespace

namespace {
using namespace engine;
using FrameCost = enginetest::DirectorTest;

EventDispatcher& events() { return EventDispatcher::instance(); }

TouchListener* claimAll(Node* node, int& moves) {
    auto* l = TouchListener::create();
    l->swallowTouches = false;
    l->onBegan = [](const Touch&) { return true; };
    l->onMoved = [&moves](const Touch&) { ++moves; };
    events().addTouchListener(l, node);
    return l;
}

TEST_F(FrameCost, DragMovesAndAccelerometerSamplesAllocateNothing) {
    Node* a = Node::create();
    Node* b = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    int moves = 0, samples = 0;
    claimAll(a, moves);
    claimAll(b, moves);
    events().addAccelerationListener(AccelerationListener::create([&samples](const Acceleration&) { ++samples; }), a);
    events().setAccelerometerEnabled(true);
    events().touchBegan(1, {1, 1});
    events().touchMoved(1, {2, 2});  // the first move and sample size the buffers
    events().acceleration({});
    moves = samples = 0;

    long before = allocations.load();
    for (int i = 0; i < 100; ++i) {
        events().touchMoved(1, {static_cast<float>(i), 2});
        events().acceleration({});
    }
    long made = allocations.load() - before;
    events().touchEnded(1, {2, 2});
    EXPECT_EQ(moves, 200) << "expected both listeners to hear 100 moves, got " << moves << " moves heard";
    EXPECT_EQ(samples, 100) << "expected 100 samples heard, got " << samples;
    if (!kCountsAllocations) GTEST_SKIP() << "allocation counting is off under AddressSanitizer";
    EXPECT_EQ(made, 0) << "expected no allocation in 100 moves and 100 samples, got " << made;
}

TEST_F(FrameCost, AHandlerMayAddAListenerAndDispatchAgainWhileItRuns) {
    std::vector<std::string> log;
    bool nested = false;
    auto* second = KeyboardListener::create();
    second->onKeyPressed = [&log](KeyCode) { log.push_back("second"); };
    auto* third = KeyboardListener::create();
    third->onKeyPressed = [&log](KeyCode) { log.push_back("third"); };
    auto* first = KeyboardListener::create();
    first->onKeyPressed = [&](KeyCode) {
        log.push_back("first");
        if (nested) return;
        nested = true;
        events().addKeyboardListener(second, scene);
        events().keyPressed(KeyCode::Back);  // heard by all three
    };
    events().addKeyboardListener(first, scene);
    events().addKeyboardListener(third, scene);
    events().keyPressed(KeyCode::Back);
    // The outer press goes on to the third listener after the nested one, and never to the second.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "first", "third", "second", "third"}));
    log.clear();
    events().keyPressed(KeyCode::Back);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "third", "second"}));
}

}  // namespace
