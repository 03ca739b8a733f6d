// The GLES2 renderer, checked on pixels read back from a headless context: placement, z order,
// opacity and tint, blend modes, stretch to fill, batching, custom commands, the fade, and
// textures surviving a context change.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/particles/ParticleSystem.hpp"
#include "engine/render/TextureStore.hpp"
#include "tests/support/CountingAllocator.hpp"
#include "tests/support/GlTestSupport.hpp"

using engine::BlendMode;
using engine::Color4B;
using namespace rendertest;

namespace {
using testsupport::kCountsAllocations;
std::atomic<long>& g_allocations = testsupport::allocations;
}  // namespace

namespace {

constexpr Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

using RendererTest = GlTest;

// The covered range is half-open: a 20x10 picture at (100, 50) fills x 100 to 119 and y 50 to 59,
// so a sprite that is shifted or resized by a single pixel fails one of the probes.
TEST_F(RendererTest, SpriteCoversExactlyItsRectangle) {
    auto red = picture(20, 10, kRed);
    scene().addChild(spriteAt(red.get(), 100, 50));
    drawFrame();
    struct Probe {
        int x, y;
        Color4B expected;
    } probes[] = {
        {100, 50, kRed},  {119, 59, kRed},   {110, 55, kRed},                       // corners and middle
        {99, 55, kBlack}, {120, 55, kBlack}, {110, 49, kBlack}, {110, 60, kBlack},  // just outside
    };
    for (const Probe& p : probes) {
        Color4B got = screenPixel(p.x, p.y);
        EXPECT_TRUE(near(got, p.expected))
            << "at (" << p.x << ", " << p.y << ") expected " << describe(p.expected) << ", got " << describe(got);
    }
}

// Both sprites cover the same square, so the probed pixel shows the one drawn last. Global z is
// compared first and local z only decides between equals: in the last case red has local z 5, but
// green has global z 1 and wins.
TEST_F(RendererTest, GlobalZThenSceneGraphOrderDecidesWhatIsOnTop) {
    struct Case {
        const char* what;
        float globalA, globalB;
        int localA, localB;
        Color4B top;
    } cases[] = {
        {"added later draws on top", 0, 0, 0, 0, kGreen},
        {"higher local z draws on top", 0, 0, 1, 0, kRed},
        {"higher global z beats scene order", 1, 0, 0, 0, kRed},
        {"higher global z beats local z", 0, 1, 5, 0, kGreen},
    };
    auto red = picture(10, 10, kRed), green = picture(10, 10, kGreen);
    for (const Case& c : cases) {
        scene().removeAllChildren();
        engine::Sprite* a = spriteAt(red.get(), 300, 300);
        engine::Sprite* b = spriteAt(green.get(), 300, 300);
        a->setGlobalZ(c.globalA);
        b->setGlobalZ(c.globalB);
        scene().addChild(a, c.localA);
        scene().addChild(b, c.localB);
        drawFrame();
        Color4B got = screenPixel(305, 305);
        EXPECT_TRUE(near(got, c.top)) << c.what << ": expected " << describe(c.top) << ", got " << describe(got);
    }
}

// Each channel is scaled by opacity/255 and by tint/255: with opacity 128, 200 becomes 200 * 128 /
// 255 = 100. The black background adds nothing to the colour, and its full alpha keeps the screen
// at 255.
TEST_F(RendererTest, OpacityAndTintScaleTheColourOverBlack) {
    struct Case {
        std::uint8_t opacity;
        engine::Color3B tint;
        Color4B expected;
    } cases[] = {
        {255, {255, 255, 255}, {200, 100, 50, 255}},
        {128, {255, 255, 255}, {100, 50, 25, 255}},
        {255, {255, 128, 0}, {200, 50, 0, 255}},
        {0, {255, 255, 255}, kBlack},
    };
    auto picture1 = picture(8, 8, {200, 100, 50, 255});
    for (const auto& c : cases) {
        scene().removeAllChildren();
        engine::Sprite* s = spriteAt(picture1.get(), 10, 10);
        s->setOpacity(c.opacity);
        s->setColor(c.tint);
        scene().addChild(s);
        drawFrame();
        Color4B got = screenPixel(14, 14);
        EXPECT_TRUE(near(got, c.expected))
            << "opacity " << int(c.opacity) << ": expected " << describe(c.expected) << ", got " << describe(got);
    }
}

// The source weighs 128/255, about 0.502. Premultiplied and Straight both give red 255 * 0.502 +
// 100 * 0.498 = 178 and green 50; Additive keeps the grey whole and gives 128 + 100 = 228. The
// equal results also show that each mode gets texels in the form it needs: straight texels under
// Premultiplied would push red to 255.
TEST_F(RendererTest, BlendModesCombineWithWhatIsBelow) {
    // Half-transparent red over grey 100: blending decides the result.
    struct Case {
        BlendMode mode;
        Color4B expected;
    } cases[] = {
        {BlendMode::Premultiplied, {178, 50, 50, 255}},
        {BlendMode::Straight, {178, 50, 50, 255}},
        {BlendMode::Additive, {228, 100, 100, 255}},
    };
    auto grey = picture(10, 10, {100, 100, 100, 255}), halfRed = picture(10, 10, {255, 0, 0, 128});
    for (const auto& c : cases) {
        scene().removeAllChildren();
        scene().addChild(spriteAt(grey.get(), 50, 50));
        engine::Sprite* top = spriteAt(halfRed.get(), 50, 50);
        top->setBlendMode(c.mode);
        scene().addChild(top);
        drawFrame();
        Color4B got = screenPixel(55, 55);
        EXPECT_TRUE(near(got, c.expected, 3))
            << "mode " << int(c.mode) << ": expected " << describe(c.expected) << ", got " << describe(got);
    }
}

// The design area is 960x640 and each axis is scaled on its own, so the aspect ratio is not kept.
// At 960x1280 x is scaled by 1 and y by 2, which moves the quarter's corner from (480, 320) to
// pixel (480, 640).
TEST_F(RendererTest, DesignAreaStretchesOverViewportsOfAnyShape) {
    struct Case {
        int w, h;
    } views[] = {{1280, 640}, {960, 1280}, {480, 320}};
    auto red = picture(480, 320, kRed);  // the upper-right quarter of the design area
    for (const auto& v : views) {
        // One context can exist at a time, so the old one must go before the next size starts. The
        // picture is kept across the restart.
        stop();
        start(v.w, v.h);
        scene().addChild(spriteAt(red.get(), 480, 320));
        drawFrame();
        int qx = v.w / 2, qy = v.h / 2;
        EXPECT_TRUE(near(screenPixel(qx + 2, qy + 2), kRed)) << v.w << "x" << v.h << ": inside the quarter";
        EXPECT_TRUE(near(screenPixel(v.w - 1, v.h - 1), kRed)) << v.w << "x" << v.h << ": far corner";
        EXPECT_TRUE(near(screenPixel(qx - 2, qy + 2), kBlack)) << v.w << "x" << v.h << ": left of the quarter";
        EXPECT_TRUE(near(screenPixel(qx + 2, qy - 2), kBlack)) << v.w << "x" << v.h << ": below the quarter";
    }
}

// The context stays the same here and only its surface grows. After setViewport the 960 design
// units span 1280 pixels, so the sprite's left edge lands on 480 * 1280 / 960 = 640; with the old
// scale it would stay at 480 and pixel 638 would be red.
TEST_F(RendererTest, SetViewportRestretchesAfterAResize) {
    auto red = picture(480, 640, kRed);  // the right half
    scene().addChild(spriteAt(red.get(), 480, 0));
    ASSERT_TRUE(context_->resize(1280, 640));
    renderer_->setViewport(1280, 640);
    drawFrame();
    EXPECT_TRUE(near(screenPixel(641, 10), kRed))
        << "expected red right of the middle, got " << describe(screenPixel(641, 10));
    EXPECT_TRUE(near(screenPixel(638, 10), kBlack))
        << "expected black left of the middle, got " << describe(screenPixel(638, 10));
}

// A batch goes on while the next quad shares the atlas page and the blend mode. Pictures a and b
// fit on one page, so switching between them costs nothing, while big needs a texture of its own.
// In "abBbBbBbBb" the first two quads share a call and the other eight each change texture: 1 + 8
// = 9.
TEST_F(RendererTest, ConsecutiveQuadsSharingStateBatchIntoOneDrawCall) {
    auto a = picture(4, 4, kRed, "a"), b = picture(4, 4, kGreen, "b"), big = picture(600, 4, kBlue, "big");
    struct Case {
        const char* what;
        const char* textures;
        // The index of the first additive sprite, not a period, with 0 for none: 5 leaves sprites
        // 0 to 4 on the default mode and makes 5 to 9 additive.
        int blendEvery;
        int drawCalls;
    } cases[] = {
        {"one texture", "aaaaaaaaaa", 0, 1},
        {"two pictures in runs on one atlas page", "aaaaabbbbb", 0, 1},
        {"alternating textures on one atlas page", "ababababab", 0, 1},
        {"alternating with a picture too large for a page", "abBbBbBbBb", 0, 9},
        {"a blend change splits the run", "aaaaaaaaaa", 5, 2},
    };
    for (const auto& c : cases) {
        scene().removeAllChildren();
        for (int i = 0; c.textures[i]; ++i) {
            char name = c.textures[i];
            engine::Sprite* s = spriteAt(name == 'a' ? a.get() : name == 'b' ? b.get() : big.get(), float(i * 5), 0);
            if (c.blendEvery && i >= c.blendEvery) s->setBlendMode(BlendMode::Additive);
            scene().addChild(s);
        }
        renderer_->beginFrame();
        drawFrame();
        EXPECT_EQ(renderer_->lastFrameStats().drawCalls, c.drawCalls) << c.what;
        EXPECT_EQ(renderer_->lastFrameStats().quads, 10) << c.what;
    }
}

TEST_F(RendererTest, SteadyFramesAllocateNothing) {
    // With counting off the difference would be 0 whatever the renderer did, and the test would
    // pass without checking anything.
    if (!kCountsAllocations) GTEST_SKIP() << "allocation counting is off under AddressSanitizer";
    auto a = picture(4, 4, kRed, "a"), b = picture(4, 4, kGreen, "b");
    for (int i = 0; i < 200; ++i) {
        const int row = i / 40;  // 40 sprites a row
        scene().addChild(spriteAt(i % 3 ? a.get() : b.get(), float(i % 40) * 20, float(row) * 20));
    }
    // Particles on top: another picture on the atlas page, in its straight form (additive).
    engine::ParticleSystem* sparks = engine::ParticleSystem::create("particles/dressSparkleR.plist");
    for (int i = 0; i < 30; ++i) sparks->update(33333);
    scene().addChild(sparks, 1);
    drawFrame();
    drawFrame();  // warm: buffers and arrays have their size
    long before = g_allocations.load();
    for (int i = 0; i < 5; ++i) drawFrame();
    EXPECT_EQ(g_allocations.load() - before, 0) << "heap allocations during 5 steady frames";
}

// The children are added in reverse, so the result rests on global z and not on the order of
// adding. The renderer must also draw its pending quads before it runs the command: with red still
// waiting in a batch, the probe would read the background.
TEST_F(RendererTest, CustomCommandsRunInOrderBetweenQuads) {
    // z 0 red, z 1 a probe that reads the pixel, z 2 green: the probe sees red, the screen green.
    struct Probe : engine::Node {
        Color4B seen{};
        void draw(engine::RenderQueue& q, const engine::Affine&, float, engine::Color3B) override {
            // The callback runs when the queue is rendered, not here, so the node has to live
            // until then. The lambda captures nothing and gets the node back through the void
            // pointer.
            q.addCustom(
                [](void* self) {
                    std::uint8_t px[4];
                    engine::readFramebuffer(960, 640, 5, 5, 1, 1, px);
                    static_cast<Probe*>(self)->seen = {px[0], px[1], px[2], px[3]};
                },
                this);
        }
    };
    auto red = picture(10, 10, kRed), green = picture(10, 10, kGreen);
    engine::Sprite* top = spriteAt(green.get(), 0, 0);
    top->setGlobalZ(2);
    auto* probe = engine::make<Probe>();
    probe->setGlobalZ(1);
    scene().addChild(top);
    scene().addChild(probe);
    scene().addChild(spriteAt(red.get(), 0, 0));
    drawFrame();
    EXPECT_TRUE(near(probe->seen, kRed)) << "the probe expected red below it, got " << describe(probe->seen);
    EXPECT_TRUE(near(screenPixel(5, 5), kGreen)) << "expected green on top, got " << describe(screenPixel(5, 5));
    EXPECT_EQ(renderer_->lastFrameStats().customCommands, 1);
}

// The fade lays black over the finished picture, so a channel becomes 200 * (1 - blackness), and
// strength 0.5 gives 100.
TEST_F(RendererTest, FadeDarkensTheWholeScreenByItsStrength) {
    auto white = picture(960, 640, {200, 200, 200, 255});
    scene().addChild(spriteAt(white.get(), 0, 0));
    struct Case {
        float blackness;
        int expected;
    } cases[] = {{0.0f, 200}, {0.5f, 100}, {1.0f, 0}};
    for (const auto& c : cases) {
        // The frame is built by hand because drawFade has to come after render, or the sprites
        // would cover it, and before endFrame. visit only fills the queue; render does the
        // drawing.
        renderer_->beginFrame();
        engine::RenderQueue queue;
        scene().visit(queue, engine::Affine::identity(), 1.0f, engine::Color3B::white());
        renderer_->render(queue);
        renderer_->drawFade(c.blackness);
        renderer_->endFrame();
        for (auto [x, y] : {std::pair{0, 0}, std::pair{959, 639}, std::pair{480, 320}}) {
            Color4B got = screenPixel(x, y);
            EXPECT_TRUE(near(got, {std::uint8_t(c.expected), std::uint8_t(c.expected), std::uint8_t(c.expected), 255}))
                << "fade " << c.blackness << " at (" << x << ", " << y << "): expected " << c.expected << ", got "
                << describe(got);
        }
    }
}

TEST_F(RendererTest, PicturesUploadOnceAndAreDeletedWithTheirTexture) {
    auto store = [] { return engine::TextureStore::instance().uploadedCount(); };
    std::size_t base = store();
    {
        auto red = picture(4, 4, kRed);
        engine::Sprite* s = spriteAt(red.get(), 0, 0);
        scene().addChild(s);
        drawFrame();
        drawFrame();
        EXPECT_EQ(store(), base + 1) << "one upload for a picture drawn twice";
        s->setBlendMode(BlendMode::Additive);
        drawFrame();
        EXPECT_EQ(store(), base + 1) << "the straight form joins the same entry";
        scene().removeAllChildren();
    }
    // The scene has dropped the sprite and red is out of scope, but the pool may still hold
    // references. Draining it lets the last one go, which must take the store's entry with it.
    engine::ReleasePool::drain();
    EXPECT_EQ(store(), base) << "the GL texture goes when the picture dies";
}

// The picture outlives the context it was first uploaded to. A texture name from the old context
// means nothing in the new one, so the pixels have to be uploaded again.
TEST_F(RendererTest, PicturesDrawAgainInANewContext) {
    auto red = picture(10, 10, kRed);
    scene().addChild(spriteAt(red.get(), 0, 0));
    drawFrame();
    stop();
    start(960, 640);
    scene().addChild(spriteAt(red.get(), 0, 0));
    drawFrame();
    EXPECT_TRUE(near(screenPixel(5, 5), kRed))
        << "expected red in the new context, got " << describe(screenPixel(5, 5));
}

// The bad size is tried before the skip, so that check also runs on machines where no headless
// context can be made.
TEST(GlContextTest, RefusesASecondContextAndBadSizes) {
    std::string error;
    EXPECT_EQ(engine::GlContext::createHeadless(0, 640, &error), nullptr);
    EXPECT_NE(error.find("positive"), std::string::npos) << "got: " << error;
    auto first = engine::GlContext::createHeadless(64, 64, &error);
    if (!first) GTEST_SKIP() << "no headless EGL context on this machine: " << error;
    EXPECT_EQ(engine::GlContext::current(), first.get());
    EXPECT_EQ(engine::GlContext::createHeadless(64, 64, &error), nullptr);
    // adoptCurrent is refused for two different reasons: here because a GlContext already exists,
    // and at the end because nothing is left to adopt after the reset.
    EXPECT_EQ(engine::GlContext::adoptCurrent(&error), nullptr);
    EXPECT_NE(error.find("already"), std::string::npos) << "got: " << error;
    first.reset();
    EXPECT_EQ(engine::GlContext::current(), nullptr);
    EXPECT_EQ(engine::GlContext::adoptCurrent(&error), nullptr) << "nothing is current any more";
}

}  // namespace
