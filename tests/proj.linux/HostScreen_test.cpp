// What the desktop host puts on screen and into files: the stand-in banner and interstitial drawn
// over the frame (read back from a real off-screen GL context), and screenshots named by sequence
// and scene at every scene_ready and on request.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "bridge/HostChannel.hpp"
#include "engine/base/Trace.hpp"
#include "engine/render/GlContext.hpp"
#include "engine/render/GlRenderer.hpp"
#include "engine/scene/Director.hpp"
#include "proj.linux/HostOverlay.hpp"
#include "proj.linux/Screenshots.hpp"
#include "proj.linux/SimulatedHost.hpp"

namespace {

namespace fs = std::filesystem;
using engine::Director;

// The channels are ints, so a failed check prints them as numbers rather than as characters.
struct Rgb {
    int r, g, b;
};

// Reads one pixel and drops its alpha. Row 0 is the top of the picture. There is no range check,
// so x and y must lie inside a non-empty image.
Rgb pixel(const engine::Image& image, int x, int y) {
    std::size_t o = image.offset(x, y);
    return {image.rgba[o], image.rgba[o + 1], image.rgba[o + 2]};
}

class HostOverlayTest : public ::testing::Test {
protected:
    // The view is set to the same size as the off-screen surface, so one view unit is one pixel
    // and the tests can use view heights as pixel rows. The context comes before the renderer,
    // which needs it to draw.
    void SetUp() override {
        Director::instance().reset();
        Director::instance().setViewSize({kWidth, kHeight});
        std::string reason;
        context_ = engine::GlContext::createHeadless(kWidth, kHeight, &reason);
        // Machines without off-screen GL skip these tests instead of failing them. GoogleTest
        // still calls TearDown after a skip, with renderer_ null at that point.
        if (!context_) GTEST_SKIP() << "no off-screen GL context here: " << reason;
        renderer_ = std::make_unique<engine::GlRenderer>(kWidth, kHeight);
        Director::instance().setRenderer(renderer_.get());
        simulated_.install();
    }
    // Undoes SetUp from the outside in. The director drops its raw pointer before the renderer is
    // destroyed, and the renderer goes while its GL context still exists.
    void TearDown() override {
        simulated_.uninstall();
        Director::instance().setRenderer(nullptr);
        renderer_.reset();
        context_.reset();
        Director::instance().reset();
        // The director is shared by the whole process, so the small test view must not leak into
        // tests that run later.
        Director::instance().setViewSize({960, 640});
    }
    // Draws one whole frame and reads it back. The overlay has to come between beginFrame and
    // endFrame to land on top of the black frame. A failed read-back is reported here and gives an
    // empty image.
    engine::Image frameWithOverlay() {
        renderer_->beginFrame();  // the game's frame: black
        host::drawHostOverlay(simulated_);
        renderer_->endFrame();
        std::optional<engine::Image> image = host::grabFrame();
        EXPECT_TRUE(image.has_value()) << "expected the frame to be read back";
        return image.value_or(engine::Image{});
    }
    static constexpr int kWidth = 96, kHeight = 64;
    // Declared before the renderer because members are destroyed in reverse order, which again
    // lets the renderer go first.
    std::unique_ptr<engine::GlContext> context_;
    std::unique_ptr<engine::GlRenderer> renderer_;
    host::SimulatedHost simulated_;
};

TEST_F(HostOverlayTest, ShownBannerIsAStripOfItsHeightAlongTheTop) {
    sendToHost(host::hostEnvelope("loadAdMobBanner", R"({"bundleid":"loadADMob"})"));
    // The banner is loaded, given four director steps, and only then shown.
    for (int i = 0; i < 4; ++i) Director::instance().step();
    sendToHost(host::hostEnvelope("showAd"));
    // 50 * 64 / 640 = 5, so the strip fills rows 0 to 4 and row 5 is the first one below it.
    ASSERT_EQ(simulated_.bannerHeight(), 5) << "50 pixels per 640 of view height";
    engine::Image image = frameWithOverlay();
    ASSERT_FALSE(image.empty());
    Rgb top = pixel(image, 2, 0), bottomOfStrip = pixel(image, 2, 4), below = pixel(image, 2, 5);
    EXPECT_GT(top.b, 150) << "expected the blue strip on the top row, got " << top.r << "," << top.g << "," << top.b;
    EXPECT_GT(bottomOfStrip.b, 150) << "expected the strip 5 rows high";
    EXPECT_EQ(below.b, 0) << "expected the game's frame below the strip, got blue " << below.b;
    // The yellow AD badge at the strip's right end, with the dark mark on it.
    bool yellow = false, dark = false;
    // Scans the last 12 columns, 84 to 95, along row 2, the middle of the strip. The flags add up
    // over the scan, so the badge and its mark may sit anywhere in that range.
    for (int x = kWidth - 12; x < kWidth; ++x) {
        Rgb p = pixel(image, x, 2);
        yellow = yellow || (p.r > 200 && p.g > 170 && p.b < 150);
        dark = dark || (p.r < 60 && p.b < 90);
    }
    EXPECT_TRUE(yellow && dark) << "expected the AD badge at the strip's right end";
    sendToHost(host::hostEnvelope("hideAd"));
    EXPECT_EQ(pixel(frameWithOverlay(), 2, 0).b, 0) << "a hidden banner draws nothing";
}

TEST_F(HostOverlayTest, InterstitialCoversTheViewUntilItCloses) {
    // Loading is enough to bring the interstitial up: no show message follows, and the very next
    // frame has to contain it.
    sendToHost(host::hostEnvelope("loadAdMobInterstitial", R"({"bundleid":"loadADMob"})"));
    Rgb centre = pixel(frameWithOverlay(), kWidth / 2, kHeight / 2);
    EXPECT_GT(centre.r, 200) << "expected the orange card, got " << centre.r << "," << centre.g << "," << centre.b;
    // The A of the mark: its top bar, a little in from the card's top-left corner.
    Rgb mark = pixel(frameWithOverlay(), 18, 13);
    EXPECT_LT(mark.r, 60) << "expected the dark AD mark on the card, got " << mark.r << "," << mark.g << "," << mark.b;
    // Nothing sends a close message; the ad has to end by itself within these 61 steps.
    for (int i = 0; i < 61; ++i) Director::instance().step();
    EXPECT_FALSE(simulated_.interstitialShowing());
    EXPECT_EQ(pixel(frameWithOverlay(), kWidth / 2, kHeight / 2).r, 0) << "a closed ad draws nothing";
}

TEST(HostScreenshots, NamesFilesBySequenceAndSceneAndTakesThemAfterTheFrame) {
    const char* base = std::getenv("TESSALY_TEST_TMP");
    fs::path folder = fs::path(base && *base ? base : fs::temp_directory_path().string()) / "host-shots";
    // Shots left from an earlier run would satisfy the file checks below, so the folder is cleared
    // first.
    fs::remove_all(folder);
    int grabs = 0;
    // The frame source is passed in, so this test needs no GL context and can count the
    // read-backs.
    host::Screenshots shots(folder.string(), [&grabs] {
        ++grabs;
        engine::Image image;
        image.width = 2;
        image.height = 2;
        // 16 bytes: 2 * 2 pixels with 4 channels each.
        image.rgba.assign(16, 200);
        return std::optional<engine::Image>(image);
    });
    // The scene event is emitted before the explicit request, yet its file gets number 002.
    // Numbers follow the order of writing, not the order of asking.
    engine::Trace::instance().emit("scene_ready", {{"name", "MainMenu"}});
    shots.request("after tap/1");
    EXPECT_EQ(grabs, 0) << "nothing is read before the frame is drawn";
    shots.afterFrame();
    EXPECT_EQ(grabs, 1) << "one read-back serves every request of the frame";
    EXPECT_EQ(shots.written(), 2u);
    EXPECT_TRUE(fs::is_regular_file(folder / "001-after_tap_1.png")) << "unsafe characters become '_'";
    EXPECT_TRUE(fs::is_regular_file(folder / "002-MainMenu.png")) << "a scene's own shot comes as it settles";
    shots.afterFrame();
    EXPECT_EQ(grabs, 1) << "no request, no read-back";
}

// An empty folder name turns screenshots off for both sources, the scene event and the explicit
// request, and the frame is not even read.
TEST(HostScreenshots, WithoutAFolderNothingIsTaken) {
    int grabs = 0;
    host::Screenshots shots("", [&grabs] {
        ++grabs;
        return std::optional<engine::Image>();
    });
    engine::Trace::instance().emit("scene_ready", {{"name", "MainMenu"}});
    shots.request("x");
    shots.afterFrame();
    EXPECT_EQ(grabs, 0);
    EXPECT_EQ(shots.written(), 0u);
}

}  // namespace
