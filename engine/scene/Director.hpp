// The display driver: one running scene, scene replacement through a fade, and the frame step.
//
// Time is virtual. The host calls step() once per frame; frame n starts at n / fps seconds, counted
// in whole microseconds, so frame times never drift. One step, in order:
//   1. advance the clock; start a scene replacement requested outside the frame (`scene` event);
//   2. run the main-thread tasks (host messages, input, HTTP and capture completions);
//   3. advance node updates and actions (not while paused: every timer freezes);
//   4. advance the transition; when it ends the old scene leaves and dies (`scene_ready`); a
//      replacement requested during this frame starts now;
//   5. settle the pictures asked for (TextureCache::settlePending), unless a scene being built or
//      faded in is not shown yet; draw through the renderer, when there is one;
//   6. drain the release pool; run the frame-end hooks (the settings store saves here).
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/base/Geometry.hpp"
#include "engine/base/Ref.hpp"
#include "engine/base/Time.hpp"
#include "engine/render/RenderQueue.hpp"
#include "engine/scene/ActionManager.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/scene/Scheduler.hpp"

namespace engine {

class Director {
public:
    static Director& instance();

    // Back to the state of a fresh process: no scene, time zero (tests, and between runs).
    void reset();

    // --- view ---
    Size designSize() const { return designSize_; }
    void setDesignSize(Size s) {
        designSize_ = s;
        if (Renderer* r = Renderer::display()) r->setDesignSize(s);
    }
    // The screen in pixels; the design area is stretched to fill it along x and y independently.
    void setViewSize(Size pixels) { viewSize_ = pixels; }
    Size viewSize() const { return viewSize_; }
    // A point in view pixels (origin top-left, y down) in design space (origin bottom-left, y up).
    Vec2 viewToDesign(Vec2 viewPixels) const;
    Vec2 designToView(Vec2 design) const;

    // --- frames ---
    void setFramesPerSecond(int fps) { fps_ = fps > 0 ? fps : 30; }
    int framesPerSecond() const { return fps_; }
    void step();
    Micros time() const { return time_; }
    std::uint64_t frame() const { return frame_; }
    // The frame loop stops: updates, actions and transitions freeze until resume().
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }

    // --- scenes ---
    // The first scene: it enters at once, without a transition.
    void runWithScene(Scene* scene);
    // Replaces the running scene through a fade of that duration (0: at once), starting after this
    // frame's actions (or after a running fade). The old scene keeps running during the fade and dies
    // after it.
    void replaceScene(Scene* scene, Micros fade);
    Scene* runningScene() const { return running_.get(); }
    bool inTransition() const { return static_cast<bool>(outgoing_); }
    // Ends the program after this frame (the host checks it).
    void requestExit() { exitRequested_ = true; }
    bool exitRequested() const { return exitRequested_; }

    // --- services ---
    Scheduler& scheduler() { return scheduler_; }
    ActionManager& actionManager() { return actions_; }
    // The renderer every frame draws through (Renderer::display()); it gets the design size.
    void setRenderer(Renderer* renderer) {
        Renderer::setDisplay(renderer);
        if (renderer) renderer->setDesignSize(designSize_);
    }
    Renderer* renderer() const { return Renderer::display(); }
    // Draws the current frame again (captures use it outside the frame step).
    void drawFrame();
    // Whether step() draws every frame (the default). A headless host that only needs a picture
    // now and then turns it off and draws on demand with drawFrame() (a capture draws itself);
    // drawing changes no state of the game, so the run is the same either way.
    // Pictures are then premultiplied when first drawn, not ahead on the decoders.
    void setDrawsEveryFrame(bool every);
    bool drawsEveryFrame() const { return drawsEveryFrame_; }
    int addFrameEndHook(std::function<void()> hook);
    void removeFrameEndHook(int id);
    // Run by reset(), after the scenes have left: the modules above the scene graph (the event
    // dispatcher) go back to their fresh state through these. For the life of the process.
    void addResetHook(std::function<void()> hook) { resetHooks_.push_back(std::move(hook)); }

private:
    Director() = default;
    void startPendingReplacement();
    void dropPending();
    void advanceTransition(Micros dt);
    bool newSceneHidden() const;
    void finishTransition();

    Size designSize_{960, 640};
    Size viewSize_{960, 640};
    int fps_ = 30;
    Micros time_ = 0;
    std::uint64_t frame_ = 0;
    bool paused_ = false;
    bool exitRequested_ = false;
    bool drawsEveryFrame_ = true;

    RefPtr<Scene> running_;
    RefPtr<Scene> outgoing_;  // during a transition
    RefPtr<Scene> pending_;
    Micros pendingFade_ = 0;
    Micros fadeDuration_ = 0;
    Micros fadeElapsed_ = 0;
    bool transitionStartedThisFrame_ = false;

    Scheduler scheduler_;
    ActionManager actions_;
    RenderQueue queue_;
    int nextHook_ = 1;
    std::vector<std::pair<int, std::function<void()>>> frameEndHooks_;
    std::vector<std::function<void()>> resetHooks_;
};

}  // namespace engine
