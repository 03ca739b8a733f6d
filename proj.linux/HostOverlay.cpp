// Host overlay quads and frame read-back through the render module. The ad stand-ins carry a
// blocky "AD" mark, so a screenshot never passes one off as part of the game.
#include "proj.linux/HostOverlay.hpp"

#include <algorithm>

#include "engine/render/RenderQueue.hpp"
#include "engine/render/Texture.hpp"
#include "engine/scene/Director.hpp"
#include "proj.linux/SimulatedHost.hpp"

#include "engine/capture/ScreenCapture.hpp"
#include "engine/render/GlRenderer.hpp"

namespace host {
namespace {

// A rectangle in design space (origin bottom-left), opaque.
void addRect(engine::RenderQueue& queue, engine::Texture* white, const engine::Rect& r, engine::Color4B color) {
    engine::RenderCommand& c = queue.addQuad(white, engine::BlendMode::Premultiplied);
    engine::setQuad(c, engine::Affine::identity(), r, engine::Rect{0, 0, 1, 1}, color);
}

// "A" and "D" on a 5 x 7 grid, top row first; '#' is a filled cell.
constexpr const char* kGlyphA[7] = {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"};
constexpr const char* kGlyphD[7] = {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."};

// The "AD" mark with its top-left corner at `topLeft`, each grid cell `cell` design points wide.
void addAdMark(engine::RenderQueue& queue, engine::Texture* white, engine::Vec2 topLeft, float cell,
               engine::Color4B color) {
    const char* const* glyphs[2] = {kGlyphA, kGlyphD};
    for (int g = 0; g < 2; ++g) {
        float left = topLeft.x + static_cast<float>(g) * 6 * cell;
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (glyphs[g][row][col] == '#')
                    addRect(queue, white,
                            {left + static_cast<float>(col) * cell, topLeft.y - static_cast<float>(row + 1) * cell,
                             cell, cell},
                            color);
    }
}

}  // namespace

void drawHostOverlay(const SimulatedHost& simulated) {
    if (!simulated.bannerVisible() && !simulated.interstitialShowing()) return;
    engine::GlRenderer* renderer = engine::GlRenderer::active();
    if (!renderer) return;
    engine::Director& director = engine::Director::instance();
    float w = director.designSize().width, h = director.designSize().height;
    // Made for the frames an ad shows only, and gone with them, so no GL object outlives its context.
    engine::RefPtr<engine::Texture> white(new engine::Texture("(host overlay)", 1, 1, {255, 255, 255, 255}, false));
    white->release();
    engine::RenderQueue queue;
    if (simulated.interstitialShowing()) {
        // A dark card with a lighter panel and a close square, like an ad network's full-screen ad.
        addRect(queue, white.get(), {0, 0, w, h}, {26, 26, 41, 255});
        addRect(queue, white.get(), {w / 8, h / 6, w * 3 / 4, h * 2 / 3}, {237, 158, 46, 255});
        addRect(queue, white.get(), {w - w / 12, h - h / 10, w / 24, h / 16}, {217, 217, 217, 255});
        addAdMark(queue, white.get(), {w / 8 + w / 40, h * 5 / 6 - h / 30}, h / 40, {26, 26, 41, 255});
    } else {
        float viewHeight = std::max(director.viewSize().height, 1.0f);
        float strip = std::min(static_cast<float>(simulated.bannerHeight()) * h / viewHeight, h);
        addRect(queue, white.get(), {0, h - strip, w, strip}, {51, 115, 217, 255});
        addRect(queue, white.get(), {w / 3, h - strip * 0.75f, w / 3, strip / 2}, {242, 242, 242, 255});
        // "AD" in the middle of the white bar, and again in a yellow badge at the strip's right end.
        float inBar = strip / 18;  // the mark is 7 cells high and 11 wide
        addAdMark(queue, white.get(), {w / 2 - 5.5f * inBar, h - strip * 0.75f + strip / 2 - inBar}, inBar,
                  {51, 115, 217, 255});
        float cell = strip / 10;
        float badgeW = 14 * cell, badgeX = w - badgeW - strip / 4;
        addRect(queue, white.get(), {badgeX, h - strip * 0.9f, badgeW, strip * 0.8f}, {255, 211, 110, 255});
        addAdMark(queue, white.get(), {badgeX + 1.5f * cell, h - strip * 0.15f}, cell, {26, 26, 41, 255});
    }
    renderer->render(queue);
}

std::optional<engine::Image> grabFrame() {
    engine::Image image;
    if (!engine::readScreen(image.width, image.height, image.rgba) || image.empty()) return std::nullopt;
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;  // the screen is opaque
    return image;
}

}  // namespace host
