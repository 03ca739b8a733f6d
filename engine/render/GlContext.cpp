// Headless EGL (Mesa surfaceless platform) and adopted contexts.
#include "engine/render/GlContext.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <string_view>

#include "engine/base/Trace.hpp"
#include "engine/render/TextureStore.hpp"

namespace engine {
namespace {

// Brings up the one GL context the engine draws in, either made through EGL or taken over from a
// host, and ends it together with the objects made in it. g_current is a plain pointer: the caller
// of a factory owns the context, and the destructor clears the pointer. Both factories refuse
// while it is set and fill it as their last step, so a half-built context is never visible through
// current(). The generation moves on when the published context dies, which tells holders of GL
// names that theirs are dead.
GlContext* g_current = nullptr;
std::uint32_t g_generation = 1;

// Returns false so that a bool step can log, report and give up in one return statement. The
// message is logged before it is moved into *error, which may be null.
bool fail(std::string* error, std::string message) {
    logf("GL context: %s", message.c_str());
    if (error) *error = std::move(message);
    return false;
}

// glGetString gives null when no context is current, so an empty result doubles as the "no
// context" answer that adoptCurrent tests for.
std::string describeCurrent() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!version) return {};
    return std::string(version) + " | " + (renderer ? renderer : "?");
}

EGLDisplay surfacelessDisplay(std::string* error) {
    // Querying without a display asks for the client extensions, and yields null on an EGL that
    // has none. This has to be checked before the lookup below, since eglGetProcAddress may return
    // a non-null address for a function that is not supported.
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!extensions || std::string_view(extensions).find("EGL_MESA_platform_surfaceless") == std::string_view::npos) {
        fail(error, "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless missing)");
        return EGL_NO_DISPLAY;
    }
    auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getDisplay) {
        fail(error, "eglGetPlatformDisplayEXT is not available");
        return EGL_NO_DISPLAY;
    }
    EGLDisplay display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) fail(error, "no surfaceless EGL display");
    return display;
}

}  // namespace

GlContext* GlContext::current() { return g_current; }
std::uint32_t GlContext::generation() { return g_generation; }

std::unique_ptr<GlContext> GlContext::createHeadless(int width, int height, std::string* error) {
    if (g_current) {
        fail(error, "an engine GL context already exists");
        return nullptr;
    }
    if (width <= 0 || height <= 0) {
        fail(error, "view size must be positive, got " + std::to_string(width) + "x" + std::to_string(height));
        return nullptr;
    }
    std::unique_ptr<GlContext> context(new GlContext());
    // On failure the unique_ptr destroys the context at once. It is not g_current yet, so the
    // destructor leaves the generation alone and just frees the EGL handles stored so far.
    if (!context->initHeadless(width, height, error)) return nullptr;
    g_current = context.get();
    return context;
}

bool GlContext::initHeadless(int width, int height, std::string* error) {
    headless_ = true;
    EGLDisplay display = surfacelessDisplay(error);
    if (display == EGL_NO_DISPLAY) return false;
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) return fail(error, "eglInitialize failed on the surfaceless display");
    // Stored once initialisation has succeeded, because the destructor takes a non-null display_
    // as leave to make EGL calls on it. Likewise context_ and surface_ are stored as soon as each
    // exists, so every later failure can simply return.
    display_ = display;
    // eglCreateContext makes a context for the API bound on this thread, so the binding comes
    // first.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return fail(error, "EGL cannot bind the OpenGL ES API");
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES2_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // Finding no match is not an EGL error: the call succeeds with a count of 0, hence the second
    // test.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1)
        return fail(error, "no RGBA8 pbuffer config for OpenGL ES 2");
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) return fail(error, "eglCreateContext failed for OpenGL ES 2");
    context_ = context;
    // The pbuffer only makes the context current; drawing goes to the view framebuffer below.
    const EGLint surfaceAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (surface == EGL_NO_SURFACE) return fail(error, "eglCreatePbufferSurface failed");
    surface_ = surface;
    if (!eglMakeCurrent(display, surface, surface, context)) return fail(error, "eglMakeCurrent failed");
    // Needs the context made current just above, as do the GL calls in allocateFramebuffer.
    description_ = describeCurrent();
    if (!allocateFramebuffer(width, height)) return fail(error, "the view framebuffer is incomplete");
    logf("headless GL: %s, view %dx%d", description_.c_str(), width, height);
    return true;
}

