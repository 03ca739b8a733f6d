// An off-screen RGBA8 render target (a framebuffer object with a texture) drawn through the
// GlRenderer, with pixel read-back.
//
//   target->begin(Color4F{0, 0, 0, 0});   // bind, set viewport and projection, clear
//   renderer.render(queue);               // or target->drawNode(node, transform)
//   target->readPixels(x, y, w, h, buffer);
//   target->end();                        // back to whatever was bound before
//
// The target's space is its pixels: (0, 0) is the lower-left pixel, one design point per pixel.
// Pixels read come back 4 bytes each (R, G, B, A), rows from the bottom up, as GL reads them.
// It draws through the display driver's renderer (GlRenderer::active()), found at each begin, so a
// target outlives a renderer or context being replaced: when the context ends the framebuffer is
// rebuilt (cleared) on next use. Main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/Color.hpp"
#include "engine/base/Geometry.hpp"
#include "engine/base/Ref.hpp"
#include "engine/render/RenderQueue.hpp"

namespace engine {

class GlRenderer;
class Node;

class RenderTarget : public Ref {
public:
    // Owned by the release pool; null (logged) when there is no renderer or the size is unusable.
    static RenderTarget* create(int width, int height);
    RenderTarget(int width, int height);
    ~RenderTarget() override;

    int width() const { return width_; }
    int height() const { return height_; }
    bool isActive() const { return active_; }

    // Draws into this target from now until end(); begin(clear) clears it first.
    bool begin();
    bool begin(Color4F clear);
    void clear(Color4F color);
    void end();
    // Draws a node subtree into the target now (between begin and end, or on its own), with the
    // given transform in place of the node's parents.
    void drawNode(Node& node, const Affine& parentToTarget);
    // Reads a rectangle of the target into `out`, which grows to w × h × 4 bytes when smaller and is
    // never shrunk. Parts of the rectangle outside the target read as zero. False without GL.
    bool readPixels(int x, int y, int w, int h, std::vector<std::uint8_t>& out);
    // The same into caller memory of at least w × h × 4 bytes.
    bool readPixels(int x, int y, int w, int h, std::uint8_t* out);

    unsigned framebuffer() const { return framebuffer_; }
    unsigned texture() const { return texture_; }

private:
    bool ensure();
    void destroy();

    GlRenderer* renderer_ = nullptr;  // while active
    int width_, height_;
    unsigned framebuffer_ = 0, texture_ = 0;
    std::uint32_t generation_ = 0;
    bool active_ = false;
    RenderQueue queue_;
};

// Reads a rectangle of the framebuffer bound now into caller memory (rows bottom-up, RGBA), the
// parts outside the framebuffer's size set to zero.
void readFramebuffer(int fbWidth, int fbHeight, int x, int y, int w, int h, std::uint8_t* out);

}  // namespace engine
