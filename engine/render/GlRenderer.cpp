// Sorting, batching and drawing of the render queue.
#include "engine/render/GlRenderer.hpp"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>

#include "engine/base/Trace.hpp"
#include "engine/render/GlContext.hpp"
#include "engine/render/ProgramState.hpp"
#include "engine/render/ShaderProgram.hpp"
#include "engine/render/TextureStore.hpp"

namespace engine {
namespace {

// Unsigned-short indices address 65536 vertices: 16383 quads per draw call at most.
constexpr std::uint32_t kMaxQuadsPerDraw = 16383;

// Lower z goes first, and equal z falls back to the order added: z -1, order 9 comes before z 0,
// order 1. The tie-break is needed because std::sort does not keep equal elements in place.
bool drawsBefore(const RenderCommand* a, const RenderCommand* b) {
    return a->globalZ != b->globalZ ? a->globalZ < b->globalZ : a->order < b->order;
}

// Column-major matrix with the origin at the bottom left. With a width of 960, x = 0 maps to -1,
// 480 to 0 and 960 to 1. appendQuad repeats this x and y mapping on the CPU, so the two must
// change together.
void orthographic(float* m, float width, float height) {
    std::fill(m, m + 16, 0.0f);
    m[0] = 2.0f / width;
    m[5] = 2.0f / height;
    m[10] = -1.0f;
    m[12] = -1.0f;
    m[13] = -1.0f;
    m[15] = 1.0f;
}

}  // namespace

// Sizes are raised to at least 1 because they end up as divisors and viewport sizes. The first
// entry of targets_ is the screen and stays there for the renderer's life. No target is applied
// yet, so projection_ is all zeros until beginFrame or another call applies one.
GlRenderer::GlRenderer(int viewWidth, int viewHeight)
    : viewWidth_(std::max(viewWidth, 1)), viewHeight_(std::max(viewHeight, 1)), generation_(GlContext::generation()) {
    assert(GlContext::current() && "GlRenderer needs a current engine GL context");
    RefPtr<Texture> white(new Texture("(white)", 1, 1, {255, 255, 255, 255}, false));
    white->release();  // the RefPtr holds the only reference
    white_ = white;
    targets_.reserve(8);
    Size design = designSize();
    targets_.push_back({GlContext::current() ? GlContext::current()->screenFramebuffer() : 0, viewWidth_, viewHeight_,
                        design.width > 0 ? design.width : 960, design.height > 0 ? design.height : 640});
    createBuffers();
}

GlRenderer::~GlRenderer() {
    // Once the generation has moved on, the buffers are gone with their context, and the same
    // names may belong to buffers of a newer one.
    if (generation_ == GlContext::generation() && GlContext::current()) {
        glDeleteBuffers(1, &vertexBuffer_);
        glDeleteBuffers(1, &indexBuffer_);
    }
}

// Also null for a renderer that outlived its context: the generation it recorded no longer
// matches, even if a new context exists.
GlRenderer* GlRenderer::active() {
    if (!GlContext::current()) return nullptr;
    auto* renderer = dynamic_cast<GlRenderer*>(Renderer::display());
    return renderer && renderer->generation_ == GlContext::generation() ? renderer : nullptr;
}

void GlRenderer::createBuffers() {
    std::vector<std::uint16_t> indices(static_cast<std::size_t>(kMaxQuadsPerDraw) * 6);
    for (std::uint32_t q = 0; q < kMaxQuadsPerDraw; ++q) {
        // Vertices come four to a quad, and the two triangles share the edge between the second
        // and third. Quad 2 starts at vertex 8 and gets 8, 9, 10 and 10, 9, 11. The last quad,
        // 16382, ends at index 65531, which still fits 16 bits.
        auto v = static_cast<std::uint16_t>(q * 4);
        std::uint16_t quad[6] = {v,
                                 static_cast<std::uint16_t>(v + 1),
                                 static_cast<std::uint16_t>(v + 2),
                                 static_cast<std::uint16_t>(v + 2),
                                 static_cast<std::uint16_t>(v + 1),
                                 static_cast<std::uint16_t>(v + 3)};
        std::copy(quad, quad + 6, indices.begin() + q * 6);
    }
    glGenBuffers(1, &vertexBuffer_);
    glGenBuffers(1, &indexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint16_t)),
                 indices.data(), GL_STATIC_DRAW);
    invalidateState();
}

