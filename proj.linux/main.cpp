// The `tessaly` program: the game on the desktop, in a window or headless (docs/hosts.md).
// Exit codes: 0 a normal end, 1 a script that failed or could not be loaded (or a host that could
// not start), 2 a bad command line (or a trace or record file, screenshot, data or asset folder that
// cannot be used), 3 no display for a window (host::kExitNoDisplay).
#include <cstdio>
#include <string>

#include "engine/base/Trace.hpp"
#include "proj.linux/EngineSetup.hpp"
#include "proj.linux/HeadlessHost.hpp"
#include "proj.linux/Options.hpp"
#include "proj.linux/Recorder.hpp"
#include "proj.linux/ScenePreview.hpp"
#include "proj.linux/Screenshots.hpp"
#include "proj.linux/SimulatedHost.hpp"
#include "proj.linux/WindowHost.hpp"

int main(int argc, char** argv) {
    host::ParseResult parsed = host::parseOptions(argc, argv);
    if (!parsed.ok()) {
        std::fprintf(stderr, "tessaly: %s\n%s", parsed.error.c_str(), host::usageText());
        return 2;
    }
    const host::Options& options = parsed.options;
    if (options.help) {
        std::fputs(host::usageText(), stdout);
        return 0;
    }
    std::string problem;
    // Before the display: a play must never be recorded only to be lost at the end.
    if (!options.recordFile.empty() && !host::checkRecordFile(options.recordFile, &problem)) {
        std::fprintf(stderr, "tessaly: --record: %s\n", problem.c_str());
        return 2;
    }
    if (!options.headless && !host::canReachDisplay()) return host::kExitNoDisplay;
    if (!options.screenshotDir.empty() && !host::prepareScreenshotFolder(options.screenshotDir, &problem)) {
        std::fprintf(stderr, "tessaly: --screenshots: %s\n", problem.c_str());
        return 2;
    }
    if (!options.sceneFile.empty()) problem = host::checkPreviewFile(options.sceneFile);
    if (!problem.empty()) {
        std::fprintf(stderr, "tessaly: --scene: %s\n", problem.c_str());
        return 2;
    }
    engine::Trace& trace = engine::Trace::instance();
    trace.setLogToTerminal(!options.quiet);
    if (!trace.openFile(options.traceFile)) {
        std::fprintf(stderr, "tessaly: --trace: cannot write %s\n", options.traceFile.c_str());
        return 2;
    }
    int code = 1;
    {
        host::EngineSetup setup;
        std::string error;
        if (!setup.init(options, !options.headless, &error)) {
            std::fprintf(stderr, "tessaly: %s\n", error.c_str());
            trace.close();
            return 2;
        }
        host::SimulatedHost simulated;
        simulated.install();
        if (options.headless)
            code = host::HeadlessHost(simulated).run(options);
        else
            code = host::WindowHost(simulated).run(options);
        simulated.uninstall();
        setup.shutdown();
    }
    trace.close();
    return code;
}
