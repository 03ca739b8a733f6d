// PixelCollision: pixel-accurate hit tests on sprites, a process-wide singleton.
//
// collidesWithPoint asks whether the sprite's pixel under a point has any red; collidesWithSprite
// asks whether two sprites overlap with opaque pixels. Both draw the sprites at their screen places
// into an off-screen target of the window size and read back only what they need (one pixel, or the
// overlap of the two boxes) into one buffer that only ever grows.
//
// The sprite test paints the first sprite red and the second blue with the solid-colour shader and
// additive blending (source alpha, one): an overlap pixel has red, blue and an alpha above 50.
// Afterwards both sprites draw with the standard program and premultiplied blending again.
//
// With no GL renderer (game logic tests, a headless run without EGL) the same pictures are "drawn"
// from the decoded pixels into the same buffer on the CPU, so the tests still answer and terminate.
// Rendering thread only; never while the display driver is drawing a frame.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/Geometry.hpp"
#include "engine/base/Ref.hpp"
#include "engine/capture/RenderTarget.hpp"
#include "engine/render/ProgramState.hpp"
#include "engine/render/RenderQueue.hpp"
#include "engine/render/ShaderProgram.hpp"
#include "engine/scene/Node.hpp"
#include "engine/scene/Sprite.hpp"

class PixelCollision {
public:
    // A node never added to a scene, visited by hand after the sprites: its drawing reads the
    // rectangle [readPoint, readPoint + readSize) of the bound framebuffer into its buffer.
    class PixelReaderNode : public engine::Node {
    public:
        static PixelReaderNode* create(const engine::Vec2& position);
        explicit PixelReaderNode(const engine::Vec2& position);
        ~PixelReaderNode() override;

        // Grows the buffer when the new area is larger than any before; never clears it.
        void setReadSize(const engine::Size& size);
        void setReadPoint(const engine::Vec2& point) { readPoint_ = point; }
        engine::Size readSize() const { return readSize_; }
        engine::Vec2 readPoint() const { return readPoint_; }
        std::uint8_t* pixelBuffer() { return pixelBuffer_; }
        const std::uint8_t* pixelBuffer() const { return pixelBuffer_; }
        std::size_t bufferBytes() const { return bufferBytes_; }
        // How many times the buffer was (re)allocated, for tests of its reuse.
        int allocations() const { return allocations_; }

        void draw(engine::RenderQueue& queue, const engine::Affine& world, float opacity,
                  engine::Color3B color) override;
        void onDraw();

    private:
        static void runRead(void* self);

        engine::Vec2 readPoint_;
        engine::Size readSize_;
        std::uint8_t* pixelBuffer_ = nullptr;  // C allocator
        std::size_t bufferBytes_ = 0;
        int allocations_ = 0;
    };

    // What renderSprite queues in front of a sprite: sets the mask colour on its program state.
    struct MaskCommand {
        engine::Sprite* sprite = nullptr;
        bool first = true;
    };

    static PixelCollision* getInstance();
    static void destroyInstance();
    virtual ~PixelCollision();
    PixelCollision(const PixelCollision&) = delete;
    PixelCollision& operator=(const PixelCollision&) = delete;

    // point is in the space of the sprite's parent (the space of its position).
    bool collidesWithPoint(engine::Sprite* sprite, const engine::Vec2& point);
    bool collidesWithSprite(engine::Sprite* a, engine::Sprite* b, bool pixelPerfect);
    bool collidesWithSprite(engine::Sprite* a, engine::Sprite* b) { return collidesWithSprite(a, b, true); }
    // The overlap of two world-space rectangles, in pixels.
    engine::Rect getIntersection(const engine::Rect& r1, const engine::Rect& r2) const;
    // Set-up and restore steps of the sprite test; renderSprite returns the position it replaced.
    engine::Vec2 renderSprite(engine::Sprite* sprite, MaskCommand& command, bool first);
    void resetSprite(engine::Sprite* sprite, const engine::Vec2& position);

    engine::ShaderProgram* solidColourProgram() const { return solidColourProgram_.get(); }
    engine::RenderTarget* offscreenTarget() const { return offscreenTarget_.get(); }
    PixelReaderNode* readerNode() const { return readerNode_.get(); }
    // Whether the last test drew through GL (false: answered from the decoded pictures).
    bool lastTestUsedGl() const { return lastUsedGl_; }

private:
    PixelCollision();
    static void applyMask(void* command);
    bool ensureGl();
    void readBack(engine::GlRenderer& renderer);
    void drawPointOnCpu(engine::Sprite* sprite);
    void drawMasksOnCpu(engine::Sprite* a, engine::Sprite* b);

    static PixelCollision* s_instance;

    engine::RefPtr<engine::ShaderProgram> solidColourProgram_;
    engine::RefPtr<engine::ProgramState> solidState_;  // shared by both sprites, as one program
    engine::RefPtr<engine::RenderTarget> offscreenTarget_;
    engine::RefPtr<PixelReaderNode> readerNode_;
    engine::RenderQueue queue_;
    int targetWidth_ = 0, targetHeight_ = 0;
    bool lastUsedGl_ = false;
};
