// The pixel hit test, run twice over the same table: drawn through GL into the off-screen target,
// and answered from the decoded pictures with no renderer. Both must give the same answers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Trace.hpp"
#include "engine/render/GlContext.hpp"
#include "engine/render/GlRenderer.hpp"
#include "engine/render/ProgramState.hpp"
#include "engine/scene/Director.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/scene/Sprite.hpp"
#include "engine/storage/FileUtils.hpp"
#include "services/PixelCollision.hpp"

using engine::Color4B;
using engine::RefPtr;
using engine::Sprite;
using engine::Texture;
using engine::Vec2;

namespace {

// A w×h picture whose pixel (x, y) (y down from the top) is fill(x, y).
template <class Fill>
RefPtr<Texture> picture(int w, int h, Fill fill) {
    // Four bytes per pixel in the order r, g, b, a. The sizes are widened to size_t before they
    // are multiplied, so the product is not computed in int.
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Color4B c = fill(x, y);
            // Rows are stored from the top down, one after the other. For w = 20 the pixel (3, 2)
            // starts at (2 * 20 + 3) * 4 = 172.
            std::size_t i =
                (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
            px[i] = c.r, px[i + 1] = c.g, px[i + 2] = c.b, px[i + 3] = c.a;
        }
    // The RefPtr takes its own reference on top of the one the new object starts with. The
    // release() below gives that first one back, so the returned pointer is the sole owner and the
    // texture goes when the last RefPtr does.
    RefPtr<Texture> t(new Texture("test", w, h, std::move(px), false));
    t->release();
    return t;
}

// The colour is captured by value, so the fill does not depend on the parameter's lifetime.
RefPtr<Texture> solid(int w, int h, Color4B c) {
    return picture(w, h, [c](int, int) { return c; });
}

// Left half opaque red, right half fully transparent.
RefPtr<Texture> halfRed() {
    // Columns 0 to 9 are red and 10 to 19 are empty. A sprite of it with its lower-left corner at
    // x = 100 therefore shows red from 100 to 110 and nothing from 110 to 120, which is what the
    // points in the tests below are chosen against.
    return picture(20, 20, [](int x, int) { return x < 10 ? Color4B{255, 0, 0, 255} : Color4B{0, 0, 0, 0}; });
}

// The parameter picks the path: true gives the director a renderer on a headless GL context, false
// leaves it without one. Each TEST_P below runs once for each value, with one table of expected
// answers for both, so a difference between the two paths shows as a failure in one of the runs.
class PixelCollisionTest : public ::testing::TestWithParam<bool> {
protected:
    // GTEST_SKIP returns from here at once and the test body does not run, but GoogleTest still
    // calls TearDown. TearDown must therefore cope with a scene_, renderer_ and hit_ that were not
    // set.
    void SetUp() override {
        auto& director = engine::Director::instance();
        director.reset();
        engine::FileUtils::instance().setAssetRoot(std::string(TESSALY_SOURCE_DIR) + "/assets");
        if (GetParam()) {
            std::string error;
            context_ = engine::GlContext::createHeadless(960, 640, &error);
            if (!context_) GTEST_SKIP() << "no headless EGL context on this machine: " << error;
            renderer_ = std::make_unique<engine::GlRenderer>(960, 640);
            // The director gets a plain pointer while the fixture keeps ownership, so TearDown has
            // to clear it before renderer_ is destroyed.
            director.setRenderer(renderer_.get());
        }
        // Cleared after recording is switched on, so warnings() counts from this point and not
        // what an earlier test left behind.
        engine::Trace::instance().setRecording(true);
        engine::Trace::instance().clear();
        scene_ = engine::Scene::create("HitTest");
        director.runWithScene(scene_.get());
        hit_ = PixelCollision::getInstance();
    }

    // The order matters. The hit tester goes first, then the director forgets the renderer and the
    // scene, and the pool is drained so that objects waiting in it are released while the renderer
    // and its context still exist. The renderer goes before the context because GL calls need a
    // current context.
    void TearDown() override {
        PixelCollision::destroyInstance();
        auto& director = engine::Director::instance();
        director.setRenderer(nullptr);
        director.reset();
        scene_.reset();
        engine::ReleasePool::drain();
        renderer_.reset();
        context_.reset();
        engine::FileUtils::instance().setAssetRoot("");
        engine::Trace::instance().setRecording(false);
    }

