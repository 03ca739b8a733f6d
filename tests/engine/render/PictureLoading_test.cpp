// Pictures decoded on the picture decoder's workers: what the cache gives at once (the size), what
// a reader waits for (the pixels), when a picture that will not decode is warned about (a fixed
// frame, whatever the decoders' speed), and the uploads ahead of a picture's first draw.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/Trace.hpp"
#include "engine/render/Image.hpp"
#include "engine/render/PictureDecoder.hpp"
#include "engine/render/Texture.hpp"
#include "engine/render/TextureStore.hpp"
#include "engine/scene/Director.hpp"
#include "engine/scene/Sprite.hpp"
#include "tests/support/GlTestSupport.hpp"

namespace fs = std::filesystem;
using engine::Director;
using engine::Image;
using engine::PictureDecoder;
using engine::Texture;
using engine::TextureCache;
using engine::Trace;

namespace {

// A picture with every colour and alpha different, so premultiplying and row order both show.
Image gradient(int w, int h) {
    // Four bytes a pixel, row after row. Both w and h must be at least 2, because the ramps below
    // divide by w - 1 and h - 1.
    Image image{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::size_t o = image.offset(x, y);
            // Red climbs from 0 in the first column to 255 in the last, in whole numbers: in a
            // picture 37 wide, x = 18 gives 18 * 255 / 36 = 127. Green does the same down the
            // rows, so a flipped or swapped axis changes the bytes.
            image.rgba[o] = static_cast<std::uint8_t>(x * 255 / (w - 1));
            image.rgba[o + 1] = static_cast<std::uint8_t>(y * 255 / (h - 1));
            image.rgba[o + 2] = 200;
            // Alpha stays between 40 and 239, neither clear nor opaque, so a premultiplied copy
            // can't pass for the plain one. At (36, 20) it is 40 + 56 = 96.
            image.rgba[o + 3] = static_cast<std::uint8_t>(40 + (x + y) % 200);
        }
    return image;
}

// The cache resolves names in a folder of its own; the decoder runs with the workers a row asks for.
class PictureLoading : public ::testing::Test {
protected:
    void SetUp() override {
        const char* base = std::getenv("TESSALY_TEST_TMP");
        // An empty variable counts as unset; the system's temporary folder is used then.
        fs::path root = base && base[0] ? fs::path(base) : fs::temp_directory_path();
        fs::create_directories(root);
        std::string pattern = (root / "pictures-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, so it needs the string's own
        // writable buffer, and folder_ can be taken from the string only after the call.
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        folder_ = pattern;
        // The resolver holds `this`, so it must not outlive the fixture; TearDown takes it away. A
        // name with no file behind it resolves to the empty string.
        TextureCache::instance().setResolver([this](const std::string& n) {
            fs::path p = folder_ / n;
            return fs::exists(p) ? p.string() : std::string();
        });
        Director::instance().reset();
        // Cleared after the reset, so events from a scene that leaves there don't count in the
        // test.
        Trace::instance().clear();
        Trace::instance().setRecording(true);
    }
    void TearDown() override {
        // The scene goes before the cache is emptied, since its sprites may still use cached
        // textures. The singletons are then put back, because the next test shares them.
        Director::instance().reset();
        TextureCache::instance().removeAll();
        TextureCache::instance().setResolver(nullptr);
        PictureDecoder::instance().setWorkerCount(PictureDecoder::defaultWorkerCount());
        Trace::instance().setRecording(false);
        Trace::instance().clear();
        std::error_code ec;
        // The overload with an error code does not throw, so a folder that can't be removed does
        // not fail the test.
        fs::remove_all(folder_, ec);
    }

    std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // file is whole on disk before its path is returned.
        std::ofstream(folder_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return (folder_ / name).string();
    }
    std::string writePicture(const std::string& name, const Image& image) { return write(name, *encodePng(image)); }
    // A PNG whose header is whole (so its size is known) and whose pixel data is not.
    std::string writeBroken(const std::string& name, int w, int h) {
        std::vector<std::uint8_t> bytes = *encodePng(gradient(w, h));
        // A PNG starts with its signature and header chunk, 33 bytes together, so the first half
        // still tells the size while the pixel data breaks off. This holds as long as the whole
        // file has at least 66 bytes.
        bytes.resize(bytes.size() / 2);
        return write(name, bytes);
    }

    // Gives "name@frame" for the picture warnings, in the order they were recorded, so a test can
    // check both how many there are and when they came.
    static std::vector<std::string> pictureWarns() {
        std::vector<std::string> out;
        for (const auto& e : Trace::instance().events())
            if (e.ev == "warn" && e["what"].asString() == "picture")
                out.push_back(e["name"].asString() + "@" + std::to_string(e.frame));
        return out;
    }

    fs::path folder_;
};

// With 0 workers the picture is decoded at once on the asking thread; with 3 it is decoded in the
// background. Both rows must give the same results.
const int kWorkerRows[] = {0, 3};

TEST_F(PictureLoading, ThePictureHasItsSizeAtOnceAndThePixelsOfTheFile) {
    // Width and height differ, so a mix-up of the two shows in the size as well as in the pixels.
    const Image image = gradient(37, 21);
    writePicture("g.png", image);
    for (int workers : kWorkerRows) {
        SCOPED_TRACE("workers " + std::to_string(workers));
        PictureDecoder::instance().setWorkerCount(workers);
        // Without this the second row would be handed the texture of the first and decode nothing.
        TextureCache::instance().removeAll();
        Texture* t = TextureCache::instance().get("g.png");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->width(), 37);
        EXPECT_EQ(t->height(), 21);
        // Reading the pixels waits for the decode, so it comes after the size checks, which must
        // hold without that wait.
        EXPECT_EQ(t->pixels(), image.rgba) << "the pixels differ from the file decoded at once";
        EXPECT_FALSE(t->isPlaceholder());
        EXPECT_EQ(t->alphaAt(36, 20), image.rgba[image.offset(36, 20) + 3]);
        // The premultiplied copy is made only for a GL upload, and there is no context here.
        EXPECT_TRUE(t->premultipliedPixels().empty());
        // The same pointer means the cache answered from what it holds.
        EXPECT_EQ(TextureCache::instance().get("g.png"), t) << "a second ask decoded again";
    }
    EXPECT_TRUE(pictureWarns().empty());
}

TEST_F(PictureLoading, ABrokenPictureKeepsItsSizeAndWarnsWhenTheDriverSettles) {
    writeBroken("broken.png", 30, 12);
    write("text.png", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
    for (int workers : kWorkerRows) {
        SCOPED_TRACE("workers " + std::to_string(workers));
        PictureDecoder::instance().setWorkerCount(workers);
        TextureCache::instance().removeAll();
        // The counts below start from zero in each row, so the warnings of the row before must go.
        Trace::instance().clear();
        // Not a PNG at all: no size to go on, the synchronous path warns at once (64 × 64 stand-in).
        Texture* text = TextureCache::instance().get("text.png");
        EXPECT_EQ(text->width(), 64);
        EXPECT_TRUE(text->isPlaceholder());
        // This one warning belongs to text.png. The count must stay at 1 until settlePending()
        // adds the one for broken.png.
        EXPECT_EQ(pictureWarns().size(), 1u);
        Texture* broken = TextureCache::instance().get("broken.png");
        EXPECT_EQ(broken->width(), 30);
        EXPECT_EQ(broken->height(), 12);
        EXPECT_EQ(pictureWarns().size(), 1u) << "the broken picture was warned about before the settling point";
        EXPECT_EQ(broken->pixels()[0], 255) << "a broken picture shows magenta";
        EXPECT_EQ(broken->pixels()[1], 0);
        EXPECT_EQ(broken->pixels().size(), std::size_t{30} * 12 * 4) << "the stand-in lost the header's size";
        EXPECT_TRUE(broken->isPlaceholder());
        TextureCache::instance().settlePending();
        ASSERT_EQ(pictureWarns().size(), 2u);
        // Index 1, because text.png was warned about first. The entry goes on with "@" and the
        // frame, hence the test of its start alone.
        EXPECT_TRUE(pictureWarns()[1].starts_with((folder_ / "broken.png").string()));
        TextureCache::instance().settlePending();
        EXPECT_EQ(pictureWarns().size(), 2u) << "a picture was warned about twice";
    }
}

// The frames at which a broken picture is warned about: asked for in a running scene, and asked
// for by a scene built for a half-second fade (settled when it is first shown, at the midpoint).
std::vector<std::string> warnFramesOfADay() {
    // Needs a director that has been reset, an empty cache and a cleared trace, or the frames and
    // events of an earlier run mix in. Frame by frame: "First" runs from 0, broken.png is asked
    // for at 1, and the replacement is requested at 3.
    Director& d = Director::instance();
    d.runWithScene(engine::Scene::create("First"));
    d.step();
    engine::Sprite* early = engine::Sprite::create("broken.png");
    d.runningScene()->addChild(early);
    d.step();
    d.step();
    engine::Scene* next = engine::Scene::create("Next");
    // The picture is asked for while "Next" is being built, at frame 3, long before that scene is
    // shown.
    next->addChild(engine::Sprite::create("broken2.png"));
    d.replaceScene(next, engine::secondsToMicros(0.5));
    // These carry the frame count from 3 to 23, past the end of the fade at 19.
    for (int i = 0; i < 20; ++i) d.step();
    std::vector<std::string> frames;
    for (const auto& e : Trace::instance().events())
        if (e.ev == "warn" || e.ev == "scene" || e.ev == "scene_ready")
            frames.push_back(e.ev + ":" + fs::path(e["name"].asString()).filename().string() + "@" +
                             std::to_string(e.frame));
    return frames;
}

TEST_F(PictureLoading, WarnsComeAtTheSameFrameWhateverTheDecodersSpeed) {
    writeBroken("broken.png", 200, 100);
    writeBroken("broken2.png", 400, 300);
    // The fade starts at frame 4 and lasts 0.5 s, which is 15 frames at 30 a second, so it ends at
    // 19. Its midpoint is 7.5 frames in, and the first frame past that is 4 + 8 = 12, where
    // broken2.png is warned about.
    const std::vector<std::string> expected = {
        "scene:First@0", "scene_ready:First@0", "warn:broken.png@2",
        "scene:Next@4",  "warn:broken2.png@12", "scene_ready:Next@19",
    };
    for (int workers : kWorkerRows) {
        SCOPED_TRACE("workers " + std::to_string(workers));
        PictureDecoder::instance().setWorkerCount(workers);
        // The reset takes the frame count back to 0, which lets both rows share one list of
        // expected frames. The trace is cleared last, so it starts with the new run.
        Director::instance().reset();
        TextureCache::instance().removeAll();
        Trace::instance().clear();
        EXPECT_EQ(warnFramesOfADay(), expected);
    }
}

// --- with a GL context ----------------------------------------------------------------------

class PictureUploads : public rendertest::GlTest {
protected:
    void SetUp() override {
        rendertest::GlTest::SetUp();
        // The base may skip the test. TearDown still runs then, with folder_ empty, and removing
        // an empty path does nothing.
        if (IsSkipped()) return;
        fs::path root = fs::temp_directory_path();
        if (const char* base = std::getenv("TESSALY_TEST_TMP"); base && base[0]) root = base;
        fs::create_directories(root);
        std::string pattern = (root / "uploads-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        folder_ = pattern;
        // Unlike the resolver above, this one does not look whether the file exists; it gives a
        // path for whatever name it gets.
        TextureCache::instance().setResolver([this](const std::string& n) { return (folder_ / n).string(); });
    }
    void TearDown() override {
        // The cache is emptied before the base fixture is taken down, so textures are let go while
        // what it set up is still there.
        TextureCache::instance().removeAll();
        TextureCache::instance().setResolver(nullptr);
        // The store is shared between tests, so a budget changed by one of them is put back here.
        engine::TextureStore::instance().setUploadAheadBudget(engine::TextureStore::kUploadAheadBytes);
        PictureDecoder::instance().setWorkerCount(PictureDecoder::defaultWorkerCount());
        rendertest::GlTest::TearDown();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    void writePicture(const std::string& name, const Image& image) {
        std::vector<std::uint8_t> bytes = *encodePng(image);
        std::ofstream(folder_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    fs::path folder_;
};

TEST_F(PictureUploads, ASpriteDrawnTheFrameItsPictureIsAskedForShowsTheWholePicture) {
    writePicture("g.png", gradient(64, 64));
    std::vector<engine::Color4B> seen[2];
    for (int row = 0; row < 2; ++row) {
        PictureDecoder::instance().setWorkerCount(kWorkerRows[row]);
        TextureCache::instance().removeAll();
        engine::Sprite* s = rendertest::spriteAt(TextureCache::instance().get("g.png"), 100, 100);
        scene().addChild(s);
        // The draw follows the request with no wait between them, so with workers the decode may
        // still be under way when the sprite needs its pixels.
        drawFrame();
        // The sprite covers 100 to 163 on both axes, so the nine probes reach its inside and its
        // far edges. A picture uploaded in part would differ at some of them.
        for (int x : {101, 130, 163})
            for (int y : {101, 140, 163}) seen[row].push_back(screenPixel(x, y));
        s->removeFromParent();
    }
    ASSERT_EQ(seen[0].size(), seen[1].size());
    // The tolerance is 0: the two ways of decoding must give the same pixels, not merely similar
    // ones.
    for (std::size_t i = 0; i < seen[0].size(); ++i)
        EXPECT_TRUE(rendertest::near(seen[0][i], seen[1][i], 0))
            << "probe " << i << ": decoded at once " << rendertest::describe(seen[0][i]) << ", on a worker "
            << rendertest::describe(seen[1][i]);
}

TEST_F(PictureUploads, DecodedPicturesGoUpAheadOfTheirFirstDrawAFewAFrame) {
    for (const char* n : {"a.png", "b.png", "c.png"}) writePicture(n, gradient(32, 32));
    engine::TextureStore& store = engine::TextureStore::instance();
    // One picture's worth a frame.
    store.setUploadAheadBudget(32 * 32 * 4);
    PictureDecoder::instance().setWorkerCount(2);
    // The count runs on across tests, so the checks use the difference from here.
    const std::size_t before = store.uploadedCount();
    // No sprite uses these pictures; the references keep them alive through the frames below.
    std::vector<engine::RefPtr<Texture>> held;
    for (const char* n : {"a.png", "b.png", "c.png"}) held.emplace_back(TextureCache::instance().get(n));
    PictureDecoder::instance().waitIdle();  // decoded; the completions wait on the main-thread queue
    EXPECT_EQ(store.uploadedCount(), before) << "something uploaded before a frame was drawn";
    std::vector<std::size_t> uploaded;
    for (int i = 0; i < 4; ++i) {
        Director::instance().step();  // runs the completions, draws a frame that shows none of them
        uploaded.push_back(store.uploadedCount() - before);
    }
    // The budget of 32 * 32 * 4 = 4096 bytes is one picture, so the count rises by one a frame.
    // The fourth frame finds nothing left to send.
    EXPECT_EQ(uploaded, (std::vector<std::size_t>{1, 2, 3, 3}));
    for (const engine::RefPtr<Texture>& t : held)
        EXPECT_TRUE(t->premultipliedPixels().empty()) << t->name() << " kept its premultiplied copy after its upload";
}

}  // namespace
