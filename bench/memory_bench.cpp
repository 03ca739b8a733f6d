// Resident memory of a whole day: the peak RSS of the headless autoplay from launch to the end of
// the last level that has a playthrough, once drawing every frame off-screen and once with no GL
// context at all (--no-draw). The difference is what drawing costs: the driver's copies of the
// textures, its framebuffers and command buffers. Each figure is one run of the real `tessaly`
// program (found beside this benchmark) in a child process, read from the kernel's accounting.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct DayRun {
    bool ok = false;
    double peakMb = 0;
    double frames = 0;
};

fs::path programPath() { return fs::read_symlink("/proc/self/exe").parent_path() / "tessaly"; }

// Runs the program with its output to a file, then reads the frame count from the summary line.
DayRun runDay(bool draw) {
    const fs::path work = fs::temp_directory_path() / ("tessaly-day-" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    const std::string out = (work / "out.txt").string(), data = (work / "data").string();
    std::vector<std::string> args = {
        programPath().string(), "--headless",        "--autoplay", "--fast", "--data", data,
        "--promo-url",          "http://127.0.0.1:9"};
    if (!draw) args.emplace_back("--no-draw");
    DayRun run;
    pid_t child = ::fork();
    if (child == 0) {
        std::freopen(out.c_str(), "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child > 0 && ::wait4(child, &status, 0, &usage) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        run.ok = true;
        run.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
        if (std::FILE* f = std::fopen(out.c_str(), "r")) {
            std::array<char, 512> line{};
            while (std::fgets(line.data(), line.size(), f)) {
                double seconds = 0, frames = 0;
                if (std::sscanf(line.data(), "tessaly: %lf s of virtual time, %lf frames", &seconds, &frames) == 2)
                    run.frames = frames;
            }
            std::fclose(f);
        }
    }
    fs::remove_all(work);
    return run;
}

void BM_WholeDayPeakResident(benchmark::State& state) {
    const bool draw = state.range(0) != 0;
    DayRun run;
    for (auto _ : state) run = runDay(draw);
    if (!run.ok) {
        state.SkipWithError("the headless autoplay did not run to its end");
        return;
    }
    state.counters["peak_rss_MB"] = run.peakMb;
    state.counters["frames"] = run.frames;
    state.SetLabel(draw ? "drawing every frame" : "--no-draw");
}
BENCHMARK(BM_WholeDayPeakResident)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
