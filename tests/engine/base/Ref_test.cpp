// Ownership rules of engine objects: the release pool, RefPtr and WeakRef.
#include <gtest/gtest.h>

#include "engine/base/Ref.hpp"

namespace {

// Counts its live instances in an int owned by the test, so each object must be destroyed before
// that variable goes out of scope.
struct Counted : engine::Ref {
    explicit Counted(int* alive) : alive_(alive) { ++*alive_; }
    ~Counted() override { --*alive_; }
    int* alive_;
};

TEST(ReleasePool, ObjectNeverRetainedDiesAtDrain) {
    int alive = 0;
    engine::make<Counted>(&alive);
    EXPECT_EQ(alive, 1) << "the object must live until the end of the frame";
    engine::ReleasePool::drain();
    EXPECT_EQ(alive, 0);
}

TEST(ReleasePool, RetainedObjectSurvivesDrain) {
    int alive = 0;
    engine::RefPtr<Counted> keep(engine::make<Counted>(&alive));
    engine::ReleasePool::drain();
    EXPECT_EQ(alive, 1);
    // After the drain the RefPtr is the only owner left, so the reset below destroys the object at
    // once, without another drain.
    EXPECT_EQ(keep->referenceCount(), 1);
    keep.reset();
    EXPECT_EQ(alive, 0);
}

TEST(WeakRef, ReadsNullOnceTheObjectIsGone) {
    int alive = 0;
    engine::WeakRef<Counted> weak;
    {
        engine::RefPtr<Counted> strong(engine::make<Counted>(&alive));
        // Draining inside the block leaves `strong` as the last owner, so the object dies at the
        // closing brace.
        engine::ReleasePool::drain();
        weak = engine::WeakRef<Counted>(strong.get());
        EXPECT_EQ(weak.get(), strong.get());
    }
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_TRUE(weak.expired());
}

TEST(WeakRef, OutlivedByTheObject) {
    int alive = 0;
    engine::RefPtr<Counted> strong(engine::make<Counted>(&alive));
    { engine::WeakRef<Counted> weak(strong.get()); }
    // The weak reference is already gone here; its end must not have disturbed the object, which
    // `strong` still holds.
    engine::ReleasePool::drain();
    EXPECT_EQ(alive, 1);
}

}  // namespace
