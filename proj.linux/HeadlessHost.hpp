// --headless: no window. The game draws into an off-screen EGL context (Mesa's surfaceless
// platform, 960×640); when no such context can be made the run goes on without a renderer (one
// `warn`), since the game logic, the trace and the scripts need no pixels. Frames follow each other
// with no waiting. Main thread only.
#pragma once

#include "proj.linux/Options.hpp"

namespace host {

class SimulatedHost;

class HeadlessHost {
public:
    explicit HeadlessHost(SimulatedHost& simulated) : simulated_(simulated) {}
    // The whole run; returns the exit code.
    int run(const Options& options);

private:
    SimulatedHost& simulated_;
};

}  // namespace host
