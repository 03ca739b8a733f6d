// The GLES2 renderer: draws a frame's RenderQueue in the engine's GL context.
//
// Commands are sorted by (global z, order added) — the order added is scene-graph order — and
// consecutive quads that share GL texture, program and blending go out as one draw call. Quads drawn
// with the standard program take their pictures from the texture store's atlas pages, so neighbours
// showing different pictures still share a draw; the order is never changed. All of a queue's
// vertices go into one reused vertex buffer, drawn with one fixed index buffer; sorting uses a reused
// pointer array, so a steady frame allocates nothing. GL state (program, blending, texture, the
// vertex layout, each program's projection and sampler uniforms) is sent only when it changes.
// Custom commands run in their place between batches; the renderer forgets its cached GL state
// after each one.
//
// The screen projection stretches the design area (the display driver's design size, 960×640) over
// the whole viewport, x and y independently. Inside a render target the projection is that target's
// own size, one design point per pixel.
//
// Blending: premultiplied (ONE, ONE_MINUS_SRC_ALPHA) draws the premultiplied form of a picture;
// additive (SRC_ALPHA, ONE) and straight (SRC_ALPHA, ONE_MINUS_SRC_ALPHA) draw the straight form.
// Needs a current engine GL context (GlContext) for its whole life. Main thread.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "engine/base/Geometry.hpp"
#include "engine/base/Ref.hpp"
#include "engine/render/RenderQueue.hpp"
#include "engine/render/Texture.hpp"
#include "engine/render/TextureStore.hpp"

namespace engine {

class ProgramState;
class ShaderProgram;

struct FrameStats {
    int drawCalls = 0;
    int quads = 0;
    int customCommands = 0;
};

class GlRenderer : public Renderer {
public:
    // The viewport in pixels (the window or the headless view).
    GlRenderer(int viewWidth, int viewHeight);
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // The display driver's renderer (Renderer::display()), when it is a GlRenderer with its context
    // current; else null.
    static GlRenderer* active();

    // On a window resize; the design area is stretched over the new size.
    void setViewport(int width, int height);
    int viewWidth() const { return viewWidth_; }
    int viewHeight() const { return viewHeight_; }

    // Renderer: binds the screen, clears it to black, resets the frame counters.
    void beginFrame() override;
    void render(RenderQueue& queue) override;
    void drawFade(float blackness) override;
    void endFrame() override;

    // Counters since beginFrame (also counting draws into render targets in between).
    const FrameStats& frameStats() const { return stats_; }
    // The counters of the last completed frame.
    const FrameStats& lastFrameStats() const { return lastStats_; }

    // Render targets draw through these: bind the framebuffer, size the viewport and projection.
    void pushTarget(unsigned framebuffer, int width, int height);
    void popTarget();
    unsigned currentFramebuffer() const;
    int currentWidth() const;
    int currentHeight() const;
    // Column-major 4×4 of the current projection (design space or target pixels → clip space).
    const float* projection() const { return projection_; }
    // Forgets the cached GL state (after anyone else touched GL).
    void invalidateState();

private:
    struct GpuVertex {
        float x, y, u, v;
        Color4B color;
    };
    struct Batch {
        const RenderCommand* custom = nullptr;
        std::uint32_t firstQuad = 0, quadCount = 0;
        unsigned textureName = 0;
        ProgramState* state = nullptr;     // null: the standard program
        ShaderProgram* program = nullptr;  // the one drawn (maybe the standard fallback)
        BlendMode blend = BlendMode::Premultiplied;
    };
    // Working arrays of one level of render() (custom commands may render again, nested).
    struct Scratch {
        std::vector<const RenderCommand*> sorted;
        std::vector<GpuVertex> vertices;
        std::vector<Batch> batches;
    };
    struct Target {
        unsigned framebuffer;
        int width, height;
        float designWidth, designHeight;
    };

    void createBuffers();
    void applyTarget();
    void buildBatches(Scratch& s);
    void resolveProgram(Batch& batch);
    void appendQuad(Scratch& s, const RenderCommand& c, const TexturePlacement& at, bool project);
    void uploadVertices(Scratch& s);
    void drawBatch(const Batch& batch);
    void setBlend(BlendMode mode);
    void setProgram(ShaderProgram& program);
    void setVertexBase(std::uint32_t firstQuad);

    int viewWidth_, viewHeight_;
    std::uint32_t generation_;
    unsigned vertexBuffer_ = 0, indexBuffer_ = 0;
    std::size_t vertexBufferBytes_ = 0;
    std::deque<Scratch> scratch_;  // a deque: outer levels keep their references when it grows
    std::size_t depth_ = 0;
    const Scratch* vertexOwner_ = nullptr;  // whose vertices the buffer holds
    std::vector<Target> targets_;
    float projection_[16] = {};
    std::uint32_t projectionVersion_ = 1;  // bumped whenever projection_ changes
    RefPtr<Texture> white_;
    RenderQueue fadeQueue_;
    FrameStats stats_, lastStats_;

    // Cached GL state; reset by invalidateState().
    struct ProgramUniforms {
        unsigned program;
        std::uint32_t projectionVersion;  // of the projection last sent to it (0: none)
        bool samplerSet;
    };
    int boundBlend_ = -1;
    unsigned boundProgram_ = 0, boundTexture_ = 0;
    bool buffersBound_ = false;
    std::int64_t vertexBase_ = -1;  // the quad the attribute pointers start at; -1: not set
    std::vector<ProgramUniforms> uniforms_;
    std::uint64_t seenUploads_ = 0;  // the texture store's upload count when boundTexture_ was last right
};

}  // namespace engine