void GlRenderer::setViewport(int width, int height) {
    if (width <= 0 || height <= 0) {
        logf("renderer: ignored viewport %dx%d", width, height);
        return;
    }
    viewWidth_ = width;
    viewHeight_ = height;
    targets_.front().width = width;
    targets_.front().height = height;
    // While a render target is on top, the new screen size is just recorded; popTarget applies it
    // when the screen comes back.
    if (targets_.size() == 1) applyTarget();
}

// Each value here means "unknown", so the next drawBatch sends everything again. vertexOwner_ is
// left alone, since it tracks what the vertex buffer contains and not what is bound.
void GlRenderer::invalidateState() {
    boundBlend_ = -1;
    boundProgram_ = 0;
    boundTexture_ = 0;
    buffersBound_ = false;
    vertexBase_ = -1;
    uniforms_.clear();
}

void GlRenderer::applyTarget() {
    const Target& t = targets_.back();
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glViewport(0, 0, t.width, t.height);
    orthographic(projection_, t.designWidth, t.designHeight);
    // Makes setProgram resend the matrix to each program the next time that program is used.
    ++projectionVersion_;
}

void GlRenderer::pushTarget(unsigned framebuffer, int width, int height) {
    auto w = static_cast<float>(width), h = static_cast<float>(height);
    targets_.push_back({framebuffer, width, height, w, h});
    applyTarget();
}

void GlRenderer::popTarget() {
    assert(targets_.size() > 1 && "popTarget without pushTarget");
    // The screen entry is never popped, so targets_.back() is valid everywhere.
    if (targets_.size() > 1) targets_.pop_back();
    applyTarget();
}

unsigned GlRenderer::currentFramebuffer() const { return targets_.back().framebuffer; }
int GlRenderer::currentWidth() const { return targets_.back().width; }
int GlRenderer::currentHeight() const { return targets_.back().height; }

void GlRenderer::beginFrame() {
    stats_ = {};
    Target& screen = targets_.front();
    // Read again each frame, as are the design sizes, so a change takes effect at the next frame.
    screen.framebuffer = GlContext::current() ? GlContext::current()->screenFramebuffer() : 0;
    Size design = designSize();
    screen.designWidth = design.width > 0 ? design.width : 960;
    screen.designHeight = design.height > 0 ? design.height : 640;
    // Drops targets left over from an unfinished frame, so that applyTarget binds the screen and
    // the clear below reaches it.
    targets_.resize(1);
    applyTarget();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // glClear obeys the colour mask, so all channels are opened before clearing.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    invalidateState();
}

void GlRenderer::endFrame() { lastStats_ = stats_; }

void GlRenderer::drawFade(float blackness) {
    if (blackness <= 0) return;
    // Black under premultiplied blending adds nothing and scales what is there by 1 - a/255. A
    // blackness of 0.5 gives 127.5, rounded to 128, which leaves about half the brightness.
    auto a = static_cast<std::uint8_t>(std::lround(std::min(blackness, 1.0f) * 255.0f));
    const Target& t = targets_.back();
    fadeQueue_.clear();
    RenderCommand& c = fadeQueue_.addQuad(white_.get(), BlendMode::Premultiplied);
    setQuad(c, Affine::identity(), Rect{0, 0, t.designWidth, t.designHeight}, Rect{0, 0, 1, 1}, Color4B{0, 0, 0, a});
    render(fadeQueue_);
}

// The sorted array and the custom batches point into the queue's commands, so the queue must stay
// unchanged until this returns, also during custom callbacks.
void GlRenderer::render(RenderQueue& queue) {
    if (queue.commands().empty()) return;
    // A custom command may draw through this renderer again (into a render target): each depth of
    // nesting gets its own working arrays, and the outer level re-uploads its vertices afterwards.
    if (depth_ == scratch_.size()) scratch_.emplace_back();
    Scratch& s = scratch_[depth_];
    s.sorted.clear();
    for (const RenderCommand& c : queue.commands()) s.sorted.push_back(&c);
    std::sort(s.sorted.begin(), s.sorted.end(), drawsBefore);
    // Comes before the upload check because looking up pictures can itself upload them.
    buildBatches(s);
    // Uploading binds textures: after any (here or between frames), the bound one is unknown.
    if (TextureStore::instance().uploads() != seenUploads_) {
        seenUploads_ = TextureStore::instance().uploads();
        boundTexture_ = 0;
    }
    uploadVertices(s);
    // Raised while batches run, so that a nested render() takes the next Scratch and leaves this
    // one intact.
    ++depth_;
    for (const Batch& batch : s.batches) {
        if (!batch.custom) {
            if (vertexOwner_ != &s) uploadVertices(s);
            drawBatch(batch);
            continue;
        }
        ++stats_.customCommands;
        batch.custom->custom(batch.custom->user);
        // This forgets cached state but rebinds no framebuffer, so a callback must pop every
        // target it pushed.
        invalidateState();
    }
    --depth_;
}

