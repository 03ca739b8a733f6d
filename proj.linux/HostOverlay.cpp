// Host overlay drawing and frame read-back with plain GLES2 calls.
#include "proj.linux/HostOverlay.hpp"

#include <algorithm>
#include <cstring>

#include "proj.linux/SimulatedHost.hpp"

#if __has_include("engine/render/GlContext.hpp") && __has_include("engine/render/GlRenderer.hpp")
#include <GLES2/gl2.h>

#include "engine/render/GlContext.hpp"
#include "engine/render/GlRenderer.hpp"
#define TESSALY_HOST_HAVE_GL 1
#endif

namespace host {
#ifdef TESSALY_HOST_HAVE_GL
namespace {

// x, y from the bottom-left, as GL counts.
void fillRect(int x, int y, int w, int h, float r, float g, float b) {
    if (w <= 0 || h <= 0) return;
    glScissor(x, y, w, h);
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

bool bindScreen(int viewWidth, int viewHeight) {
    engine::GlContext* context = engine::GlContext::current();
    if (!context || viewWidth <= 0 || viewHeight <= 0) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, context->screenFramebuffer());
    glViewport(0, 0, viewWidth, viewHeight);
    return true;
}

}  // namespace

void drawHostOverlay(const SimulatedHost& simulated, int viewWidth, int viewHeight) {
    if (!simulated.bannerVisible() && !simulated.interstitialShowing()) return;
    if (!bindScreen(viewWidth, viewHeight)) return;
    glEnable(GL_SCISSOR_TEST);
    if (simulated.interstitialShowing()) {
        // A dark card with a lighter panel and a "close" square, like an ad network's full-screen ad.
        fillRect(0, 0, viewWidth, viewHeight, 0.10f, 0.10f, 0.16f);
        fillRect(viewWidth / 8, viewHeight / 6, viewWidth * 3 / 4, viewHeight * 2 / 3, 0.93f, 0.62f, 0.18f);
        int close = std::max(12, viewHeight / 16);
        fillRect(viewWidth - close * 2, viewHeight - close * 2, close, close, 0.85f, 0.85f, 0.85f);
    } else {
        int h = std::min(simulated.bannerHeight(), viewHeight);
        fillRect(0, viewHeight - h, viewWidth, h, 0.20f, 0.45f, 0.85f);
        fillRect(viewWidth / 3, viewHeight - h + h / 4, viewWidth / 3, h / 2, 0.95f, 0.95f, 0.95f);
    }
    glDisable(GL_SCISSOR_TEST);
    if (engine::GlRenderer* renderer = engine::GlRenderer::active()) renderer->invalidateState();
}

std::optional<engine::Image> grabFrame(int viewWidth, int viewHeight) {
    if (!bindScreen(viewWidth, viewHeight)) return std::nullopt;
    engine::Image image;
    image.width = viewWidth;
    image.height = viewHeight;
    image.rgba.resize(static_cast<std::size_t>(viewWidth) * static_cast<std::size_t>(viewHeight) * 4);
    while (glGetError() != GL_NO_ERROR) {
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, viewWidth, viewHeight, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    if (glGetError() != GL_NO_ERROR) return std::nullopt;
    std::size_t row = static_cast<std::size_t>(viewWidth) * 4;
    std::vector<std::uint8_t> swap(row);
    for (int y = 0; y < viewHeight / 2; ++y) {
        std::uint8_t* top = image.rgba.data() + static_cast<std::size_t>(y) * row;
        std::uint8_t* bottom = image.rgba.data() + static_cast<std::size_t>(viewHeight - 1 - y) * row;
        std::memcpy(swap.data(), top, row);
        std::memcpy(top, bottom, row);
        std::memcpy(bottom, swap.data(), row);
    }
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;  // the screen is opaque
    if (engine::GlRenderer* renderer = engine::GlRenderer::active()) renderer->invalidateState();
    return image;
}
#else
void drawHostOverlay(const SimulatedHost&, int, int) {}
std::optional<engine::Image> grabFrame(int, int) { return std::nullopt; }
#endif

}  // namespace host
