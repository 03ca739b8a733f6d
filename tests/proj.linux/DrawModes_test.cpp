// A drawn frame is the same picture whether or not the frames before it were drawn, and a run is
// the same whichever frames are drawn: the launch and the start of level 1, headless, once drawing
// every frame (--draw-every-frame) and once only the frames its screenshots read (--fast's
// default). The traces must be equal event for event and frame for frame, and every screenshot
// equal byte for byte. The pictures decode on worker threads in both runs, at speeds that differ
// from run to run, so this also checks that nothing a run shows or records depends on when a
// decode finishes. In one process, without a promotion server (its answers come in real time).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bridge/GameConfig.hpp"
#include "engine/base/Trace.hpp"
#include "engine/render/GlContext.hpp"
#include "engine/storage/Settings.hpp"
#include "proj.linux/EngineSetup.hpp"
#include "proj.linux/HeadlessHost.hpp"
#include "proj.linux/Options.hpp"
#include "proj.linux/SimulatedHost.hpp"
#include "services/GameRandom.hpp"

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kFrames = 1200;  // 40 s: policy, splash, title, map, the start of level 1

struct DrawnRun {
    int exitCode = -1;
    std::vector<std::string> events;  // every event but the log lines, effect ids from the run's first
    fs::path shots;
};

DrawnRun runHeadless(const fs::path& root, bool everyFrame) {
    engine::Settings::instance().reset();
    resetGameRandom();
    host::Options options;
    options.headless = true;
    options.autoplay = true;
    options.fast = true;
    options.drawEveryFrame = everyFrame;
    options.frames = kFrames;
    options.dataDir = (root / "data").string();
    options.screenshotDir = (root / "shots").string();
    DrawnRun run;
    run.shots = options.screenshotDir;
    std::int64_t firstId = -1;
    int observer = engine::Trace::instance().addObserver([&](const engine::TraceEvent& e) {
        if (e.ev == "log") return;
        std::string line = e.json;
        if (e.ev == "effect" || e.ev == "effect_stop") {
            std::int64_t id = e["id"].asInt();
            if (firstId < 0) firstId = id;
            std::string written = "\"id\":" + std::to_string(id);
            if (std::size_t at = line.rfind(written); at != std::string::npos)
                line.replace(at, written.size(), "\"id\":" + std::to_string(id - firstId + 1));
        }
        run.events.push_back(line);
    });
    {
        host::EngineSetup setup;
        std::string error;
        EXPECT_TRUE(setup.init(options, false, &error)) << error;
        setPromotionBaseUrl("");
        host::SimulatedHost simulated;
        simulated.install();
        run.exitCode = host::HeadlessHost(simulated).run(options);
        simulated.uninstall();
        setup.shutdown();
    }
    engine::Trace::instance().removeObserver(observer);
    return run;
}

std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DrawModes, DrawingOnlyTheFramesReadGivesTheSameRunAndTheSamePictures) {
    std::string reason;
    if (!engine::GlContext::createHeadless(16, 16, &reason)) GTEST_SKIP() << "no headless EGL context: " << reason;
    const char* base = std::getenv("TESSALY_TEST_TMP");
    // One folder per process: runs side by side (another build tree, a repeat) never share it.
    fs::path root = fs::path(base && *base ? base : fs::temp_directory_path().string()) /
                    ("draw-modes-" + std::to_string(::getpid()));
    fs::remove_all(root);
    DrawnRun every = runHeadless(root / "every-frame", true);
    DrawnRun demand = runHeadless(root / "on-demand", false);
    EXPECT_EQ(every.exitCode, 0);
    EXPECT_EQ(demand.exitCode, 0);
    ASSERT_FALSE(every.events.empty());
    for (std::size_t i = 0; i < std::min(every.events.size(), demand.events.size()); ++i)
        ASSERT_EQ(every.events[i], demand.events[i]) << "event " << i << " differs";
    EXPECT_EQ(every.events.size(), demand.events.size());

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(every.shots)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_GE(names.size(), 4u) << "a screenshot at each launch scene";
    for (const std::string& name : names) {
        ASSERT_TRUE(fs::exists(demand.shots / name)) << name << " was not taken drawing on demand";
        EXPECT_TRUE(bytesOf(every.shots / name) == bytesOf(demand.shots / name))
            << "screenshot " << name << " differs between drawing every frame and on demand";
    }
    fs::remove_all(root);
}

}  // namespace
