// Pixel-accurate hit tests: the GL path (draw into the off-screen target, read back) and the path
// from the decoded pictures when there is no GL renderer.
#include "services/PixelCollision.hpp"

#include <GLES2/gl2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/base/Trace.hpp"
#include "engine/render/GlRenderer.hpp"
#include "engine/scene/Director.hpp"

using engine::Affine;
using engine::Rect;
using engine::Size;
using engine::Sprite;
using engine::Vec2;

namespace {

// The engine draws one pixel per design point.
constexpr float kContentScale = 1.0f;
constexpr std::uint8_t kOverlapAlpha = 50;

// Where the sprite's position lies in world space: it is drawn there, outside its parent.
Vec2 worldPosition(const Sprite* sprite) {
    const engine::Node* parent = sprite->parent();
    return parent ? parent->toWorldSpace(sprite->position()) : sprite->position();
}

Vec2 parentToWorld(const Sprite* sprite, Vec2 point) {
    const engine::Node* parent = sprite->parent();
    return parent ? parent->toWorldSpace(point) : point;
}

std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// A sprite's picture as the GL path draws it (moved to its world position), sampled at pixel
// centres the way GL does: bilinear, clamped to the edge, nothing outside the quad.
class DrawnPicture {
public:
    // An early return leaves valid_ false, and at() then yields zeros for each pixel. This is how
    // an invisible or empty sprite never hits on the CPU path.
    explicit DrawnPicture(Sprite* sprite) : texture_(sprite->texture()) {
        if (!texture_ || !sprite->isVisible() || texture_->width() <= 0 || texture_->height() <= 0) return;
        Size content = sprite->contentSize();
        if (content.width <= 0 || content.height <= 0) return;
        Vec2 saved = sprite->position();
        // The sprite is moved for a moment so that its own matrix maps straight to world space,
        // then put back. The parent thus affects where the picture lies, but not its scale or
        // rotation.
        sprite->setPosition(worldPosition(sprite));
        toLocal_ = sprite->nodeToParent().inverse();
        sprite->setPosition(saved);
        float w = static_cast<float>(texture_->width()), h = static_cast<float>(texture_->height());
        const Rect& r = sprite->textureRect();
        // The texture rectangle is kept as fractions of the whole texture: a part starting at x 64
        // and 32 wide in a 256 wide texture becomes 0.25 and 0.125.
        uv_ = {r.minX() / w, r.minY() / h, r.size.width / w, r.size.height / h};
        content_ = content;
        valid_ = true;
    }

    struct Sample {
        std::array<float, 4> straight{};  // r, g, b, a in [0, 1]
        float premultipliedRed = 0;
    };

