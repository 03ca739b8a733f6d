// One frame step of a tree of 1,000 nodes running 1,000 actions, without a renderer, and the number
// of heap allocations a steady frame makes (counted by replacing the global allocator).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/actions/Actions.hpp"
#include "engine/scene/Director.hpp"
#include "engine/scene/Sprite.hpp"

namespace {
// Relaxed ordering is enough: only the total is read, and no other data is published through it.
std::atomic<std::size_t> allocations{0};
}

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// The default array and nothrow forms of new forward to this one, so they are counted as well.
// malloc(0) may return null, so a request for no bytes asks for one, and null then means only that
// memory ran out.
void* operator new(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Both forms must free with std::free, because the memory came from std::malloc above.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {
using namespace engine;

void buildTree(Scene* scene) {
    // 10 groups of 100 nodes; every node runs one looping action of a different kind.
    for (int g = 0; g < 10; ++g) {
        Node* group = Node::create();
        scene->addChild(group, g);
        for (int i = 0; i < 100; ++i) {
            Node* n = Node::create();
            n->setContentSize({20, 20});
            n->setPosition(static_cast<float>(i * 9), static_cast<float>(g * 60));
            group->addChild(n, i % 3);
            Action* a = nullptr;
            // 100 divides by 5, so this equals i % 5: each group holds 20 actions of each kind,
            // 200 of each in the tree.
            switch ((g * 100 + i) % 5) {
                case 0:
                    // The two moves cancel out, so a node does not drift however many frames are
                    // run.
                    a = repeatForever(sequence({moveBy(0.5, {10, 0}), moveBy(0.5, {-10, 0})}));
                    break;
                case 1:
                    a = repeatForever(sequence({scaleTo(0.3, 1.2f), scaleTo(0.3, 1.0f)}));
                    break;
                case 2:
                    a = repeatForever(rotateBy(1.0, 360));
                    break;
                case 3:
                    a = repeatForever(sequence({fadeTo(0.4, 100), fadeTo(0.4, 255)}));
                    break;
                default:
                    a = repeatForever(sequence({delay(0.25), callFunc([] {})}));
                    break;
            }
            n->runAction(a);
        }
    }
}

// The library may call this several times with different iteration counts, so each call builds its
// own tree and takes its own starting count.
void BM_FrameStep1000Nodes1000Actions(benchmark::State& state) {
    Director& d = Director::instance();
    d.reset();
    Scene* scene = Scene::create("Bench");
    d.runWithScene(scene);
    buildTree(scene);
    for (int i = 0; i < 60; ++i) d.step();  // warm up: buffers reach their steady size
    // Read after the build and the warm-up, which keeps their allocations out of the figure.
    std::size_t before = allocations.load();
    std::size_t frames = 0;
    for (auto _ : state) {
        d.step();
        ++frames;
    }
    std::size_t made = allocations.load() - before;
    // An average over the measured frames: 50 allocations in 1,000 frames would show as 0.05.
    state.counters["allocs_per_frame"] = static_cast<double>(made) / static_cast<double>(frames);
    state.counters["actions"] = static_cast<double>(d.actionManager().totalActionCount());
    d.reset();
}
BENCHMARK(BM_FrameStep1000Nodes1000Actions)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
