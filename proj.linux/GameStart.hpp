// The game as the host sees it: the application object's four hooks (shell/AppDelegate.hpp), and
// the GL attributes it asks for. Main thread only.
#pragma once

#include <memory>

namespace host {

// The GL context the game asks for.
struct GlAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

class GameStart {
public:
    GameStart();
    ~GameStart();
    GameStart(const GameStart&) = delete;
    GameStart& operator=(const GameStart&) = delete;

    // Before the GL context is made; the answer is what the game asked for.
    GlAttributes initGLContextAttrs();
    // Builds and runs the first scene.
    bool launch();
    // Only the engine set-up of launching (frame rate, design size, search paths), no scene.
    void prepareEngine();
    void enterBackground();
    void enterForeground();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace host