    // The picture under the centre of target pixel (x, y); all zero where it does not draw.
    Sample at(int x, int y) const {
        Sample s;
        if (!valid_) return s;
        Vec2 local = toLocal_.apply(Vec2{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
        // The upper edges are excluded, so a sprite 10 wide covers local x from 0 up to but not
        // including 10.
        if (local.x < 0 || local.y < 0 || local.x >= content_.width || local.y >= content_.height) return s;
        // Sprite offers no read-back of its flips, so a flipped sprite is sampled unflipped here.
        float u = local.x / content_.width, v = 1.0f - local.y / content_.height;
        // Subtracting 0.5 puts whole numbers on texel centres. In a 4 texel picture drawn 4 wide,
        // local x 1.5 gives 0.375 * 4 - 0.5 = 1.0, which is exactly texel 1.
        float tx = (uv_.minX() + u * uv_.size.width) * static_cast<float>(texture_->width()) - 0.5f;
        float ty = (uv_.minY() + v * uv_.size.height) * static_cast<float>(texture_->height()) - 0.5f;
        // Near the first edge tx is negative, and a plain cast would round it towards zero. For tx
        // = -0.3, floor gives x0 = -1 and fx = 0.7, so the weights stay between 0 and 1 and
        // texel() clamps the index.
        int x0 = static_cast<int>(std::floor(tx)), y0 = static_cast<int>(std::floor(ty));
        float fx = tx - static_cast<float>(x0), fy = ty - static_cast<float>(y0);
        const float weights[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
        const int xs[4] = {x0, x0 + 1, x0, x0 + 1}, ys[4] = {y0, y0, y0 + 1, y0 + 1};
        for (int k = 0; k < 4; ++k) {
            const std::uint8_t* p = texel(xs[k], ys[k]);
            for (int c = 0; c < 4; ++c) s.straight[c] += weights[k] * static_cast<float>(p[c]) / 255.0f;
            // Red is multiplied by alpha per texel before filtering, which differs from
            // multiplying the filtered values. Halfway between opaque black and fully transparent
            // red this gives 0, while the straight values would give 0.5 * 0.5 = 0.25.
            s.premultipliedRed += weights[k] * static_cast<float>(p[0]) * static_cast<float>(p[3]) / (255.0f * 255.0f);
        }
        return s;
    }

private:
    // Clamping repeats the border texels for the neighbours that at() asks for outside the
    // picture. Pixels are four bytes each, row after row, with no padding.
    const std::uint8_t* texel(int x, int y) const {
        x = std::clamp(x, 0, texture_->width() - 1);
        y = std::clamp(y, 0, texture_->height() - 1);
        return texture_->pixels().data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(texture_->width()) +
                                            static_cast<std::size_t>(x)) *
                                               4;
    }

    // Borrowed from the sprite, so a DrawnPicture must not outlive that texture; the tests build
    // it for a single call.
    const engine::Texture* texture_;
    Affine toLocal_;
    Rect uv_;
    Size content_;
    bool valid_ = false;
};

}  // namespace

// --- the reader node ---------------------------------------------------------------------

PixelCollision::PixelReaderNode* PixelCollision::PixelReaderNode::create(const Vec2& position) {
    return engine::make<PixelReaderNode>(position);
}

PixelCollision::PixelReaderNode::PixelReaderNode(const Vec2& position) {
    setPosition(position);
    // The read must come after everything drawn in the same queue, whatever their global z.
    setGlobalZ(std::numeric_limits<float>::max());
}

PixelCollision::PixelReaderNode::~PixelReaderNode() { std::free(pixelBuffer_); }

void PixelCollision::PixelReaderNode::setReadSize(const Size& size) {
    float w = std::max(size.width, 0.0f), h = std::max(size.height, 0.0f);
    // Room for what is read ((int) w × (int) h pixels) and for the n = (unsigned)(w × h) scanned.
    auto bytes = static_cast<std::size_t>(w * 4 * h);
    // The sizes differ for fractional areas. For 2.5 × 2.5 the clear in collidesWithSprite covers
    // 25 bytes, its scan of 6 pixels needs 24 and the read of 2 × 2 pixels needs 16, so 25 are
    // reserved.
    bytes =
        std::max({bytes, static_cast<std::size_t>(w * h) * 4,
                  static_cast<std::size_t>(static_cast<int>(w)) * static_cast<std::size_t>(static_cast<int>(h)) * 4});
    if (bytes > bufferBytes_) {
        // Old contents are dropped, not copied, and a pointer taken from pixelBuffer() before the
        // growth is no longer valid.
        std::free(pixelBuffer_);
        pixelBuffer_ = static_cast<std::uint8_t*>(std::malloc(bytes));
        if (!pixelBuffer_) std::abort();  // out of memory for a screen-sized buffer: nothing sane to do
        bufferBytes_ = bytes;
        ++allocations_;
    }
    readSize_ = {w, h};
}

// Nothing is read yet: the call is queued with a bare pointer to this node and runs when the queue
// is rendered, so the node must live until then.
void PixelCollision::PixelReaderNode::draw(engine::RenderQueue& queue, const Affine&, float, engine::Color3B) {
    queue.addCustom(&PixelReaderNode::runRead, this);
}

void PixelCollision::PixelReaderNode::runRead(void* self) { static_cast<PixelReaderNode*>(self)->onDraw(); }

void PixelCollision::PixelReaderNode::onDraw() {
    engine::GlRenderer* renderer = engine::GlRenderer::active();
    int w = static_cast<int>(readSize_.width), h = static_cast<int>(readSize_.height);
    // On this return the buffer keeps its earlier contents.
    if (!renderer || w <= 0 || h <= 0 || !pixelBuffer_) return;
    engine::readFramebuffer(renderer->currentWidth(), renderer->currentHeight(), static_cast<int>(readPoint_.x),
                            static_cast<int>(readPoint_.y), w, h, pixelBuffer_);
}

// --- the singleton -----------------------------------------------------------------------

PixelCollision* PixelCollision::s_instance = nullptr;

// Created on first use, without a lock. A pointer kept across destroyInstance dangles, while a
// later call here builds a fresh object.
PixelCollision* PixelCollision::getInstance() {
    if (!s_instance) s_instance = new PixelCollision();
    return s_instance;
}

void PixelCollision::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

// The target size must be known before ensureGl, which creates the target from it. The reader
// starts at 1 × 1 so that its buffer exists from the beginning.
PixelCollision::PixelCollision() {
    solidColourProgram_ =
        engine::ShaderProgram::createFromFiles("shader/SolidColorShader.vsh", "shader/SolidColorShader.fsh");
    solidState_ = engine::ProgramState::create(solidColourProgram_.get());
    Size window = engine::Director::instance().designSize();
    targetWidth_ = static_cast<int>(window.width);
    targetHeight_ = static_cast<int>(window.height);
    ensureGl();
    readerNode_ = PixelReaderNode::create(Vec2{0, 0});
    readerNode_->setReadSize(Size{1, 1});
}

PixelCollision::~PixelCollision() = default;

// Each test asks again, so a renderer that becomes active after construction is still picked up;
// the target is created once and then reused.
bool PixelCollision::ensureGl() {
    if (!engine::GlRenderer::active()) return false;
    if (!offscreenTarget_) offscreenTarget_ = engine::RenderTarget::create(targetWidth_, targetHeight_);
    return static_cast<bool>(offscreenTarget_);
}

// Expects the target to be begun and the sprites to be queued already. The read runs inside
// render, so end must come after it, while the target is still bound. Clearing the queue drops the
// pointers to the caller's mask commands before those go out of scope.
void PixelCollision::readBack(engine::GlRenderer& renderer) {
    readerNode_->visit(queue_, Affine::identity(), 1.0f, engine::Color3B::white());
    renderer.render(queue_);
    offscreenTarget_->end();
    queue_.clear();
}

// Rectangles that do not meet give a negative size: x spans 0 to 10 and 15 to 20 yield x 15 and
// width -5. Callers check for an overlap first; spans 0 to 10 and 6 to 20 yield x 6 and width 4.
Rect PixelCollision::getIntersection(const Rect& r1, const Rect& r2) const {
    float x = std::max(r1.minX(), r2.minX());
    float y = std::max(r1.minY(), r2.minY());
    float w = std::min(r1.maxX(), r2.maxX()) - x;
    float h = std::min(r1.maxY(), r2.maxY()) - y;
    return {x * kContentScale, y * kContentScale, w * kContentScale, h * kContentScale};
}

// --- the point test ----------------------------------------------------------------------

bool PixelCollision::collidesWithPoint(Sprite* sprite, const Vec2& point) {
    if (!sprite) return false;
    Vec2 world = parentToWorld(sprite, point);
    readerNode_->setReadPoint(Vec2{world.x * kContentScale, world.y * kContentScale});
    readerNode_->setReadSize(Size{1, 1});
    engine::GlRenderer* renderer = ensureGl() ? engine::GlRenderer::active() : nullptr;
    // If there is no renderer or the target cannot be begun, the answer comes from the decoded
    // pictures instead.
    lastUsedGl_ = renderer && offscreenTarget_->begin(engine::Color4F{0, 0, 0, 0});
    if (!lastUsedGl_) {
        drawPointOnCpu(sprite);
        return readerNode_->pixelBuffer()[0] != 0;
    }
    glColorMask(GL_TRUE, GL_FALSE, GL_FALSE, GL_TRUE);
    Vec2 saved = sprite->position();
    // The visit below starts from an identity transform, without the parent's, so the sprite needs
    // its world position while it is queued.
    sprite->setPosition(worldPosition(sprite));
    queue_.clear();
    sprite->visit(queue_, Affine::identity(), 1.0f, engine::Color3B::white());
    readBack(*renderer);
    // The colour mask is global GL state; left as it was, later drawing would lose its green and
    // blue.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    sprite->setPosition(saved);
    // Red alone decides, so an opaque pixel that is pure black or pure green counts as a miss.
    return readerNode_->pixelBuffer()[0] != 0;
}

// What the GL path leaves in the read pixel: the sprite with its own blending over a cleared
// target, red and alpha written only.
void PixelCollision::drawPointOnCpu(Sprite* sprite) {
    std::uint8_t* px = readerNode_->pixelBuffer();
    // setReadSize does not clear the buffer, so without this a point outside the target would
    // return the previous test's answer.
    std::memset(px, 0, 4);
    int x = static_cast<int>(readerNode_->readPoint().x), y = static_cast<int>(readerNode_->readPoint().y);
    if (x < 0 || y < 0 || x >= targetWidth_ || y >= targetHeight_) return;
    DrawnPicture::Sample s = DrawnPicture(sprite).at(x, y);
    std::uint8_t a8 = sprite->opacity();
    float opacity = static_cast<float>(a8) / 255.0f;
    float tint = static_cast<float>(sprite->color().r) / 255.0f;
    float red = 0, alpha = s.straight[3] * opacity;
    if (sprite->blendMode() == engine::BlendMode::Premultiplied) {
        // Whole-number division drops the fraction: a red tint of 200 at opacity 128 gives 200 *
        // 128 / 255 = 100.
        int tintedRed = sprite->color().r * a8 / 255;  // the tint scaled by the opacity, in whole bytes
        red = s.premultipliedRed * static_cast<float>(tintedRed) / 255.0f;
    } else {
        // Blending by source alpha scales the alpha channel as well. Full red at alpha 0.5 leaves
        // red 0.5, stored as 128, and alpha 0.25, stored as 64.
        red = s.straight[0] * tint * alpha;
        alpha *= alpha;
    }
    px[0] = toByte(red);
    px[3] = toByte(alpha);
}

// --- the sprite test ---------------------------------------------------------------------

bool PixelCollision::collidesWithSprite(Sprite* a, Sprite* b, bool pixelPerfect) {
    if (!a || !b) return false;
    Rect ra = a->nodeToWorld().apply(Rect{0, 0, a->contentSize().width, a->contentSize().height});
    Rect rb = b->nodeToWorld().apply(Rect{0, 0, b->contentSize().width, b->contentSize().height});
    // The box test comes first because it is cheap and leaves both sprites untouched; with
    // pixelPerfect false it is the whole answer.
    if (!ra.intersects(rb)) return false;
    if (!pixelPerfect) return true;
    Rect i = getIntersection(ra, rb);
    // The product is truncated after multiplying, so it can exceed the number of pixels read: 2.5
    // × 2.5 gives 6, while 2 × 2 = 4 are read.
    auto n = static_cast<unsigned>(i.size.width * i.size.height);

    readerNode_->setReadPoint(i.origin);
    readerNode_->setReadSize(i.size);
    Size rs = readerNode_->readSize();
    // The scan may run past the pixels read, and the CPU path skips those outside the target. Both
    // rely on zeros here; leftovers of an earlier test could otherwise report a hit.
    std::memset(readerNode_->pixelBuffer(), 0, static_cast<std::size_t>(rs.width * 4 * rs.height));
    engine::GlRenderer* renderer = ensureGl() ? engine::GlRenderer::active() : nullptr;
    lastUsedGl_ = renderer && offscreenTarget_->begin(engine::Color4F{0, 0, 0, 0});
    if (lastUsedGl_) {
        // The queue keeps the addresses of these two commands, so they must live until readBack
        // has rendered and cleared it.
        MaskCommand commandA, commandB;
        queue_.clear();
        Vec2 pa = renderSprite(a, commandA, true);
        Vec2 pb = renderSprite(b, commandB, false);
        readBack(*renderer);
        // Resetting must wait for readBack: applyMask looks up the sprite's program state while
        // rendering and would find none after an earlier reset.
        resetSprite(a, pa);
        resetSprite(b, pb);
    } else {
        drawMasksOnCpu(a, b);
        resetSprite(a, a->position());  // the same end state as drawn through GL
        resetSprite(b, b->position());
    }
    const std::uint8_t* px = readerNode_->pixelBuffer();
    // A hit needs both masks in the same pixel: red comes from a, blue from b. An empty overlap
    // gives n = 0 and no hit.
    for (unsigned k = 0; k < n; ++k, px += 4)
        if (px[0] != 0 && px[2] != 0 && px[3] > kOverlapAlpha) return true;
    return false;
}

// The mask command is queued just before the sprite, at the sprite's global z, so that its colour
// is in force when the sprite draws. Both sprites share solidState_; setting the colours right
// here instead would leave the second one in force for both.
Vec2 PixelCollision::renderSprite(Sprite* sprite, MaskCommand& command, bool first) {
    command.sprite = sprite;
    command.first = first;
    queue_.setCurrentGlobalZ(sprite->globalZ());
    queue_.addCustom(&PixelCollision::applyMask, &command);
    sprite->setProgramState(solidState_.get());
    sprite->setBlendMode(engine::BlendMode::Additive);
    Vec2 saved = sprite->position();
    sprite->setPosition(worldPosition(sprite));
    sprite->visit(queue_, Affine::identity(), 1.0f, engine::Color3B::white());
    return saved;
}

void PixelCollision::applyMask(void* command) {
    auto* c = static_cast<MaskCommand*>(command);
    auto* state = c->sprite->programState();
    if (!state) return;
    state->setUniformInt("u_color_red", c->first ? 255 : 0);
    state->setUniformInt("u_color_blue", c->first ? 0 : 255);
}

// The program and blend mode are set to fixed values, not to what the sprite had before; the
// position alone is given back from the caller's saved copy.
void PixelCollision::resetSprite(Sprite* sprite, const Vec2& position) {
    sprite->setProgramState(nullptr);  // the standard program
    sprite->setBlendMode(engine::BlendMode::Premultiplied);
    sprite->setPosition(position);
}

// What the GL path leaves in the read rectangle: a painted red, b painted blue, each with its
// coverage as alpha, blended by (source alpha, one).
void PixelCollision::drawMasksOnCpu(Sprite* a, Sprite* b) {
    int x0 = static_cast<int>(readerNode_->readPoint().x), y0 = static_cast<int>(readerNode_->readPoint().y);
    int w = static_cast<int>(readerNode_->readSize().width), h = static_cast<int>(readerNode_->readSize().height);
    DrawnPicture pa(a), pb(b);
    // Coverage is the picture's alpha times the sprite's opacity. Texture colour and tint play no
    // part, so dark sprites collide like bright ones.
    auto coverage = [](const DrawnPicture& p, const Sprite* s, int x, int y) {
        return p.at(x, y).straight[3] * static_cast<float>(s->opacity()) / 255.0f;
    };
    for (int row = 0; row < h; ++row) {
        int y = y0 + row;
        for (int col = 0; col < w; ++col) {
            int x = x0 + col;
            // Skipped pixels are not written, so the caller must have cleared the buffer
            // beforehand.
            if (x < 0 || y < 0 || x >= targetWidth_ || y >= targetHeight_) continue;
            float ca = coverage(pa, a, x, y), cb = coverage(pb, b, x, y);
            std::uint8_t* px =
                readerNode_->pixelBuffer() +
                (static_cast<std::size_t>(row) * static_cast<std::size_t>(w) + static_cast<std::size_t>(col)) * 4;
            px[0] = ca > 0 ? toByte(ca) : 0;
            px[2] = cb > 0 ? toByte(cb) : 0;
            // Each mask adds its squared coverage, as its alpha is itself scaled by alpha in the
            // blend. Coverages 0.5 and 0.4 give red 128, blue 102 and alpha 64 + 41 = 105, which
            // is a hit.
            int alpha = (ca > 0 ? toByte(ca * ca) : 0) + (cb > 0 ? toByte(cb * cb) : 0);
            // Without the cap the byte would wrap: 255 + 20 = 275 would be stored as 19 and fall
            // below the limit.
            px[3] = static_cast<std::uint8_t>(std::min(alpha, 255));
        }
    }
}
