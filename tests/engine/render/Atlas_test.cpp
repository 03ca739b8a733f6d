// Atlas pages: where the packer puts pictures, and what the renderer draws from the pages — the
// same pixels as a picture's own texture, neighbours on a page never bleeding into each other, the
// drawing order kept while pictures share a draw, pages going with their last picture, and particle
// systems sharing their picture.
#include <gtest/gtest.h>

#include <random>

#include "engine/particles/ParticleSystem.hpp"
#include "engine/render/AtlasPacker.hpp"
#include "engine/render/ProgramState.hpp"
#include "engine/render/ShaderProgram.hpp"
#include "engine/render/TextureStore.hpp"
#include "tests/support/GlTestSupport.hpp"

using engine::AtlasPacker;
using engine::AtlasSlot;
using engine::Color4B;
using namespace rendertest;

namespace {

constexpr Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

bool overlap(const AtlasSlot& a, const AtlasSlot& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(AtlasPackerTest, SlotsStayOnThePageAndNeverOverlapTillItIsFull) {
    AtlasPacker packer(256);
    std::mt19937 random(7);
    std::vector<AtlasSlot> slots;
    for (int misses = 0; misses < 50;) {
        int w = 1 + static_cast<int>(random() % 70), h = 1 + static_cast<int>(random() % 70);
        std::optional<AtlasSlot> slot = packer.place(w, h);
        if (!slot) {
            ++misses;
            continue;
        }
        EXPECT_GE(slot->width, w);
        EXPECT_GE(slot->height, h);
        EXPECT_TRUE(slot->x >= 0 && slot->y >= 0 && slot->x + slot->width <= 256 && slot->y + slot->height <= 256);
        for (const AtlasSlot& other : slots)
            ASSERT_FALSE(overlap(*slot, other))
                << "slot at " << slot->x << "," << slot->y << " overlaps one at " << other.x << "," << other.y;
        slots.push_back(*slot);
    }
    EXPECT_GT(slots.size(), 20u) << "the page filled far too early";
    EXPECT_EQ(packer.liveSlots(), static_cast<int>(slots.size()));
    EXPECT_FALSE(packer.place(257, 1)) << "wider than the page";
    EXPECT_FALSE(packer.place(0, 10)) << "an empty picture";
}

TEST(AtlasPackerTest, AReleasedSlotTakesTheNextPictureThatFits) {
    AtlasPacker packer(64);
    std::optional<AtlasSlot> big = packer.place(64, 40), small = packer.place(30, 24);
    ASSERT_TRUE(big && small);
    EXPECT_FALSE(packer.place(40, 30)) << "no room left below the first shelf";
    packer.release(*big);
    std::optional<AtlasSlot> again = packer.place(40, 30);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->x, big->x);
    EXPECT_EQ(again->y, big->y);
    EXPECT_FALSE(overlap(*again, *small));
    EXPECT_EQ(packer.liveSlots(), 2);
}

// A picture whose every pixel differs from its neighbours', so any shift or bleed shows.
engine::RefPtr<engine::Texture> pattern(int w, int h, std::uint8_t seed) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::size_t i =
                (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
            px[i] = static_cast<std::uint8_t>(x * 37 + seed);
            px[i + 1] = static_cast<std::uint8_t>(y * 59 + seed);
            px[i + 2] = static_cast<std::uint8_t>((x + y) * 23);
            px[i + 3] = static_cast<std::uint8_t>(128 + (x * y) % 128);
        }
    engine::RefPtr<engine::Texture> t(new engine::Texture("pattern", w, h, std::move(px), false));
    t->release();
    return t;
}

using AtlasTest = GlTest;

TEST_F(AtlasTest, PicturesOnAPageDrawAsTheyDoFromTheirOwnTexture) {
    // The same picture, drawn at scale 1, magnified and turned, once from a page and once (drawn with a
    // shader of its own) from its own texture: the pixels may differ only by filtering's rounding.
    auto shown = pattern(12, 10, 3);
    struct Case {
        const char* what;
        float scale, rotation;
    } cases[] = {{"at scale 1", 1, 0}, {"magnified 7 times", 7, 0}, {"turned and scaled", 3.3f, 33}};
    for (const Case& c : cases) {
        std::vector<Color4B> frames[2];
        for (int own = 0; own < 2; ++own) {
            scene().removeAllChildren();
            engine::Sprite* s = spriteAt(shown.get(), 200, 200);
            s->setScale(c.scale);
            s->setRotation(c.rotation);
            if (own) s->setProgramState(engine::ProgramState::create(engine::ShaderProgram::standard()));
            scene().addChild(s);
            drawFrame();
            for (int y = 150; y < 290; y += 3)
                for (int x = 150; x < 290; x += 3) frames[own].push_back(screenPixel(x, y));
        }
        int worst = 0;
        for (std::size_t i = 0; i < frames[0].size(); ++i)
            for (int k = 0; k < 3; ++k)
                worst = std::max(worst, std::abs(int((&frames[0][i].r)[k]) - int((&frames[1][i].r)[k])));
        EXPECT_LE(worst, 1) << c.what << ": largest channel difference between page and own texture";
    }
}

