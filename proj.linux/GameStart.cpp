// The application object's hooks.
#include "proj.linux/GameStart.hpp"

#include "shell/AppDelegate.hpp"

namespace host {

// Keeps the shell's AppDelegate behind a pointer, so users of the header don't need its type, and
// forwards the host's start and background calls to it.
struct GameStart::Impl {
    AppDelegate app;
};

GameStart::GameStart() : impl_(std::make_unique<Impl>()) {}
GameStart::~GameStart() = default;

GlAttributes GameStart::initGLContextAttrs() {
    // Must run first: the application sets the attributes that the next line reads back.
    impl_->app.initGLContextAttrs();
    const GLContextAttrs& a = requestedGLContextAttrs();
    return {a.redBits, a.greenBits, a.blueBits, a.alphaBits, a.depthBits, a.stencilBits};
}

bool GameStart::launch() { return impl_->app.applicationDidFinishLaunching(); }
void GameStart::prepareEngine() { AppDelegate::prepareEngine(); }
void GameStart::enterBackground() { impl_->app.applicationDidEnterBackground(); }
void GameStart::enterForeground() { impl_->app.applicationWillEnterForeground(); }

}  // namespace host
