// What a frame draws, as a flat list of commands collected by Node::visit and consumed by a
// renderer: textured quads (sprites, particles, the progress bar) and custom commands. The renderer
// sorts by global z, then by the order the commands were added (scene-graph order), and batches
// consecutive quads that share texture, program and blending. The queue's storage is reused from
// frame to frame, so a steady frame allocates nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/Color.hpp"
#include "engine/base/Geometry.hpp"

namespace engine {

class ProgramState;
class Texture;

enum class BlendMode : std::uint8_t { Premultiplied, Additive, Straight };

struct QuadVertex {
    Vec2 position;  // design space
    Vec2 uv;
    Color4B color;  // premultiplied by opacity when the blend mode is Premultiplied
};

struct RenderCommand {
    enum class Kind : std::uint8_t { Quad, Custom };
    Kind kind = Kind::Quad;
    BlendMode blend = BlendMode::Premultiplied;
    float globalZ = 0;
    std::uint32_t order = 0;
    Texture* texture = nullptr;
    // A program state (shader and uniforms) owned by the node; null for the standard program.
    ProgramState* program = nullptr;
    QuadVertex vertices[4];  // bottom-left, bottom-right, top-left, top-right
    // Custom commands: a plain function and its argument, so adding one allocates nothing.
    void (*custom)(void* user) = nullptr;
    void* user = nullptr;
};

class RenderQueue {
public:
    void clear() {
        commands_.clear();
        currentGlobalZ_ = 0;
    }
    void setCurrentGlobalZ(float z) { currentGlobalZ_ = z; }
    // The next command slot, filled in by the caller.
    RenderCommand& addQuad(Texture* texture, BlendMode blend, ProgramState* program = nullptr) {
        RenderCommand& c = commands_.emplace_back();
        c.kind = RenderCommand::Kind::Quad;
        c.blend = blend;
        c.texture = texture;
        c.program = program;
        c.globalZ = currentGlobalZ_;
        c.order = static_cast<std::uint32_t>(commands_.size());
        return c;
    }
    void addCustom(void (*fn)(void*), void* user) {
        RenderCommand& c = commands_.emplace_back();
        c.kind = RenderCommand::Kind::Custom;
        c.custom = fn;
        c.user = user;
        c.globalZ = currentGlobalZ_;
        c.order = static_cast<std::uint32_t>(commands_.size());
    }
    std::vector<RenderCommand>& commands() { return commands_; }
    const std::vector<RenderCommand>& commands() const { return commands_; }

private:
    std::vector<RenderCommand> commands_;
    float currentGlobalZ_ = 0;
};

// Fills a quad's four corners from a local rectangle, a world transform and the texture's uv box.
void setQuad(RenderCommand& c, const Affine& world, const Rect& local, const Rect& uv, Color4B color);

// The renderer interface the display driver draws through (the GLES2 renderer implements it).
class Renderer {
public:
    virtual ~Renderer() {
        if (display_ == this) display_ = nullptr;
    }
    // The renderer the display driver draws through (Director::setRenderer sets it); null when there
    // is none. A renderer that dies stops being the display's.
    static Renderer* display() { return display_; }
    static void setDisplay(Renderer* renderer) { display_ = renderer; }
    // The design area the screen shows, in points (the display driver hands its design size down).
    void setDesignSize(Size design) { designSize_ = design; }
    Size designSize() const { return designSize_; }

    virtual void beginFrame() = 0;
    virtual void render(RenderQueue& queue) = 0;
    // The fade of a scene transition: black at the given strength (0 clear … 1 black) on top.
    virtual void drawFade(float blackness) = 0;
    virtual void endFrame() = 0;

private:
    static inline Renderer* display_ = nullptr;
    Size designSize_{960, 640};
};

}  // namespace engine
