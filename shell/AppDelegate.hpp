// The application object: what the host calls when the native side starts, goes to the
// background and comes back. Launching sets up the display driver (30 frames a second, the
// 960 × 640 design space stretched to fill the screen), the asset search paths and scene-file
// lookup, and runs the first scene, Policy. The host owns the window (the view) itself.
// Main thread only.
#pragma once

// The GL context the game asks its host for.
struct GLContextAttrs {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8;
};
// What the last initGLContextAttrs() asked for (a host reads it before it makes the context).
const GLContextAttrs& requestedGLContextAttrs();

class AppDelegate {
public:
    void initGLContextAttrs();
    bool applicationDidFinishLaunching();
    // The part of launching before the first scene: the display driver, the search paths and the
    // scene-file lookup (a host that shows a scene file on its own needs the same set-up).
    static void prepareEngine();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
};
