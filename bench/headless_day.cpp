// The whole day headless, as `./run` plays it without a display: the autoplay from launch to the
// snapshot scene, each figure one run of the real `tessaly` program (found beside this benchmark)
// in a child process. Side by side in one run:
//   Day/fast               --fast as it is: only the frames the photo reads are drawn
//   Day/fast_screenshots   the same with --screenshots, as ./run plays it (105 screenshots, each
//                          a frame drawn, read back and written)
//   Day/every_frame        --fast --draw-every-frame: every frame drawn off-screen (as --fast was)
//   Day/no_draw            --no-draw: no GL context at all (the photo then fails, the autoplay
//                          stops at the party with exit code 1: a slightly different day)
// Counters: the wall time of the child, the virtual time it played (from its summary), their
// ratio (times real time), the frames, and the child's peak resident memory from the kernel's
// accounting (wait4's ru_maxrss).
//   build/headless_day                               all three (every_frame takes minutes)
//   build/headless_day --benchmark_filter=Day/fast   the default alone
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct DayRun {
    bool ok = false;
    int exitCode = -1;
    double wallSeconds = 0;
    double virtualSeconds = 0;
    double frames = 0;
    double peakMb = 0;
};

fs::path programPath() { return fs::read_symlink("/proc/self/exe").parent_path() / "tessaly"; }

// Reads "tessaly: S s of virtual time, N frames" from the child's summary.
void readSummary(const std::string& file, DayRun& run) {
    std::FILE* f = std::fopen(file.c_str(), "r");
    if (!f) return;
    std::array<char, 512> line{};
    while (std::fgets(line.data(), line.size(), f)) {
        double seconds = 0, frames = 0;
        if (std::sscanf(line.data(), "tessaly: %lf s of virtual time, %lf frames", &seconds, &frames) == 2) {
            run.virtualSeconds = seconds;
            run.frames = frames;
        }
    }
    std::fclose(f);
}

DayRun runDay(const std::vector<std::string>& modeArgs) {
    const fs::path work = fs::temp_directory_path() / ("tessaly-day-" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    const std::string out = (work / "out.txt").string();
    std::vector<std::string> args = {programPath().string(),   "--headless",  "--autoplay",        "--data",
                                     (work / "data").string(), "--promo-url", "http://127.0.0.1:9"};
    // "SHOTS" stands for the run's own screenshot folder.
    for (const std::string& a : modeArgs) args.push_back(a == "SHOTS" ? (work / "shots").string() : a);
    DayRun run;
    auto start = std::chrono::steady_clock::now();
    pid_t child = ::fork();
    if (child == 0) {
        if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen("/dev/null", "w", stderr)) ::_exit(126);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    // --no-draw ends with exit code 1 (its photo fails, so the autoplay does not reach the end):
    // a run counts when the program ended by itself and printed its summary.
    if (child > 0 && ::wait4(child, &status, 0, &usage) == child && WIFEXITED(status)) {
        run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        run.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
        run.exitCode = WEXITSTATUS(status);
        readSummary(out, run);
        run.ok = run.virtualSeconds > 0;
    }
    fs::remove_all(work);
    return run;
}

void Day(benchmark::State& state, std::vector<std::string> modeArgs) {
    DayRun run;
    for (auto _ : state) {
        run = runDay(modeArgs);
        state.SetIterationTime(run.wallSeconds);
    }
    if (!run.ok) return state.SkipWithError("the headless autoplay did not run");
    if (run.exitCode != 0) state.SetLabel("exit code " + std::to_string(run.exitCode));
    state.counters["virtual_s"] = run.virtualSeconds;
    state.counters["x_real_time"] = run.virtualSeconds / run.wallSeconds;
    state.counters["frames"] = run.frames;
    state.counters["peak_rss_MB"] = run.peakMb;
}

[[maybe_unused]] const bool registered = [] {
    const std::vector<std::pair<const char*, std::vector<std::string>>> modes = {
        {"Day/fast", {"--fast"}},
        {"Day/fast_screenshots", {"--fast", "--screenshots", "SHOTS"}},
        {"Day/every_frame", {"--fast", "--draw-every-frame"}},
        {"Day/no_draw", {"--fast", "--no-draw"}},
    };
    for (const auto& [name, args] : modes)
        benchmark::RegisterBenchmark(name, Day, args)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