    // The anchor is set to the lower-left corner, so a sprite's position plus its size gives the
    // area it covers: 20 wide at x = 100 covers 100 to 120. The parent defaults to the test scene.
    // The caller gets a plain pointer that it does not own, so it must not be used once the sprite
    // has been removed from its parent.
    Sprite* add(Texture* t, Vec2 position, engine::Node* parent = nullptr) {
        Sprite* s = Sprite::createWithTexture(t);
        s->setAnchor({0, 0});
        s->setPosition(position);
        (parent ? parent : scene_.get())->addChild(s);
        return s;
    }

    // Each comparison yields 0 or 1, so the sum is the number of "warn" events since SetUp cleared
    // the trace.
    int warnings() const {
        int n = 0;
        for (const auto& e : engine::Trace::instance().events()) n += e.ev == "warn";
        return n;
    }

    // Checks which path gave the latest answer, so it has to follow a hit test. Without it a GL
    // run that was answered from the decoded pictures would pass unnoticed.
    void expectPath() {
        EXPECT_EQ(hit_->lastTestUsedGl(), GetParam())
            << (GetParam() ? "expected the GL path" : "expected the CPU path");
    }

    // Members are destroyed in reverse order of declaration, so the context, declared first,
    // outlives the renderer even without TearDown.
    std::unique_ptr<engine::GlContext> context_;
    std::unique_ptr<engine::GlRenderer> renderer_;
    RefPtr<engine::Scene> scene_;
    PixelCollision* hit_ = nullptr;
};

TEST_P(PixelCollisionTest, PointTestSeesRedOpaquePixelsOnly) {
    auto half = halfRed();
    auto blue = solid(20, 20, {0, 0, 255, 255});
    struct Case {
        const char* what;
        Texture* texture;
        float rotation, scale;
        Vec2 point;
        bool expected;
    } cases[] = {
        {"opaque red pixel", half.get(), 0, 1, {104.5f, 110.5f}, true},
        {"transparent pixel", half.get(), 0, 1, {115.5f, 110.5f}, false},
        {"opaque pure blue pixel has no red", blue.get(), 0, 1, {110.5f, 110.5f}, false},
        {"outside the picture", half.get(), 0, 1, {95.5f, 110.5f}, false},
        {"scaled ×2: the red half now reaches x = 120", half.get(), 0, 2, {117.5f, 130.5f}, true},
        {"scaled ×2: right of the red half", half.get(), 0, 2, {122.5f, 130.5f}, false},
        // 90° clockwise about the lower-left corner: the red left half becomes the top band.
        {"rotated 90°: top band", half.get(), 90, 1, {110.5f, 98.5f}, true},
        {"rotated 90°: lower band", half.get(), 90, 1, {110.5f, 85.5f}, false},
    };
    for (const Case& c : cases) {
        // Leaves one sprite in the scene per case, so the previous case's picture cannot take part
        // in the answer.
        scene_->removeAllChildren();
        Sprite* s = add(c.texture, {100, 100});
        s->setRotation(c.rotation);
        s->setScale(c.scale);
        EXPECT_EQ(hit_->collidesWithPoint(s, c.point), c.expected) << c.what;
        expectPath();
        // The hit test may move the sprite while it works, but the caller must find it where it
        // was.
        EXPECT_EQ(s->position(), (Vec2{100, 100})) << c.what << ": position restored";
    }
}

// The sprite's corner is at (10, 10) inside the parent, so x = 14.5 is column 4, red, and 25.5 is
// column 15, empty. The same red pixel is at 314.5 in the world. Passed as a parent-space point,
// that lies 304.5 from the corner of a picture 20 wide, a miss.
TEST_P(PixelCollisionTest, PointIsTakenInTheParentsSpace) {
    auto half = halfRed();
    engine::Node* parent = engine::Node::create();
    parent->setPosition(300, 200);
    scene_->addChild(parent);
    Sprite* s = add(half.get(), {10, 10}, parent);
    EXPECT_TRUE(hit_->collidesWithPoint(s, {14.5f, 20.5f})) << "red half, in parent space";
    EXPECT_FALSE(hit_->collidesWithPoint(s, {25.5f, 20.5f})) << "transparent half, in parent space";
    EXPECT_FALSE(hit_->collidesWithPoint(s, {314.5f, 220.5f})) << "a world point is not a parent-space point";
    EXPECT_EQ(s->position(), (Vec2{10, 10}));
}

// The half-red picture covers x from 100 to 120 with red up to 110. The 8-wide block at 104
// reaches 112 and so covers red from 104 to 110. At 112 it lies on the empty half, where the box
// test still says yes. At 92 it ends exactly at 100, and a shared edge with no width does not
// count.
TEST_P(PixelCollisionTest, SpriteTestNeedsOpaqueOverlap) {
    auto half = halfRed();
    auto block = solid(8, 8, {0, 255, 0, 255});
    struct Case {
        const char* what;
        Vec2 blockAt;
        bool pixelPerfect, expected;
    } cases[] = {
        {"overlap on the opaque half", {104, 104}, true, true},
        {"boxes overlap only on the transparent half", {112, 104}, true, false},
        {"the same with box test only", {112, 104}, false, true},
        {"disjoint boxes", {140, 104}, true, false},
        {"disjoint boxes, box test only", {140, 104}, false, false},
        {"touching the opaque half's edge from the left", {92, 104}, true, false},
    };
    for (const Case& c : cases) {
        scene_->removeAllChildren();
        Sprite* a = add(half.get(), {100, 100});
        Sprite* b = add(block.get(), c.blockAt);
        EXPECT_EQ(hit_->collidesWithSprite(a, b, c.pixelPerfect), c.expected) << c.what;
        // The answer must not depend on which sprite is passed first.
        EXPECT_EQ(hit_->collidesWithSprite(b, a, c.pixelPerfect), c.expected) << c.what << " (swapped)";
    }
}

TEST_P(PixelCollisionTest, FaintOverlapDoesNotCount) {
    // Each sprite adds coverage² to alpha: 80 → 25 + 25 = 50 (not above 50); 90 → 32 + 32 = 64.
    struct Case {
        std::uint8_t alpha;
        bool expected;
    } cases[] = {{80, false}, {90, true}, {255, true}};
    for (const Case& c : cases) {
        scene_->removeAllChildren();
        auto faint = solid(10, 10, {255, 255, 255, c.alpha});
        Sprite* a = add(faint.get(), {200, 200});
        Sprite* b = add(faint.get(), {205, 205});
        // Cast to int because a std::uint8_t would be printed as a character.
        EXPECT_EQ(hit_->collidesWithSprite(a, b), c.expected) << "alpha " << int(c.alpha);
        expectPath();
    }
}

// Half the diagonal of a 20×20 square is about 14.1. The corner dot covers 287 to 290, and its
// nearest point to the centre is 10 away on both axes; 10 + 10 = 20 is more than 14.1, so it
// misses the diamond although it lies within the box.
TEST_P(PixelCollisionTest, RotatedSpriteCollidesWithItsShapeNotItsBox) {
    auto square = solid(20, 20, {255, 255, 255, 255});
    auto dot = solid(3, 3, {255, 255, 255, 255});
    Sprite* diamond = add(square.get(), {300, 300});
    // Moves the anchor to the middle, so (300, 300) becomes the centre that the square turns
    // about.
    diamond->setAnchor({0.5f, 0.5f});
    diamond->setRotation(45);                     // a diamond from 285.9 to 314.1 on both axes
    Sprite* corner = add(dot.get(), {287, 287});  // inside the box, outside the diamond
    Sprite* centre = add(dot.get(), {299, 299});
    EXPECT_FALSE(hit_->collidesWithSprite(diamond, corner)) << "a box corner is empty";
    EXPECT_TRUE(hit_->collidesWithSprite(diamond, centre)) << "the middle is covered";
    expectPath();
}

// The sprites do not get their earlier look back: a loses its additive blend and b its own program
// state, and both end with the standard settings. A caller that needs a special look must set it
// again after a sprite test. The positions do come back, in the parent's space.
TEST_P(PixelCollisionTest, SpritesComeBackWithStandardProgramBlendAndPosition) {
    auto block = solid(10, 10, {255, 0, 0, 255});
    engine::Node* parent = engine::Node::create();
    parent->setPosition(50, 60);
    scene_->addChild(parent);
    Sprite* a = add(block.get(), {10, 10}, parent);
    Sprite* b = add(block.get(), {15, 15}, parent);
    a->setBlendMode(engine::BlendMode::Additive);
    b->setProgramState(engine::ProgramState::create(engine::ShaderProgram::standard()));
    EXPECT_TRUE(hit_->collidesWithSprite(a, b));
    for (Sprite* s : {a, b}) {
        EXPECT_EQ(s->programState(), nullptr) << "the standard program again";
        EXPECT_EQ(s->blendMode(), engine::BlendMode::Premultiplied);
    }
    EXPECT_EQ(a->position(), (Vec2{10, 10}));
    EXPECT_EQ(b->position(), (Vec2{15, 15}));
}

TEST_P(PixelCollisionTest, ReadBufferGrowsForLargerReadsAndIsReusedForSmallerOnes) {
    auto big = solid(40, 40, {255, 0, 0, 255});
    PixelCollision::PixelReaderNode* reader = hit_->readerNode();
    // Counted relative to the start, so the test does not depend on how many buffers the reader
    // made beforehand.
    int start = reader->allocations();
    Sprite* a = add(big.get(), {100, 100});
    Sprite* b = add(big.get(), {120, 120});  // a 20×20 overlap
    EXPECT_TRUE(hit_->collidesWithPoint(a, {110.5f, 110.5f}));
    EXPECT_EQ(reader->allocations(), start) << "a one-pixel read fits the first buffer";
    EXPECT_TRUE(hit_->collidesWithSprite(a, b));
    EXPECT_EQ(reader->allocations(), start + 1) << "a 20×20 read grows it";
    // 20 * 20 * 4 = 1600 bytes is the least it must hold; a larger buffer is also accepted. The
    // later overlaps need 400 and 900 bytes and fit in it.
    EXPECT_GE(reader->bufferBytes(), 20u * 20u * 4u);
    b->setPosition(130, 130);  // 10×10
    EXPECT_TRUE(hit_->collidesWithSprite(a, b));
    EXPECT_TRUE(hit_->collidesWithPoint(a, {110.5f, 110.5f}));
    b->setPosition(125, 125);  // 15×15, still below the largest so far
    EXPECT_TRUE(hit_->collidesWithSprite(a, b));
    EXPECT_EQ(reader->allocations(), start + 1) << "smaller reads reuse the buffer";
    expectPath();
}

// In x the spans 10 to 40 and 25 to 125 share 25 to 40, and in y the spans 20 to 60 and 5 to 35
// share 20 to 35. That gives the corner (25, 20) and the size 15 by 15.
TEST_P(PixelCollisionTest, IntersectionIsTheOverlapOfTheTwoRectangles) {
    engine::Rect i = hit_->getIntersection({10, 20, 30, 40}, {25, 5, 100, 30});
    EXPECT_EQ(i, (engine::Rect{25, 20, 15, 15}));
}

TEST_P(PixelCollisionTest, SolidColourShaderIsFoundAndCompiles) {
    ASSERT_NE(hit_->solidColourProgram(), nullptr);
    // Getting the standard program here counts as the shader files not being found, so a non-null
    // pointer alone is not enough.
    EXPECT_NE(hit_->solidColourProgram(), engine::ShaderProgram::standard()) << "both shader files are found";
    EXPECT_EQ(warnings(), 0);
    if (!GetParam()) return;  // without GL it compiles on first use
    EXPECT_TRUE(hit_->solidColourProgram()->prepare()) << "shader/SolidColorShader.* compile and link";
    // Checked a second time because prepare() may add warnings of its own.
    EXPECT_EQ(warnings(), 0);
}

// The last argument names the two runs, so a failure reads as .../Gl or .../DecodedPicture instead
// of .../0 or .../1.
INSTANTIATE_TEST_SUITE_P(Paths, PixelCollisionTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Gl" : "DecodedPicture"; });

}  // namespace
