// The GL context the renderer draws in. Two kinds:
//  - headless: an EGL context on Mesa's surfaceless platform (no display, no GPU needed), drawing
//    into an RGBA8 framebuffer object of the view size, which stands in for the window;
//  - adopted: a context some host (the SDL window) already created and made current; we only use it
//    and draw to its default framebuffer.
// Whatever the kind, destroying the GlContext first deletes every GL object the engine made in it
// (uploaded textures, linked programs, render targets become stale and rebuild in the next context).
// One engine context at a time, on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class GlContext {
public:
    // Null with a one-line reason when EGL, the surfaceless platform or GLES2 is not available.
    static std::unique_ptr<GlContext> createHeadless(int width, int height, std::string* error = nullptr);
    // Wraps the context that is current on this thread (made by the window host); null when none is.
    static std::unique_ptr<GlContext> adoptCurrent(std::string* error = nullptr);
    // The engine context in use, or null (the pixel hit test and captures fall back without one).
    static GlContext* current();
    // Bumped every time an engine context ends: GL names recorded under an older value are dead.
    static std::uint32_t generation();

    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    bool isHeadless() const { return headless_; }
    // Headless only: makes this context current again (after someone else's was).
    bool makeCurrent();
    // The framebuffer that stands for the screen: the headless view FBO, or 0 (the window's).
    unsigned screenFramebuffer() const { return screenFbo_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Headless: reallocates the view framebuffer. Adopted: records the window's new size.
    bool resize(int width, int height);
    // "OpenGL ES 3.2 Mesa … | llvmpipe …", for logs.
    const std::string& description() const { return description_; }

private:
    GlContext() = default;
    bool initHeadless(int width, int height, std::string* error);
    bool allocateFramebuffer(int width, int height);
    void releaseEngineObjects();

    bool headless_ = false;
    void* display_ = nullptr;
    void* context_ = nullptr;
    void* surface_ = nullptr;
    unsigned screenFbo_ = 0;
    unsigned colorTexture_ = 0;
    int width_ = 0, height_ = 0;
    std::string description_;
};

}  // namespace engine
