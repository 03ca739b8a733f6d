// Sprite: picture, sub-rectangle and the quad it draws.
#include "engine/scene/Sprite.hpp"

#include <cmath>

namespace engine {

// Shows a texture, or a rectangle of it, as one quad. Choosing a picture sets the texture, which
// resets the rectangle to the whole picture, which in turn sets the content size; draw() then
// turns the rectangle into texture coordinates and the content size into the quad.
Sprite* Sprite::create(const std::string& pictureName) {
    Sprite* s = make<Sprite>();
    s->setPicture(pictureName);
    return s;
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    Sprite* s = make<Sprite>();
    s->setTexture(texture);
    return s;
}

void Sprite::setPicture(const std::string& pictureName) { setTexture(TextureCache::instance().get(pictureName)); }

void Sprite::setTexture(Texture* texture) {
    texture_ = texture;
    // With no texture the old rectangle and size stay, and draw() adds nothing.
    if (!texture) return;
    setTextureRect({0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())});
}

void Sprite::setTextureRect(const Rect& rect) {
    textureRect_ = rect;
    // A size set after this stretches the picture, since only the quad follows it.
    setContentSize(rect.size);
}

void Sprite::draw(RenderQueue& queue, const Affine& world, float opacity, Color3B color) {
    if (!texture_ || opacity <= 0.0f) return;
    float w = static_cast<float>(texture_->width()), h = static_cast<float>(texture_->height());
    Rect uv{textureRect_.minX() / w, textureRect_.minY() / h, textureRect_.size.width / w,
            textureRect_.size.height / h};
    // A negative width mirrors: start 0.25 and width 0.5 become 0.75 and -0.5.
    if (flippedX_) uv = {uv.maxX(), uv.minY(), -uv.size.width, uv.size.height};
    if (flippedY_) uv = {uv.minX(), uv.maxY(), uv.size.width, -uv.size.height};
    auto a = static_cast<std::uint8_t>(std::lround(opacity * 255.0f));
    Color4B c{color.r, color.g, color.b, a};
    if (blend_ == BlendMode::Premultiplied)
        c = {static_cast<std::uint8_t>(color.r * a / 255), static_cast<std::uint8_t>(color.g * a / 255),
             static_cast<std::uint8_t>(color.b * a / 255), a};
    RenderCommand& cmd = queue.addQuad(texture_.get(), blend_, programState_.get());
    setQuad(cmd, world, Rect{0, 0, contentSize().width, contentSize().height}, uv, c);
}

}  // namespace engine
