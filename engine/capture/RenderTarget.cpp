// Framebuffer objects, drawing into them and reading them back.
#include "engine/capture/RenderTarget.hpp"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstring>

#include "engine/base/Misuse.hpp"
#include "engine/base/Trace.hpp"
#include "engine/render/GlContext.hpp"
#include "engine/render/GlRenderer.hpp"
#include "engine/scene/Node.hpp"

namespace engine {

// Draws scene nodes into an offscreen texture and copies pixels back to memory. create needs an
// active GL renderer and returns a pooled object, so a caller that keeps it must retain it. begin
// makes the framebuffer through ensure when there is none for the current GL context, and pushes
// it on the renderer; end pops it. drawNode and readPixels use the pass that is open, or open and
// close one of their own. readFramebuffer does the reading, clipped to the framebuffer.
RenderTarget* RenderTarget::create(int width, int height) {
    if (!GlRenderer::active()) {
        logf("render target %dx%d: no GL renderer", width, height);
        return nullptr;
    }
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        logf("render target: unusable size %dx%d", width, height);
        return nullptr;
    }
    RenderTarget* target = make<RenderTarget>(width, height);
    if (!target->ensure()) return nullptr;  // the pool frees it
    return target;
}

RenderTarget::RenderTarget(int width, int height) : width_(width), height_(height) {}

RenderTarget::~RenderTarget() {
    assert(!active_ && "render target destroyed between begin and end");
    destroy();
}

void RenderTarget::destroy() {
    // Names are deleted only in the context generation that made them; in a later one the same
    // numbers could belong to other objects.
    if (generation_ == GlContext::generation() && GlContext::current()) {
        if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
        if (texture_) glDeleteTextures(1, &texture_);
    }
    framebuffer_ = texture_ = 0;
}

bool RenderTarget::ensure() {
    if (!GlContext::current()) return false;
    if (framebuffer_ && generation_ == GlContext::generation()) return true;
    framebuffer_ = texture_ = 0;  // names of an ended context died with it
    generation_ = GlContext::generation();
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // No mipmaps are made, so the default minifying filter would leave the texture incomplete; ES
    // 2.0 also demands edge clamping when a side is not a power of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        // Storage made from a null pointer has undefined contents, so a new target is cleared to
        // transparent black.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    // The calls above change GL bindings without the renderer, so state it has remembered may no
    // longer hold.
    if (GlRenderer* renderer = GlRenderer::active()) renderer->invalidateState();
    if (!complete) {
        logf("render target %dx%d: framebuffer incomplete", width_, height_);
        destroy();
    }
    return complete;
}

bool RenderTarget::begin() {
    if (active_) {
        misuse("render target begun twice (end() first)");
        return false;
    }
    renderer_ = GlRenderer::active();
    if (!renderer_ || !ensure()) {
        logf("render target %dx%d: nothing to draw with (no GL renderer)", width_, height_);
        renderer_ = nullptr;
        return false;
    }
    renderer_->pushTarget(framebuffer_, width_, height_);
    active_ = true;
    return true;
}

bool RenderTarget::begin(Color4F clearColor) {
    if (!begin()) return false;
    clear(clearColor);
    return true;
}

void RenderTarget::clear(Color4F c) {
    if (!active_) return;
    GLboolean mask[4];
    // glClear obeys the color mask, so all channels are opened for it and the earlier mask is put
    // back.
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(c.r, c.g, c.b, c.a);
    glClear(GL_COLOR_BUFFER_BIT);
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
}

void RenderTarget::end() {
    if (!active_) return;
    active_ = false;
    renderer_->popTarget();
    renderer_ = nullptr;
}

void RenderTarget::drawNode(Node& node, const Affine& parentToTarget) {
    bool own = !active_;
    if (own && !begin()) return;
    queue_.clear();
    node.visit(queue_, parentToTarget, 1.0f, Color3B::white());
    renderer_->render(queue_);
    if (own) end();
}

bool RenderTarget::readPixels(int x, int y, int w, int h, std::vector<std::uint8_t>& out) {
    if (w <= 0 || h <= 0) return false;
    std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    if (out.size() < bytes) out.resize(bytes);
    return readPixels(x, y, w, h, out.data());
}

bool RenderTarget::readPixels(int x, int y, int w, int h, std::uint8_t* out) {
    if (w <= 0 || h <= 0) return false;
    if (active_) {
        readFramebuffer(width_, height_, x, y, w, h, out);
        return true;
    }
    // begin() without a color keeps what was drawn before, unless ensure() has to make a new,
    // empty framebuffer for a new context.
    if (!begin()) return false;
    readFramebuffer(width_, height_, x, y, w, h, out);
    end();
    return true;
}

void readFramebuffer(int fbWidth, int fbHeight, int x, int y, int w, int h, std::uint8_t* out) {
    // Parts of the request outside the framebuffer are not read and stay transparent black.
    std::memset(out, 0, static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    int x1 = std::min(x + w, fbWidth), y1 = std::min(y + h, fbHeight);
    if (x1 <= x0 || y1 <= y0) return;
    // RGBA rows are multiples of 4 bytes, but an alignment of 8 set elsewhere would pad rows of
    // odd width.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (x0 == x && x1 == x + w) {
        // Whole rows: one read straight into place.
        glReadPixels(x0, y0, w, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE,
                     out + static_cast<std::size_t>(y0 - y) * static_cast<std::size_t>(w) * 4);
        return;
    }
    for (int row = y0; row < y1; ++row) {
        // Clipped columns leave gaps between the rows in out, so each row is read to its own
        // offset. With x = -10 and w = 20, x0 is 0: row y lands at (0 * 20 + 10) * 4 = 40 and the
        // next one at 120.
        std::size_t at =
            (static_cast<std::size_t>(row - y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x0 - x)) * 4;
        glReadPixels(x0, row, x1 - x0, 1, GL_RGBA, GL_UNSIGNED_BYTE, out + at);
    }
}

}  // namespace engine
