// At most two frames in flight for the headless host. Nothing presents an off-screen frame, so
// nothing makes the main thread wait for the driver: Mesa's rasteriser would fall ever further
// behind, every queued frame holding its commands and vertex data. After each frame the host
// flushes and puts a fence behind it (EGL_KHR_fence_sync); before a third frame goes out it waits
// for the fence of the one two frames back. Without the extension it flushes only.
// Main thread, with the engine context current.
#pragma once

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstddef>
#include <deque>

namespace host {

class FramesInFlight {
public:
    FramesInFlight();
    ~FramesInFlight();
    FramesInFlight(const FramesInFlight&) = delete;
    FramesInFlight& operator=(const FramesInFlight&) = delete;

    // The frame's commands are all issued: hands them to the driver and keeps the count bounded.
    void frameIssued();
    bool fenced() const { return createSync_ != nullptr; }
    std::size_t inFlight() const { return fences_.size(); }
    static constexpr std::size_t kMaxInFlight = 2;

private:
    void waitOldest();

    EGLDisplay display_ = EGL_NO_DISPLAY;
    PFNEGLCREATESYNCKHRPROC createSync_ = nullptr;
    PFNEGLCLIENTWAITSYNCKHRPROC clientWait_ = nullptr;
    PFNEGLDESTROYSYNCKHRPROC destroySync_ = nullptr;
    std::deque<EGLSyncKHR> fences_;
};

}  // namespace host
