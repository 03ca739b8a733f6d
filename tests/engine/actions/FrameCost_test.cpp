// A node's actions recur frame after frame once a scene runs: running a kept action to its end
// again and again must not allocate. This program counts heap allocations; AddressSanitizer owns
// operator new, so there the count is not checked.
#include <gtest/gtest.h>

#include <atomic>

#include "engine/actions/Actions.hpp"
#include "tests/support/CountingAllocator.hpp"
#include "tests/support/DirectorFixture.hpp"

namespace {
using testsupport::kCountsAllocations;
std::atomic<long>& allocations = testsupport::allocations;
using namespace engine;
using FrameCost = enginetest::DirectorTest;

TEST_F(FrameCost, ANodesLastActionEndingAllocatesNothing) {
    Node* node = Node::create();
    scene->addChild(node);
    RefPtr<Action> move(moveBy(0.1, {1, 0}));  // three frames
    node->runAction(move.get());
    steps(5);  // the first run makes the node's entry and the buffers
    long before = allocations.load();
    for (int i = 0; i < 10; ++i) {
        node->runAction(move.get());
        steps(5);
    }
    long made = allocations.load() - before;
    EXPECT_EQ(node->runningActionCount(), 0u);
    EXPECT_FLOAT_EQ(node->position().x, 11.0f) << "expected eleven moves of 1 to have run";
    if (!kCountsAllocations) GTEST_SKIP() << "allocation counting is off under AddressSanitizer";
    EXPECT_EQ(made, 0) << "expected no allocation in ten runs of a kept action to their end, got " << made;
}

}  // namespace
