// A node that shows a picture (or a part of it), tinted by its colour and faded by its opacity.
#pragma once

#include "engine/render/ProgramState.hpp"
#include "engine/render/RenderQueue.hpp"
#include "engine/render/Texture.hpp"
#include "engine/scene/Node.hpp"

namespace engine {

class Sprite : public Node {
public:
    // The picture by asset name; a missing one is a magenta placeholder with a `warn`.
    static Sprite* create(const std::string& pictureName);
    static Sprite* createWithTexture(Texture* texture);
    static Sprite* create() { return make<Sprite>(); }
    Sprite() { setAnchor({0.5f, 0.5f}); }

    // Replaces the picture; the content size follows the new picture.
    void setPicture(const std::string& pictureName);
    void setTexture(Texture* texture);
    Texture* texture() const { return texture_.get(); }
    // The part of the picture shown, in pixels from the top-left.
    void setTextureRect(const Rect& rect);
    const Rect& textureRect() const { return textureRect_; }
    void setFlippedX(bool f) { flippedX_ = f; }
    void setFlippedY(bool f) { flippedY_ = f; }
    void setBlendMode(BlendMode mode) { blend_ = mode; }
    BlendMode blendMode() const { return blend_; }
    // A program state (shader + uniforms) this sprite draws with; null = the standard program.
    void setProgramState(ProgramState* state) { programState_ = state; }
    ProgramState* programState() const { return programState_.get(); }

    void draw(RenderQueue& queue, const Affine& world, float opacity, Color3B color) override;

private:
    RefPtr<Texture> texture_;
    Rect textureRect_;
    bool flippedX_ = false, flippedY_ = false;
    BlendMode blend_ = BlendMode::Premultiplied;
    RefPtr<ProgramState> programState_;
};

}  // namespace engine
