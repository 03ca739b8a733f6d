// Frame fences through EGL_KHR_fence_sync.
#include "proj.linux/FramesInFlight.hpp"

#include <GLES2/gl2.h>

#include <cstring>

namespace host {
namespace {
// Bounds the driver's backlog by putting a fence behind each frame and waiting on the oldest once
// more than kMaxInFlight are queued. The constructor looks up the fence calls on the current
// display, so a context must be current by then. createSync_ doubles as the switch: null means
// frames are only flushed.
bool hasExtension(EGLDisplay display, const char* name) {
    const char* all = eglQueryString(display, EGL_EXTENSIONS);
    if (!all) return false;
    const std::size_t n = std::strlen(name);
    // Accepts whole names only, as one extension's name can begin another's.
    for (const char* at = std::strstr(all, name); at; at = std::strstr(at + n, name))
        if ((at == all || at[-1] == ' ') && (at[n] == ' ' || at[n] == '\0')) return true;
    return false;
}
}  // namespace

FramesInFlight::FramesInFlight() : display_(eglGetCurrentDisplay()) {
    if (display_ == EGL_NO_DISPLAY || !hasExtension(display_, "EGL_KHR_fence_sync")) return;
    createSync_ = reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(eglGetProcAddress("eglCreateSyncKHR"));
    clientWait_ = reinterpret_cast<PFNEGLCLIENTWAITSYNCKHRPROC>(eglGetProcAddress("eglClientWaitSyncKHR"));
    destroySync_ = reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(eglGetProcAddress("eglDestroySyncKHR"));
    // A partial set of calls counts as none.
    if (!createSync_ || !clientWait_ || !destroySync_) createSync_ = nullptr;
}

FramesInFlight::~FramesInFlight() {
    for (EGLSyncKHR fence : fences_) destroySync_(display_, fence);
}

// Needs a non-empty queue. It waits without a time limit.
void FramesInFlight::waitOldest() {
    EGLSyncKHR oldest = fences_.front();
    fences_.pop_front();
    clientWait_(display_, oldest, EGL_SYNC_FLUSH_COMMANDS_BIT_KHR, EGL_FOREVER_KHR);
    destroySync_(display_, oldest);
}

void FramesInFlight::frameIssued() {
    if (!createSync_) {
        glFlush();
        return;
    }
    EGLSyncKHR fence = createSync_(display_, EGL_SYNC_FENCE_KHR, nullptr);
    glFlush();  // the fence and the frame before it go to the driver now, not at the next wait
    // A fence that could not be made is not queued. When a third one is, the loop waits for the
    // first.
    if (fence != EGL_NO_SYNC_KHR) fences_.push_back(fence);
    while (fences_.size() > kMaxInFlight) waitOldest();
}

}  // namespace host
