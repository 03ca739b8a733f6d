// A tiny built-in bitmap font for the host's developer overlay: printable ASCII (space to '~') in
// 5 × 7 pixel glyphs on a 6 × 8 cell, baked once into a picture atlas of white glyphs on
// transparency, each font pixel drawn as kFontScale × kFontScale atlas pixels so the text is
// legible at 960 × 640 and stays sharp under the renderer's linear filtering at 1:1. Other
// characters draw as '?'. The engine has no text renderer; this is the host's own, for its tools.
#pragma once

#include <string_view>

#include "engine/base/Color.hpp"
#include "engine/base/Geometry.hpp"
#include "engine/base/Ref.hpp"
#include "engine/render/Image.hpp"

namespace engine {
class RenderQueue;
class Texture;
}  // namespace engine

namespace host {

constexpr int kFontScale = 2;
constexpr float kGlyphWidth = 6 * kFontScale;   // advance per character, design points
constexpr float kGlyphHeight = 8 * kFontScale;  // a glyph's cell, descenders included
constexpr float kLineHeight = 9 * kFontScale;   // from one line of text to the next

// The atlas: 16 cells across, 6 rows, glyph c at cell (c - 32).
engine::Image bakeFontAtlas();

class BitmapFont {
public:
    BitmapFont();
    ~BitmapFont();
    BitmapFont(const BitmapFont&) = delete;
    BitmapFont& operator=(const BitmapFont&) = delete;

    // Adds one quad per visible character; `topLeft` in design space (origin bottom-left, y up),
    // the text runs right and its first line hangs below it. Returns the width drawn.
    float draw(engine::RenderQueue& queue, std::string_view text, engine::Vec2 topLeft, engine::Color4B color) const;
    static float width(std::string_view text) { return static_cast<float>(text.size()) * kGlyphWidth; }

private:
    engine::RefPtr<engine::Texture> atlas_;
};

}  // namespace host
