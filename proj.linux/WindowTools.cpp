// The overlay's keys and mouse from SDL, and the preview's clock in the window.
#include "proj.linux/WindowTools.hpp"

#include <SDL.h>

#include <cstdio>

#include "engine/scene/Director.hpp"
#include "proj.linux/DevOverlay.hpp"
#include "proj.linux/GameStart.hpp"
#include "proj.linux/HostOverlay.hpp"
#include "proj.linux/ScenePreview.hpp"
#include "proj.linux/Screenshots.hpp"

namespace host {

WindowTools::WindowTools(SDL_Window* window, const Options& options, Screenshots& shots)
    : window_(window),
      overlay_(
          std::make_unique<DevOverlay>(options.screenshotDir.empty() ? "tessaly-screenshots" : options.screenshotDir)),
      started_(std::chrono::steady_clock::now()) {
    if (!options.sceneFile.empty()) {
        preview_ = std::make_unique<ScenePreview>(options.sceneFile, options.playAnimation,
                                                  options.traceFile == "-" ? stderr : stdout);
        preview_->setShotHandler([&shots](const std::string& name) { shots.request(name); }, false);
        overlay_->setPreview(preview_.get());
        overlay_->show();
    }
    SDL_AddEventWatch(&WindowTools::watch, this);
}

WindowTools::~WindowTools() { SDL_DelEventWatch(&WindowTools::watch, this); }

bool WindowTools::launch(GameStart& game) {
    if (!preview_) return game.launch();
    game.prepareEngine();
    preview_->start();
    return true;
}

// SDL calls a watch as each event is queued; keyboard and mouse events are queued on the main
// thread while the window's loop pumps them, so the overlay is only touched there.
int WindowTools::watch(void* self, SDL_Event* event) {
    if (event->type != SDL_KEYDOWN) return 1;
    const SDL_KeyboardEvent& key = event->key;
    DevControls& controls = static_cast<WindowTools*>(self)->overlay_->controls();
    bool shift = (key.keysym.mod & KMOD_SHIFT) != 0;
    switch (key.keysym.sym) {
        case SDLK_F1:
            if (!key.repeat) controls.press(DevKey::ToggleOverlay);
            break;
        case SDLK_p:
        case SDLK_PAUSE:
            if (!key.repeat) controls.press(DevKey::Pause);
            break;
        case SDLK_n:
            controls.press(DevKey::Step);  // held down, it keeps stepping
            break;
        case SDLK_f:
            if (!key.repeat) controls.press(DevKey::Fast);
            break;
        case SDLK_F12:
            if (!key.repeat) controls.press(shift ? DevKey::ScreenshotWithOverlay : DevKey::Screenshot);
            break;
        default:
            break;
    }
    return 1;
}

// The mouse in design space, as the window host turns it into the finger.
void WindowTools::pointer() {
    int x = 0, y = 0, ww = 1, wh = 1, dw = 1, dh = 1;
    Uint32 buttons = SDL_GetMouseState(&x, &y);
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    engine::Vec2 pixels{static_cast<float>(x * dw) / static_cast<float>(ww > 0 ? ww : 1),
                        static_cast<float>(y * dh) / static_cast<float>(wh > 0 ? wh : 1)};
    overlay_->setPointer(engine::Director::instance().viewToDesign(pixels), (buttons & SDL_BUTTON_LMASK) != 0);
}

int WindowTools::beginFrame() {
    overlay_->beginFrame();
    if (preview_) {
        auto real = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started_);
        preview_->poll(real.count());
    }
    if (overlay_->controls().shown()) pointer();
    return overlay_->controls().takeFrameSteps();
}

void WindowTools::redraw(const SimulatedHost& simulated) {
    engine::Director::instance().drawFrame();
    drawHostOverlay(simulated);
}

void WindowTools::endFrame() { overlay_->endFrame(); }

int WindowTools::exitCode(int code) const { return preview_ && preview_->loads() == 0 ? 1 : code; }

}  // namespace host