void GlRenderer::buildBatches(Scratch& s) {
    s.vertices.clear();
    s.batches.clear();
    TextureStore& store = TextureStore::instance();
    // Neighbouring quads mostly show the same picture (a particle system's): look it up once.
    const Texture* lastTexture = nullptr;
    bool lastStandard = false;
    BlendMode lastBlend = BlendMode::Premultiplied;
    TexturePlacement at;
    for (const RenderCommand* c : s.sorted) {
        if (c->kind == RenderCommand::Kind::Custom) {
            // A custom command without a callback is dropped entirely, and the quads on either
            // side of it can still share a batch.
            if (c->custom) s.batches.push_back(Batch{c});
            continue;
        }
        Texture* texture = c->texture ? c->texture : white_.get();
        bool premultiplied = c->blend == BlendMode::Premultiplied;
        bool standard = !c->program;  // other shaders may read their texture coordinates as 0…1
        if (texture != lastTexture || standard != lastStandard || c->blend != lastBlend) {
            at = standard ? store.placementFor(*texture, premultiplied)
                          : TexturePlacement{store.nameFor(*texture, premultiplied)};
            lastTexture = texture;
            lastStandard = standard;
            lastBlend = c->blend;
        }
        // A custom batch is never extended, so quads after it start a new one and stay behind it
        // in drawing order.
        Batch* open = s.batches.empty() || s.batches.back().custom ? nullptr : &s.batches.back();
        // The size limit splits even identical quads: 20000 of them become batches of 16383 and
        // 3617.
        if (!open || open->textureName != at.name || open->state != c->program || open->blend != c->blend ||
            open->quadCount >= kMaxQuadsPerDraw) {
            Batch& b = s.batches.emplace_back();
            b.firstQuad = static_cast<std::uint32_t>(s.vertices.size() / 4);
            b.textureName = at.name;
            b.state = c->program;
            b.blend = c->blend;
            // Must precede appendQuad, which needs to know whether the program takes the
            // projection as a uniform or expects vertices already in clip space. A batch never
            // mixes program states, so one answer holds for all its quads.
            resolveProgram(b);
            open = &b;
        }
        ++open->quadCount;
        appendQuad(s, *c, at, open->program && !open->program->usesMvp());
    }
}

void GlRenderer::resolveProgram(Batch& batch) {
    ShaderProgram* wanted = batch.state ? batch.state->program() : ShaderProgram::standard();
    // The result may differ from the program asked for; drawBatch skips the batch when it is null.
    batch.program = wanted->usable();
}

void GlRenderer::appendQuad(Scratch& s, const RenderCommand& c, const TexturePlacement& at, bool project) {
    const Target& t = targets_.back();
    for (const QuadVertex& v : c.vertices) {
        // Moves the picture's own coordinates into its part of the GL texture: with u0 = 0.25 and
        // du = 0.5, a u of 0.5 becomes 0.5 and a u of 1 becomes 0.75.
        GpuVertex g{v.position.x, v.position.y, at.u0 + v.uv.x * at.du, at.v0 + v.uv.y * at.dv, v.color};
        // Uses the target on top when the batches are built, so a render target has to be pushed
        // before render() is called. On a target 960 wide, x = 240 becomes -0.5.
        if (project) {
            g.x = 2.0f * g.x / t.designWidth - 1.0f;
            g.y = 2.0f * g.y / t.designHeight - 1.0f;
        }
        s.vertices.push_back(g);
    }
}

void GlRenderer::uploadVertices(Scratch& s) {
    // Recorded even when there is nothing to upload, as render() compares it to see whether a
    // nested level has replaced the vertices.
    vertexOwner_ = &s;
    if (s.vertices.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    std::size_t bytes = s.vertices.size() * sizeof(GpuVertex);
    if (bytes > vertexBufferBytes_) {
        // At least doubles, so a slowly growing scene reallocates rarely: holding 1000 bytes and
        // needing 1200 gives 2000. The buffer keeps its name, so attribute pointers already set
        // stay valid.
        vertexBufferBytes_ = std::max(bytes, vertexBufferBytes_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBufferBytes_), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), s.vertices.data());
}