std::unique_ptr<GlContext> GlContext::adoptCurrent(std::string* error) {
    if (g_current) {
        fail(error, "an engine GL context already exists");
        return nullptr;
    }
    std::string description = describeCurrent();
    if (description.empty()) {
        fail(error, "no GL context is current on this thread");
        return nullptr;
    }
    // headless_ stays false and the EGL handles stay null, so the destructor makes no EGL calls on
    // the host's context. screenFbo_ stays 0, which is the window's own framebuffer.
    std::unique_ptr<GlContext> context(new GlContext());
    context->description_ = std::move(description);
    // The host's viewport is x, y, width, height; its size serves as the view size until resize
    // reports another.
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    context->width_ = viewport[2];
    context->height_ = viewport[3];
    g_current = context.get();
    return context;
}

// Serves both the first allocation and later resizes: the texture and framebuffer names are made
// once and kept, so a resize leaves screenFramebuffer() unchanged. The new framebuffer stays
// bound, with the viewport covering it.
bool GlContext::allocateFramebuffer(int width, int height) {
    if (!colorTexture_) glGenTextures(1, &colorTexture_);
    glBindTexture(GL_TEXTURE_2D, colorTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps, and this texture has level 0 alone.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    if (!screenFbo_) glGenFramebuffers(1, &screenFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, screenFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture_, 0);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glViewport(0, 0, width, height);
    // Storage allocated from a null pointer has undefined contents, so the view starts as opaque
    // black.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    width_ = width;
    height_ = height;
    return complete;
}

bool GlContext::resize(int width, int height) {
    if (width <= 0 || height <= 0) {
        logf("GL context: ignored resize to %dx%d", width, height);
        return false;
    }
    if (!headless_) {
        width_ = width;
        height_ = height;
        return true;
    }
    // These GL calls reach whichever context is current on the thread, so the headless one must be
    // current here.
    return allocateFramebuffer(width, height);
}

bool GlContext::makeCurrent() {
    // An adopted context has no EGL handles to switch with, so the answer is merely whether it is
    // the engine's context.
    if (!headless_) return g_current == this;
    return eglMakeCurrent(static_cast<EGLDisplay>(display_), static_cast<EGLSurface>(surface_),
                          static_cast<EGLSurface>(surface_), static_cast<EGLContext>(context_));
}

void GlContext::releaseEngineObjects() {
    // Runs while this context can still take GL calls. Deleting the same names later, under
    // another context, could hit that context's objects.
    TextureStore::instance().releaseAll();
    if (screenFbo_) glDeleteFramebuffers(1, &screenFbo_);
    if (colorTexture_) glDeleteTextures(1, &colorTexture_);
    screenFbo_ = colorTexture_ = 0;
    ++g_generation;
}

GlContext::~GlContext() {
    if (g_current == this) {
        // If the headless context cannot be made current, deleting by name would act on some other
        // context. The names are then left to die with this one, and the generation still moves on
        // so that nobody uses them again.
        if (!headless_ || makeCurrent())
            releaseEngineObjects();
        else
            ++g_generation;
        g_current = nullptr;
    }
    if (!display_) return;
    auto display = static_cast<EGLDisplay>(display_);
    // EGL puts off destroying a surface or context that is still current, so both are unbound
    // first.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface_) eglDestroySurface(display, static_cast<EGLSurface>(surface_));
    if (context_) eglDestroyContext(display, static_cast<EGLContext>(context_));
    // The display stays initialised for the life of the process: terminating it unloads the
    // driver, which then leaves its per-draw allocations behind, unreachable; a later context
    // also starts faster on a live display.
    eglReleaseThread();
}

}  // namespace engine
