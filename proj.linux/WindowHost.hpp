// The desktop window: SDL2, 960×640, resizable, the design area stretched over it, a GLES2
// context through EGL (SDL_HINT_VIDEO_X11_FORCE_EGL: GLX cannot give GLES2 here). The mouse is the
// touch (window pixels → design space), Escape and Backspace are Back, resizing changes the view
// size and the viewport, minimising and restoring are the app's background and foreground, closing
// the window ends the run. Frames are paced to 30 a second of real time unless --fast.
// While the simulated interstitial is up the mouse goes to it, not to the game. With --record, what
// the game is handed is also kept by a Recorder and written as a script when the run ends.
// Main thread only.
// A window needs a display: when SDL can reach none and picks its "offscreen" or "dummy" video
// driver (a stale $DISPLAY, no X or Wayland server), the program refuses the run with
// kExitNoDisplay (canReachDisplay) rather than play in a window nobody sees.
#pragma once

#include <cstdint>
#include <functional>

#include "proj.linux/Options.hpp"

namespace host {

class SimulatedHost;

// The exit code for "no display to open a window on"; ./run then plays headless.
constexpr int kExitNoDisplay = 3;

// Whether a window can be shown: $DISPLAY or $WAYLAND_DISPLAY is set and SDL reaches a display
// server with it. When not, says why on standard error.
bool canReachDisplay();

class WindowHost {
public:
    explicit WindowHost(SimulatedHost& simulated) : simulated_(simulated) {}
    // The whole run; returns the exit code.
    int run(const Options& options);
    // Called at the start of every frame with the frame count, before the window's events are read:
    // a test pushes synthetic SDL events there (SDL_PushEvent) and reads them back as a person's.
    // With SDL's "offscreen" video driver chosen by the test itself (SDL_HINT_VIDEODRIVER), such a
    // window runs with no display; the program's own check (canReachDisplay) still refuses that
    // driver for every normal run.
    void setFrameHook(std::function<void(std::uint64_t frame)> hook) { frameHook_ = std::move(hook); }

private:
    SimulatedHost& simulated_;
    std::function<void(std::uint64_t)> frameHook_;
};

}  // namespace host
