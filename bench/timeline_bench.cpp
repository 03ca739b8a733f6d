// Scene files: parse, tree build from the parsed data, and timeline playback per frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "engine/base/Ref.hpp"
#include "engine/scene/Director.hpp"
#include "engine/scene/Node.hpp"
#include "engine/timeline/SceneFile.hpp"
#include "engine/timeline/Timeline.hpp"

namespace {

// A main file of `nodes` plain nodes in groups of 10, with one instance of a 20-node character file
// whose 20 tracks a timeline animates.
void writeFiles(const std::string& dir, int nodes) {
    std::ofstream girl(dir + "/girl.csb");
    girl << R"({"version": 1, "root": {"name": "girl", "children": [)";
    for (int i = 0; i < 20; ++i) girl << (i ? "," : "") << R"({"name": "part_)" << i << R"(", "position": [1, 2]})";
    girl
        << R"(]}, "animations": {"breathing": {"start": 0, "end": 60}, "talking": {"start": 100, "end": 130}}, "tracks": [)";
    for (int i = 0; i < 20; ++i) {
        // Parts 0 to 9 get keys at frames 0, 30 and 60, parts 10 to 19 at 100, 115 and 130. These
        // spans must match the "breathing" and "talking" ranges written above, so that each
        // animation has ten moving tracks.
        int s = i < 10 ? 0 : 100, e = i < 10 ? 60 : 130;
        girl << (i ? "," : "") << R"({"path": "part_)" << i << R"(", "property": "position", "keys": [{"frame": )" << s
             << R"(, "value": [0, 0]}, {"frame": )" << (s + e) / 2
             << R"(, "value": [5, 5], "ease": "sineInOut"}, {"frame": )" << e << R"(, "value": [0, 0]}]})";
    }
    girl << "]}";
    std::ofstream main(dir + "/main.csb");
    main
        << R"({"version": 1, "root": {"name": "main", "children": [{"type": "file", "name": "mainGirl", "file": "girl.csb"})";
    // Integer division drops a remainder: 60 nodes give 6 groups of 10, while 65 would give the
    // same 6. Each group can start with a comma because the girl instance always comes first in
    // the list.
    for (int g = 0; g < nodes / 10; ++g) {
        main << R"(, {"name": "group_)" << g << R"(", "position": [10, 10], "children": [)";
        for (int i = 0; i < 10; ++i)
            main << (i ? "," : "") << R"({"name": "n_)" << i
                 << R"(", "position": [3, 4], "scale": 0.5, "rotation": 10, "z": )" << i << "}";
        main << "]}";
    }
    main << "]}}";
}

// Each benchmark holds its own function-local static of this type, so the files are written and
// the resolver installed on its first call, before the timed loop. A later construction rewrites
// the same two files with the same content.
struct Files {
    Files() {
        writeFiles("/tmp", 60);
        engine::setSceneFileResolver([](const std::string& n) { return "/tmp/" + n; });
    }
};

void BM_ParseAndBuild(benchmark::State& state) {
    static Files files;
    for (auto _ : state) {
        // Emptying the cache inside the loop makes every iteration read and parse the files again;
        // without it only the first one would.
        engine::clearSceneFileCache();
        engine::RefPtr<engine::Node> root(engine::loadSceneFile("main.csb"));
        benchmark::DoNotOptimize(root.get());
        // root is still in scope during the drain, so its own reference goes only at the end of
        // the iteration. Both steps count towards the measured time.
        engine::ReleasePool::drain();
    }
}
BENCHMARK(BM_ParseAndBuild);

void BM_BuildFromCache(benchmark::State& state) {
    static Files files;
    // This load fills the cache before timing starts, and the temporary drops its tree at once.
    // The loop then measures building without parsing.
    engine::RefPtr<engine::Node>(engine::loadSceneFile("main.csb"));
    for (auto _ : state) {
        engine::RefPtr<engine::Node> root(engine::loadSceneFile("main.csb"));
        benchmark::DoNotOptimize(root.get());
        engine::ReleasePool::drain();
    }
}
BENCHMARK(BM_BuildFromCache);

void BM_TwoTimelinesPerFrame(benchmark::State& state) {
    static Files files;
    // The Director is shared by the whole process, so the benchmark resets it before and after its
    // own scene.
    engine::Director::instance().reset();
    engine::Scene* scene = engine::Scene::create();
    engine::Director::instance().runWithScene(scene);
    engine::Node* girl = engine::loadSceneFile("girl.csb");
    scene->addChild(girl);
    auto* a = engine::Timeline::load("girl.csb");
    auto* b = engine::Timeline::load("girl.csb");
    girl->runAction(a);
    girl->runAction(b);
    a->play("breathing", true);
    b->play("talking", true);
    for (auto _ : state) {
        // The timelines are advanced directly, not through a Director step, so the figure covers
        // these two calls alone.
        a->advance(33333);
        b->advance(33333);
    }
    engine::Director::instance().reset();
}
BENCHMARK(BM_TwoTimelinesPerFrame);

}  // namespace

BENCHMARK_MAIN();
