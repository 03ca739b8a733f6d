// The game as the host sees it: the application object's four hooks. When the build holds the
// game's application object (shell/AppDelegate.hpp) these call it; otherwise a small stand-in
// scene ("HostStandIn") runs, so the host, its options and its scripts work before the game does.
// Main thread only.
#pragma once

#include <memory>

namespace host {

class GameStart {
public:
    GameStart();
    ~GameStart();
    GameStart(const GameStart&) = delete;
    GameStart& operator=(const GameStart&) = delete;

    // Before the GL context is made.
    void initGLContextAttrs();
    // Builds and runs the first scene.
    bool launch();
    void enterBackground();
    void enterForeground();
    bool isStandIn() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace host