void GlRenderer::setBlend(BlendMode mode) {
    if (boundBlend_ == static_cast<int>(mode)) return;
    boundBlend_ = static_cast<int>(mode);
    glEnable(GL_BLEND);
    switch (mode) {
        case BlendMode::Premultiplied:
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Additive:
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            break;
        case BlendMode::Straight:
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            break;
    }
}

void GlRenderer::setProgram(ShaderProgram& program) {
    if (boundProgram_ != program.glName()) {
        glUseProgram(program.glName());
        boundProgram_ = program.glName();
    }
    // A program keeps its uniforms: send them again only when they change.
    auto known = std::find_if(uniforms_.begin(), uniforms_.end(),
                              [&](const ProgramUniforms& u) { return u.program == program.glName(); });
    // Version 0 differs from projectionVersion_, which starts at 1, so a new entry gets the matrix
    // on first use. The uniform calls below act on the program in use, hence glUseProgram above.
    if (known == uniforms_.end()) known = uniforms_.insert(uniforms_.end(), {program.glName(), 0, false});
    if (program.usesMvp() && known->projectionVersion != projectionVersion_) {
        glUniformMatrix4fv(program.mvpLocation(), 1, GL_FALSE, projection_);
        known->projectionVersion = projectionVersion_;
    }
    if (program.textureLocation() >= 0 && !known->samplerSet) {
        // Texture unit 0, the one drawBatch makes active before binding pictures.
        glUniform1i(program.textureLocation(), 0);
        known->samplerSet = true;
    }
}

// The attribute pointers start at a quad; batches draw from there through the fixed index buffer,
// which reaches kMaxQuadsPerDraw quads, so the pointers move only when a batch would end beyond it.
void GlRenderer::setVertexBase(std::uint32_t firstQuad) {
    vertexBase_ = firstQuad;
    // With a buffer bound to GL_ARRAY_BUFFER, GL reads these pointers as byte offsets into it, so
    // vertexBuffer_ must be bound when this runs.
    auto base = static_cast<std::uintptr_t>(firstQuad) * 4 * sizeof(GpuVertex);
    auto at = [base](std::size_t offset) { return reinterpret_cast<const void*>(base + offset); };
    glVertexAttribPointer(ShaderProgram::kPositionSlot, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex),
                          at(offsetof(GpuVertex, x)));
    glVertexAttribPointer(ShaderProgram::kTexCoordSlot, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex),
                          at(offsetof(GpuVertex, u)));
    // Normalised: colour bytes 0 to 255 reach the shader as 0 to 1.
    glVertexAttribPointer(ShaderProgram::kColorSlot, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GpuVertex),
                          at(offsetof(GpuVertex, color)));
}

void GlRenderer::drawBatch(const Batch& batch) {
    if (!batch.program) return;
    // Done once after each invalidateState; later batches rely on these bindings staying in place.
    if (!buffersBound_) {
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
        glEnableVertexAttribArray(ShaderProgram::kPositionSlot);
        glEnableVertexAttribArray(ShaderProgram::kColorSlot);
        glEnableVertexAttribArray(ShaderProgram::kTexCoordSlot);
        glActiveTexture(GL_TEXTURE0);
        buffersBound_ = true;
    }
    setBlend(batch.blend);
    ShaderProgram& program = *batch.program;
    setProgram(program);
    if (batch.state) batch.state->apply(program);
    if (batch.textureName != boundTexture_) {
        glBindTexture(GL_TEXTURE_2D, batch.textureName);
        boundTexture_ = batch.textureName;
    }
    // Signed 64-bit, so that the -1 marker and the subtraction below compare correctly against
    // unsigned quad numbers.
    std::int64_t last = std::int64_t{batch.firstQuad} + batch.quadCount;
    // With the base at 0, a batch of 300 quads from quad 16000 ends at 16300 and needs no move;
    // its indices start at byte 192000. With 500 quads it would end at 16500, past 16383, so the
    // base moves to 16000 and the offset becomes 0.
    if (vertexBase_ < 0 || batch.firstQuad < vertexBase_ || last - vertexBase_ > kMaxQuadsPerDraw)
        setVertexBase(batch.firstQuad);
    auto offset = static_cast<std::uintptr_t>(batch.firstQuad - vertexBase_) * 6 * sizeof(std::uint16_t);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.quadCount * 6), GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(offset));
    ++stats_.drawCalls;
    stats_.quads += static_cast<int>(batch.quadCount);
}

}  // namespace engine