TEST_F(AtlasTest, NeighboursOnAPageNeverBleedIntoAMagnifiedPicture) {
    auto red = picture(6, 6, kRed), green = picture(6, 6, kGreen), blue = picture(6, 6, kBlue);
    // Placed on the page one after the other: green sits between red and blue.
    for (auto* t : {red.get(), green.get(), blue.get()}) engine::TextureStore::instance().placementFor(*t, true);
    engine::Sprite* s = spriteAt(green.get(), 100, 100);
    s->setScale(20);  // 120 × 120 pixels, its edges sampled half a texel from the page's neighbours
    scene().addChild(s);
    drawFrame();
    for (int x = 100; x < 220; x += 7)
        for (int y : {100, 101, 160, 218, 219}) {
            Color4B got = screenPixel(x, y);
            ASSERT_TRUE(near(got, kGreen, 0)) << "at (" << x << ", " << y << "): " << describe(got);
        }
    EXPECT_TRUE(near(screenPixel(99, 150), kBlack) && near(screenPixel(220, 150), kBlack));
}

TEST_F(AtlasTest, InterleavedPicturesShareADrawAndKeepTheirOrder) {
    // Twenty pictures, each sprite on top of the one before, in interleaved order: one draw, and
    // what overlaps what is still the scene's order.
    std::vector<engine::RefPtr<engine::Texture>> pictures;
    for (int i = 0; i < 20; ++i)
        pictures.push_back(
            picture(16, 16, {static_cast<std::uint8_t>(i * 12), 0, static_cast<std::uint8_t>(255 - i * 12), 255}));
    for (int i = 0; i < 60; ++i)
        scene().addChild(spriteAt(pictures[static_cast<std::size_t>(i % 20)].get(), float(i * 8), 50));
    auto big = picture(600, 4, kGreen);  // too large for a page: a texture of its own
    scene().addChild(spriteAt(big.get(), 0, 300));
    drawFrame();
    EXPECT_EQ(renderer_->lastFrameStats().drawCalls, 2);
    for (int i = 0; i < 60; ++i) {
        // Sprite i covers [8i, 8i + 16); its left half is covered by sprite i + 1 except the last.
        int x = i * 8 + (i == 59 ? 12 : 3);
        Color4B expected{static_cast<std::uint8_t>((i % 20) * 12), 0, static_cast<std::uint8_t>(255 - (i % 20) * 12),
                         255};
        ASSERT_TRUE(near(screenPixel(x, 58), expected, 0)) << "sprite " << i << ": " << describe(screenPixel(x, 58));
    }
    EXPECT_TRUE(near(screenPixel(300, 301), kGreen, 0));
}

TEST_F(AtlasTest, APageGoesWithItsLastPictureAndTheStraightFormSharesIt) {
    engine::TextureStore& store = engine::TextureStore::instance();
    const std::size_t pages = store.pageCount(), uploaded = store.uploadedCount();
    {
        // Four quarter-page pictures: at least one needs a page of its own.
        auto a = picture(510, 510, kRed), b = picture(510, 510, kGreen), c = picture(510, 510, kBlue),
             d = picture(510, 510, kRed);
        EXPECT_GT(store.pageCount(), pages);
        engine::Sprite* sb = spriteAt(b.get(), 0, 0);
        sb->setBlendMode(engine::BlendMode::Additive);
        for (engine::Sprite* s : {spriteAt(a.get(), 0, 0), sb, spriteAt(c.get(), 0, 0)}) scene().addChild(s);
        drawFrame();
        EXPECT_EQ(store.uploadedCount(), uploaded + 3) << "d is never drawn: not uploaded";
        EXPECT_EQ(renderer_->lastFrameStats().drawCalls, 3) << "the additive one draws from the straight form";
        scene().removeAllChildren();
        engine::ReleasePool::drain();
    }
    EXPECT_EQ(store.pageCount(), pages) << "the pages made for them went with them";
    EXPECT_EQ(store.uploadedCount(), uploaded);
}

TEST_F(AtlasTest, ParticleSystemsShowingOnePictureShareIt) {
    engine::RefPtr<engine::ParticleSystem> a(engine::ParticleSystem::create("particles/dressSparkleR.plist"));
    engine::RefPtr<engine::ParticleSystem> b(engine::ParticleSystem::create("particles/dressSparkleR.plist"));
    engine::RefPtr<engine::ParticleSystem> c(engine::ParticleSystem::create("particles/onPodium.plist"));
    engine::RefPtr<engine::ParticleSystem> d(engine::ParticleSystem::create("particles/heartFall.plist"));
    ASSERT_TRUE(a->texture() && d->texture());
    EXPECT_EQ(a->texture(), b->texture()) << "one particle file twice";
    EXPECT_EQ(a->texture(), c->texture()) << "two particle files holding the same star";
    EXPECT_NE(a->texture(), d->texture()) << "the heart is another picture";
    engine::TextureCache::instance().removeAll();  // a scene's purge: the systems keep theirs
    engine::RefPtr<engine::ParticleSystem> e(engine::ParticleSystem::create("particles/dressSparkleR.plist"));
    EXPECT_EQ(e->texture()->pixels(), a->texture()->pixels());
}

}  // namespace
