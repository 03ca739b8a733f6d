// The game's real scenes on the engine wired as the headless host wires it (host::EngineSetup:
// asset root, writable folder in a temporary folder, settings flushed at frame end, silent audio;
// the search paths and scene-file lookup of the application object; the simulated ad host), drawn
// through a headless EGL context when one can be made.
//   Build/<scene>/cold   createScene + the first frame, with the picture and scene-file caches
//                        emptied first (the scene's first entry in a run)
//   Build/<scene>/warm   the same with the caches as the previous build left them
//   Steady/<scene>/gl    one frame step (+ glFinish) after 10 s of virtual time, once the entry
//                        animations have settled; heap allocations per frame as a counter, and
//                        those of the settling frames before it
//   Steady/<scene>/nogl  the same without a renderer: the logic alone
//   Drag/<scene>/nogl    a steady frame with a finger held on the scene, moving every frame
//   Change/<scene>/<how> a scene change as the game makes it, drawn every frame as in a window:
//                        the scene before it settled, then in one frame step the new scene is built
//                        (createScene) and replaces it with the game's half-second fade; frames step
//                        (each + glFinish) until the fade is over and a second more. <how>:
//                        main_thread (pictures decoded at once, uploaded on their first draw) or
//                        workers (decoded on the picture decoder's threads, uploaded ahead), one
//                        after the other for each scene. Time: the frame that built the scene.
//                        Counters: the build (createScene alone), that frame, the worst frame of
//                        the change and how many frames went over 33 ms; medians of the iterations
// Allocations are counted by replacing the global operator new, as frame_bench does.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/base/MainQueue.hpp"
#include "engine/input/EventDispatcher.hpp"
#include "engine/render/GlContext.hpp"
#include "engine/render/GlRenderer.hpp"
#include "engine/render/PictureDecoder.hpp"
#include "engine/render/Texture.hpp"
#include "engine/render/TextureStore.hpp"
#include "engine/scene/Director.hpp"
#include "engine/storage/FileUtils.hpp"
#include "engine/timeline/SceneFile.hpp"
#include "levels/GamePlaySceneEating.hpp"
#include "levels/GamePlaySceneWakeUp.hpp"
#include "proj.linux/EngineSetup.hpp"
#include "proj.linux/SimulatedHost.hpp"
#include "services/Animations.hpp"
#include "shell/GamePlaySceneSelection.hpp"
#include "shell/LevelRegistry.hpp"
#include "shell/MainMenu.hpp"
#include "shell/Splash.hpp"

