// The developer overlay of the window host (F1): frames per second and a frame-time graph, the
// running scene and its virtual time, the boxes of the nodes under the mouse labelled with the
// paths a script would name them by, the touch (the mouse while its button is down, with the trail
// of the last gesture), and, in a scene preview, the file's animations and nodes. While it shows, P
// pauses the game, N steps one frame (pausing first when it runs), F runs four frames per shown
// frame; F12 saves the game's frame and Shift+F12 the frame with the overlay (docs/hosts.md).
//
// It is drawn through the engine's renderer after the game's frame has been shown to screenshots
// and before the window presents it, so the game's screenshots never hold it; it writes nothing to
// the trace. Hidden, its per-frame work is two clock reads and a few stores: nothing is allocated.
// Pausing and stepping are the host's: a paused game does not step at all (its virtual time and
// frame count stand still), so a script or a recording stays frame-exact. Main thread only.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/Geometry.hpp"
#include "engine/base/Ref.hpp"
#include "engine/render/RenderQueue.hpp"

namespace engine {
class Texture;
}

namespace host {

class BitmapFont;
class ScenePreview;

enum class DevKey { ToggleOverlay, Pause, Step, Fast, Screenshot, ScreenshotWithOverlay };

// The keys' state, apart from any window: what shows and how many frame steps run.
class DevControls {
public:
    void press(DevKey key);
    bool shown() const { return shown_; }
    bool paused() const { return paused_; }
    bool fast() const { return fast_; }
    // The frame steps to run before the next frame is shown: 1, 4 at ×4, 0 while paused (1 once
    // after a single step).
    int takeFrameSteps();
    // A screenshot the keys asked for since the last call: 0 none, 1 the game's frame, 2 with the
    // overlay (only while it shows).
    int takeShot();

private:
    bool shown_ = false, paused_ = false, fast_ = false;
    int steps_ = 0;
    int shot_ = 0;
};

class DevOverlay {
public:
    // Key screenshots go to `shotFolder` (created when the first one is saved).
    explicit DevOverlay(std::string shotFolder);
    ~DevOverlay();
    DevOverlay(const DevOverlay&) = delete;
    DevOverlay& operator=(const DevOverlay&) = delete;

    DevControls& controls() { return controls_; }
    void show() { controls_.press(DevKey::ToggleOverlay); }
    // The mouse in design space, and whether its button (the finger) is down.
    void setPointer(engine::Vec2 design, bool down);
    void setPreview(const ScenePreview* preview) { preview_ = preview; }

    // At the top of each shown frame, before any frame step.
    void beginFrame();
    // After the frame steps and the host's own drawing, before the window presents the frame:
    // key screenshots, then the overlay (when shown) through the active renderer.
    void endFrame();

    // What the overlay draws, for tests: filled by endFrame() while shown (also with no renderer).
    const engine::RenderQueue& queue() const { return queue_; }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kSamples = 120;

    void build();
    void buildStatus(float& y);
    void buildGraph(float top);
    void buildPicks();
    void buildTouch();
    void buildPreview();
    void panel(const engine::Rect& r);
    void rect(const engine::Rect& r, engine::Color4B color);
    void line(engine::Vec2 a, engine::Vec2 b, float thickness, engine::Color4B color);
    float text(const char* s, engine::Vec2 topLeft, engine::Color4B color);
    void saveShot(bool withOverlay);

    DevControls controls_;
    std::string shotFolder_;
    std::unique_ptr<BitmapFont> font_;
    engine::RefPtr<engine::Texture> white_;
    engine::RenderQueue queue_;
    const ScenePreview* preview_ = nullptr;
    engine::Vec2 pointer_;
    bool pointerDown_ = false;
    std::array<engine::Vec2, 48> trail_{};
    std::size_t trailLength_ = 0;
    Clock::time_point frameStart_{};
    bool started_ = false;
    std::array<float, kSamples> intervalMs_{};  // from one shown frame to the next
    std::array<float, kSamples> workMs_{};      // the frame's steps and drawing, before the overlay
    std::size_t sample_ = 0, samples_ = 0;
    int shotSequence_ = 0;
};

}  // namespace host
