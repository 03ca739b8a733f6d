// The window host's developer tools: the overlay (DevOverlay) fed from SDL — its keys through an
// SDL event watch, so the window's own event loop stays as it is, and the mouse read once a
// frame — and, with --scene, the scene preview, which the window shows in place of the game with
// the overlay on and checks for changes once a second of real time (a paused game still reloads).
//
// A shown frame: beginFrame() says how many frame steps to run (0 while paused); after them,
// redraw() when there were none (the paused frame, drawn again), then endFrame() puts the overlay
// on top. Main thread only.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "proj.linux/Options.hpp"

struct SDL_Window;
union SDL_Event;

namespace host {

class DevOverlay;
class GameStart;
class ScenePreview;
class Screenshots;
class SimulatedHost;

class WindowTools {
public:
    WindowTools(SDL_Window* window, const Options& options, Screenshots& shots);
    ~WindowTools();
    WindowTools(const WindowTools&) = delete;
    WindowTools& operator=(const WindowTools&) = delete;

    // Starts what the run shows: the preview with --scene, else the game. False when the game did
    // not start (a preview whose file is broken waits for a good version instead).
    bool launch(GameStart& game);
    int beginFrame();
    void redraw(const SimulatedHost& simulated);
    void endFrame();
    // 1 when a preview never loaded a good version of its file, else `code`.
    int exitCode(int code) const;

private:
    static int watch(void* self, SDL_Event* event);
    void pointer();

    SDL_Window* window_;
    std::unique_ptr<DevOverlay> overlay_;
    std::unique_ptr<ScenePreview> preview_;
    std::chrono::steady_clock::time_point started_;
};

}  // namespace host