namespace {
std::atomic<std::size_t> allocations{0};
std::atomic<std::size_t> allocatedBytes{0};
// True while settling and steady frames run, for a debugger to find who allocates there:
//   gdb -ex 'break counted if watching._M_base._M_i' -ex 'commands\nbt 20\ncontinue\nend' --args scene_bench …
std::atomic<bool> watching{false};

void* counted(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    allocatedBytes.fetch_add(n, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

// The replaced new takes from malloc, so free is the matching release.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) { return counted(n); }
void* operator new[](std::size_t n) { return counted(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kSettleFrames = 300;  // 10 s at 30 fps

struct SceneKind {
    const char* name;
    engine::Scene* (*create)();
    bool drags;  // a finger held on the design centre stays in the scene (on the title it is a button)
};

const SceneKind kScenes[] = {
    {"MainMenu", &MainMenu::createScene, false},
    {"GamePlaySceneSelection", &GamePlaySceneSelection::createScene, true},
    {"GamePlaySceneWakeUp", &GamePlaySceneWakeUp::createScene, true},
    {"GamePlaySceneEating", &GamePlaySceneEating::createScene, true},
};

// The engine, wired once for the whole run.
struct Engine {
    std::filesystem::path dataDir;
    host::EngineSetup setup;
    std::unique_ptr<host::SimulatedHost> simulated;
    std::unique_ptr<engine::GlContext> context;
    std::unique_ptr<engine::GlRenderer> renderer;
    std::string glError;
};

Engine& wired() {
    static Engine* e = [] {
        auto* made = new Engine();
        char folder[] = "/tmp/scene_bench-XXXXXX";
        if (const char* dir = mkdtemp(folder)) made->dataDir = dir;
        unsetenv("SDL_AUDIODRIVER");  // silent audio, as a headless run without a driver has
        host::Options options;
        options.headless = true;
        options.dataDir = made->dataDir.string();
        options.promoUrl = "";  // no promotion server: nothing goes out on the network
        std::string error;
        if (!made->setup.init(options, false, &error)) std::fprintf(stderr, "scene_bench: %s\n", error.c_str());
        // What the application object adds at launch (shell/AppDelegate.cpp).
        engine::Director::instance().setDesignSize({960, 640});
        engine::FileUtils& files = engine::FileUtils::instance();
        for (const char* f : {"Armatures", "misc", "scenes", "sounds", "starsPop", "promotion"}) files.addSearchPath(f);
        engine::setSceneFileResolver([](const std::string& n) { return engine::FileUtils::instance().fullPath(n); });
        made->simulated = std::make_unique<host::SimulatedHost>();
        made->simulated->install();
        made->context = engine::GlContext::createHeadless(960, 640, &made->glError);
        if (made->context)
            made->renderer = std::make_unique<engine::GlRenderer>(960, 640);
        else
            std::fprintf(stderr, "scene_bench: no headless EGL context (%s): drawing is not measured\n",
                         made->glError.c_str());
        return made;
    }();
    return *e;
}

// No scene, time zero; the renderer on or off. reset() keeps fps, hooks and wiring.
void freshDirector(bool withRenderer) {
    Engine& e = wired();
    engine::Director& d = engine::Director::instance();
    d.reset();
    d.setFramesPerSecond(30);
    d.setRenderer(withRenderer ? e.renderer.get() : nullptr);
}

// A scene that left during the measurement (a touch that started something) is named in the label.
void labelWithRunningScene(benchmark::State& state, const SceneKind& kind) {
    engine::Scene* running = engine::Director::instance().runningScene();
    std::string now = running ? running->className() : "no scene";
    if (now != kind.name) state.SetLabel("ran " + now + " at the end");
}

// Counts the allocations made from its creation on and reports them per frame.
class AllocationMeter {
public:
    AllocationMeter() : count_(allocations.load()), bytes_(allocatedBytes.load()) { watching = true; }
    void report(benchmark::State& state, std::size_t frames) {
        watching = false;
        // Both read before the counters are written: adding a counter allocates.
        double made = static_cast<double>(allocations.load() - count_);
        double size = static_cast<double>(allocatedBytes.load() - bytes_);
        double n = static_cast<double>(frames ? frames : 1);
        state.counters["allocs_per_frame"] = made / n;
        state.counters["bytes_per_frame"] = size / n;
    }

private:
    std::size_t count_, bytes_;
};

void finishGl() {
    if (engine::Director::instance().renderer()) glFinish();
}

void Build(benchmark::State& state, const SceneKind& kind, bool cold) {
    Engine& e = wired();
    for (auto _ : state) {
        state.PauseTiming();
        freshDirector(true);
        if (cold) {
            engine::TextureCache::instance().removeAll();
            engine::clearSceneFileCache();
        }
        state.ResumeTiming();
        engine::Director::instance().runWithScene(kind.create());
        engine::Director::instance().step();
        finishGl();
    }
    state.counters["renderer"] = e.renderer ? 1 : 0;
    freshDirector(false);
}

void Steady(benchmark::State& state, const SceneKind& kind, bool withRenderer) {
    Engine& e = wired();
    if (withRenderer && !e.renderer) return state.SkipWithError(("no headless EGL context: " + e.glError).c_str());
    freshDirector(withRenderer);
    engine::Director& d = engine::Director::instance();
    d.runWithScene(kind.create());
    d.step();
    std::size_t settling = allocations.load();
    watching = true;
    for (int i = 1; i < kSettleFrames; ++i) d.step();
    finishGl();
    settling = allocations.load() - settling;
    AllocationMeter meter;
    std::size_t frames = 0;
    for (auto _ : state) {
        d.step();
        finishGl();
        ++frames;
    }
    meter.report(state, frames);
    // While the entry animations play (frames 2 … 300): not steady, but it shows what they cost.
    state.counters["settling_allocs_per_frame"] = static_cast<double>(settling) / (kSettleFrames - 1);
    labelWithRunningScene(state, kind);
    freshDirector(false);
}

// A finger held on the scene, moving a little every frame, as the host delivers it (one task on
// the main-thread queue per move): the cost of a drag's frames once the scene has settled.
void Drag(benchmark::State& state, const SceneKind& kind) {
    freshDirector(false);
    engine::Director& d = engine::Director::instance();
    d.runWithScene(kind.create());
    for (int i = 0; i < kSettleFrames; ++i) d.step();
    auto post = [](void (*touch)(engine::Vec2), engine::Vec2 at) {
        engine::MainQueue::instance().post([touch, at] { touch(at); });
    };
    auto down = [](engine::Vec2 at) { engine::EventDispatcher::instance().touchBegan(1, at); };
    auto move = [](engine::Vec2 at) { engine::EventDispatcher::instance().touchMoved(1, at); };
    auto up = [](engine::Vec2 at) { engine::EventDispatcher::instance().touchEnded(1, at); };
    const engine::Vec2 centre{480, 320};
    post(down, centre);
    for (int i = 0; i < 30; ++i) {  // the drag's first second: buffers reach their size
        post(move, centre + engine::Vec2{static_cast<float>(i % 7) * 10 - 30, 0});
        d.step();
    }
    AllocationMeter meter;
    std::size_t frames = 0;
    for (auto _ : state) {
        post(move, centre + engine::Vec2{static_cast<float>(frames % 7) * 10 - 30, 0});
        d.step();
        ++frames;
    }
    meter.report(state, frames);
    labelWithRunningScene(state, kind);
    post(up, centre);
    d.step();
    freshDirector(false);
}

// --- scene changes ---------------------------------------------------------------------

using SceneFactory = engine::Scene* (*)();

// A change of scene as the game makes it: from the scene that comes before it in the day.
struct SceneChange {
    std::string name;
    std::string className;
    SceneFactory from;
    SceneFactory to;
};

std::vector<SceneChange> sceneChanges() {
    std::vector<SceneChange> changes = {
        {"MainMenu", "MainMenu", &Splash::createScene, &MainMenu::createScene},
        {"GamePlaySceneSelection", "GamePlaySceneSelection", &MainMenu::createScene,
         &GamePlaySceneSelection::createScene},
    };
    SceneFactory before = &GamePlaySceneSelection::createScene;
    for (int level = 1; level <= kLevelCount; ++level) {
        const LevelEntry* entry = findLevel(level);
        if (!entry) continue;
        changes.push_back(
            {"level" + std::to_string(level) + "/" + entry->className, entry->className, before, entry->create});
        before = entry->create;
    }
    return changes;
}

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct ChangeFigures {
    double buildMs = 0;       // createScene alone
    double buildFrameMs = 0;  // the frame step that built the scene
    double worstFrameMs = 0;  // the worst frame of the change, the building one included
    double overBudget = 0;    // frames above 33 ms
};

constexpr double kFrameBudgetMs = 1000.0 / 30;
constexpr int kChangeSettleFrames = 60;  // the scene before it: 2 s, its pictures all drawn once
constexpr int kAfterFadeFrames = 30;     // a second of the new scene after its fade

// One frame step, drawn and finished, in milliseconds.
double timedStep() {
    Clock::time_point start = Clock::now();
    engine::Director::instance().step();
    finishGl();
    return msSince(start);
}

// How pictures load: decoded at once on the main thread, premultiplied and uploaded on their
// first draw (as it was), or decoded and premultiplied by the workers and uploaded ahead during
// the fade (as it is). After the display driver's reset, which sets the defaults.
void loadPictures(bool onWorkers) {
    engine::PictureDecoder::instance().setWorkerCount(onWorkers ? engine::PictureDecoder::defaultWorkerCount() : 0);
    engine::TextureCache::instance().setPremultiplyAhead(onWorkers);
    engine::TextureStore::instance().setUploadAheadBudget(onWorkers ? engine::TextureStore::kUploadAheadBytes : 0);
}

ChangeFigures measureChange(const SceneChange& change, bool onWorkers) {
    freshDirector(true);
    loadPictures(onWorkers);
    engine::Director& d = engine::Director::instance();
    d.runWithScene(change.from());
    for (int i = 0; i < kChangeSettleFrames; ++i) d.step();
    finishGl();
    ChangeFigures f;
    // The build runs inside a frame step, on the main-thread queue, as a tap's handler runs.
    engine::MainQueue::instance().post([&f, to = change.to] {
        Clock::time_point start = Clock::now();
        engine::Scene* next = to();
        f.buildMs = msSince(start);
        engine::Director::instance().replaceScene(next, Animations::kSceneFade);
    });
    auto account = [&f](double ms) {
        f.worstFrameMs = std::max(f.worstFrameMs, ms);
        if (ms > kFrameBudgetMs) ++f.overBudget;
    };
    f.buildFrameMs = timedStep();
    account(f.buildFrameMs);
    for (int guard = 0; d.inTransition() && guard < 300; ++guard) account(timedStep());
    for (int i = 0; i < kAfterFadeFrames; ++i) account(timedStep());
    return f;
}

void Change(benchmark::State& state, const SceneChange& change, bool onWorkers) {
    Engine& e = wired();
    if (!e.renderer) return state.SkipWithError(("no headless EGL context: " + e.glError).c_str());
    std::vector<double> build, buildFrame, worst, over;
    for (auto _ : state) {
        ChangeFigures f = measureChange(change, onWorkers);
        state.SetIterationTime(f.buildFrameMs / 1000);
        build.push_back(f.buildMs);
        buildFrame.push_back(f.buildFrameMs);
        worst.push_back(f.worstFrameMs);
        over.push_back(f.overBudget);
    }
    state.counters["build_ms"] = median(build);
    state.counters["build_frame_ms"] = median(buildFrame);
    state.counters["worst_frame_ms"] = median(worst);
    state.counters["frames_over_33ms"] = median(over);
    labelWithRunningScene(state, SceneKind{change.className.c_str(), nullptr, false});
    freshDirector(false);
    loadPictures(true);
}

[[maybe_unused]] const bool registered = [] {
    for (const SceneKind& k : kScenes) {
        std::string name = k.name;
        benchmark::RegisterBenchmark(("Build/" + name + "/cold").c_str(), Build, k, true)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Build/" + name + "/warm").c_str(), Build, k, false)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Steady/" + name + "/gl").c_str(), Steady, k, true)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Steady/" + name + "/nogl").c_str(), Steady, k, false)
            ->Unit(benchmark::kMicrosecond);
        if (k.drags)
            benchmark::RegisterBenchmark(("Drag/" + name + "/nogl").c_str(), Drag, k)->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

// The levels register themselves before main(), in an order this file does not control.
void registerChanges() {
    static const std::vector<SceneChange> changes = sceneChanges();
    for (const SceneChange& c : changes)
        for (bool onWorkers : {false, true})
            benchmark::RegisterBenchmark(("Change/" + c.name + (onWorkers ? "/workers" : "/main_thread")).c_str(),
                                         Change, c, onWorkers)
                ->Iterations(5)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
    registerChanges();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Scenes and pictures go while their GL context still exists; then the wiring is undone.
    Engine& e = wired();
    engine::Director::instance().reset();
    engine::Director::instance().setRenderer(nullptr);
    engine::TextureCache::instance().removeAll();
    e.renderer.reset();
    e.context.reset();
    e.simulated.reset();
    e.setup.shutdown();
    std::error_code ec;
    std::filesystem::remove_all(e.dataDir, ec);
    return 0;
}
