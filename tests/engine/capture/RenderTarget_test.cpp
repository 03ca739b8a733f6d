// Off-screen render targets (drawing a subtree with a transform, read-back, clipping, the growing
// buffer) and the screen capture to PNG (the file holds the frame, completion on the next frame,
// failure for a folder that cannot be written).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/base/MainQueue.hpp"
#include "engine/base/Trace.hpp"
#include "engine/capture/ScreenCapture.hpp"
#include "engine/render/Image.hpp"
#include "engine/storage/FileUtils.hpp"
#include "tests/support/GlTestSupport.hpp"

namespace fs = std::filesystem;
using engine::Color4B;
using engine::RenderTarget;
using namespace rendertest;

namespace {

using RenderTargetTest = GlTest;

// Reads one RGBA pixel from tightly packed rows of `w` pixels, four bytes each. With w = 64, pixel
// (10, 20) starts at byte (20 * 64 + 10) * 4 = 5160. Nothing checks the range, so the caller must
// keep x and y inside the buffer.
Color4B at(const std::vector<std::uint8_t>& px, int w, int x, int y) {
    std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
    return {px[i], px[i + 1], px[i + 2], px[i + 3]};
}

TEST_F(RenderTargetTest, DrawsASubtreeWithTheGivenTransformAndReadsItBack) {
    engine::RefPtr<RenderTarget> target(RenderTarget::create(64, 32));
    ASSERT_TRUE(target);
    auto red = picture(4, 2, {255, 0, 0, 255});
    engine::RefPtr<engine::Node> root(engine::Node::create());
    root->addChild(spriteAt(red.get(), 0, 0));
    ASSERT_TRUE(target->begin(engine::Color4F{0, 0, 1, 1}));
    engine::Affine shift{2, 0, 0, 2, 10, 20};  // scaled ×2, moved to (10, 20)
    target->drawNode(*root, shift);
    std::vector<std::uint8_t> px;
    // Read here between begin and end, while the target is still being drawn into; the next test
    // reads after end(), so both orders are covered.
    ASSERT_TRUE(target->readPixels(0, 0, 64, 32, px));
    target->end();
    ASSERT_EQ(px.size(), 64u * 32u * 4u);
    // Scaled and moved, the 4×2 picture covers x 10 to 17 and y 20 to 23. Two probes sit in its
    // opposite corners and the other four lie one pixel outside each edge, so a shift or a scale
    // that is off by one pixel shows up.
    struct Probe {
        int x, y;
        Color4B expected;
    } probes[] = {
        {10, 20, {255, 0, 0, 255}}, {17, 23, {255, 0, 0, 255}},  // the 8×4 sprite, rows from the bottom
        {9, 20, {0, 0, 255, 255}},  {18, 20, {0, 0, 255, 255}}, {10, 24, {0, 0, 255, 255}}, {10, 19, {0, 0, 255, 255}},
    };
    for (const Probe& p : probes) {
        Color4B got = at(px, 64, p.x, p.y);
        EXPECT_TRUE(near(got, p.expected))
            << "(" << p.x << ", " << p.y << "): expected " << describe(p.expected) << ", got " << describe(got);
    }
}

TEST_F(RenderTargetTest, ReadOutsideTheTargetGivesZeroAndTheBufferOnlyGrows) {
    engine::RefPtr<RenderTarget> target(RenderTarget::create(16, 16));
    ASSERT_TRUE(target);
    ASSERT_TRUE(target->begin(engine::Color4F{1, 1, 1, 1}));
    target->end();
    // Filled with 7 so that the zeros expected below must have been written by the read and cannot
    // be left over from the vector's own initial value.
    std::vector<std::uint8_t> px(4 * 4 * 4 + 100, 7);
    // The region spans 14 to 17 both ways and the target ends at 15, so only the 2×2 corner
    // nearest the origin holds real pixels. Results are packed at the requested width of 4: at(px,
    // 4, 1, 1) is target pixel (15, 15).
    ASSERT_TRUE(target->readPixels(14, 14, 4, 4, px));  // half of it sticks out right and above
    EXPECT_EQ(px.size(), 4u * 4u * 4u + 100u) << "a larger buffer keeps its size";
    EXPECT_EQ(at(px, 4, 0, 0), (Color4B{255, 255, 255, 255}));
    EXPECT_EQ(at(px, 4, 1, 1), (Color4B{255, 255, 255, 255}));
    EXPECT_EQ(at(px, 4, 2, 0), (Color4B{0, 0, 0, 0})) << "right of the target";
    EXPECT_EQ(at(px, 4, 0, 3), (Color4B{0, 0, 0, 0})) << "above the target";
    std::vector<std::uint8_t> small;
    ASSERT_TRUE(target->readPixels(-8, -8, 4, 4, small));
    EXPECT_EQ(small, std::vector<std::uint8_t>(64, 0)) << "wholly outside reads zero";
}

TEST_F(RenderTargetTest, DrawingIntoATargetLeavesTheScreenAlone) {
    // Large enough to cover the whole view, so any screen pixel would do for the check after the
    // target was cleared to red.
    auto green = picture(960, 640, {0, 255, 0, 255});
    scene().addChild(spriteAt(green.get(), 0, 0));
    drawFrame();
    engine::RefPtr<RenderTarget> target(RenderTarget::create(32, 32));
    ASSERT_TRUE(target && target->begin(engine::Color4F{1, 0, 0, 1}));
    target->end();
    EXPECT_TRUE(near(screenPixel(5, 5), {0, 255, 0, 255})) << "got " << describe(screenPixel(5, 5));
    // The pixel alone would not show which framebuffer is bound; later drawing goes to the screen
    // only if end() put the screen's back.
    EXPECT_EQ(renderer_->currentFramebuffer(), context_->screenFramebuffer());
}

TEST_F(RenderTargetTest, CustomCommandMayDrawIntoATargetMidFrame) {
    // z 0 red on the left, z 1 a command drawing a blue node into a target, z 2 green on the right:
    // the frame around the nested drawing must come out as if it had not happened.
    struct Painter : engine::Node {
        // Plain pointers that own nothing. The RefPtrs in the test body keep both objects alive
        // until after drawFrame().
        RenderTarget* target = nullptr;
        engine::Node* content = nullptr;
        void draw(engine::RenderQueue& q, const engine::Affine&, float, engine::Color3B) override {
            // The queue takes a captureless function and a pointer to hand back to it, so the node
            // passes itself as `this` and must still exist when the command runs. The nested
            // drawNode happens then, between the red and the green sprite, with no begin or end
            // around it.
            q.addCustom(
                [](void* self) {
                    auto* p = static_cast<Painter*>(self);
                    p->target->drawNode(*p->content, engine::Affine::identity());
                },
                this);
        }
    };
    engine::RefPtr<RenderTarget> target(RenderTarget::create(16, 16));
    ASSERT_TRUE(target);
    auto red = picture(10, 10, {255, 0, 0, 255}), green = picture(10, 10, {0, 255, 0, 255});
    auto blue = picture(4, 4, {0, 0, 255, 255});
    engine::RefPtr<engine::Node> content(engine::Node::create());
    // Three 4×4 sprites, the last reaching exactly to 16, the target's edge. They make three quads
    // against the single red one queued before the command.
    for (float corner : {2.0f, 8.0f, 12.0f})
        content->addChild(spriteAt(blue.get(), corner, corner));  // more quads than before it
    auto* painter = engine::make<Painter>();
    painter->target = target.get();
    painter->content = content.get();
    // The red sprite keeps the default of 0, so 1 and 2 fix the order red, command, green. Green
    // is the one that would suffer if the nested drawing left render state behind.
    painter->setGlobalZ(1);
    engine::Sprite* right = spriteAt(green.get(), 500, 300);
    right->setGlobalZ(2);
    scene().addChild(spriteAt(red.get(), 100, 300));
    scene().addChild(painter);
    scene().addChild(right);
    drawFrame();
    EXPECT_TRUE(near(screenPixel(105, 305), {255, 0, 0, 255})) << "got " << describe(screenPixel(105, 305));
    EXPECT_TRUE(near(screenPixel(505, 305), {0, 255, 0, 255})) << "got " << describe(screenPixel(505, 305));
    // In the target this same position is blue, as the first small sprite covers 2 to 5, so nested
    // drawing that leaked onto the screen would be seen here.
    EXPECT_TRUE(near(screenPixel(3, 3), {0, 0, 0, 255})) << "the nested drawing stays off the screen";
    std::vector<std::uint8_t> px;
    ASSERT_TRUE(target->readPixels(0, 0, 16, 16, px));
    EXPECT_TRUE(near(at(px, 16, 3, 3), {0, 0, 255, 255})) << "got " << describe(at(px, 16, 3, 3));
}

// Gives each test an empty writable folder named after it and records the trace, so that a test
// can check both the file on disk and the "capture" event.
class CaptureTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        const char* tmp = std::getenv("TESSALY_TEST_TMP");
        folder_ = fs::path(tmp ? tmp : fs::temp_directory_path().string()) / "capture_test" /
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Removes what an earlier run left behind; an old picture could otherwise pass for a new
        // capture or break the check that no file was written.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        ASSERT_TRUE(engine::FileUtils::instance().setWritablePath(folder_.string()));
        engine::Trace::instance().setRecording(true);
        engine::Trace::instance().clear();
    }
    void TearDown() override {
        engine::FileUtils::instance().reset();
        engine::Trace::instance().setRecording(false);
        GlTest::TearDown();
    }
    // Returns the first capture event, or null when there is none. The pointer leads into the
    // trace's own list, so it must be used before the trace is cleared.
    const engine::TraceEvent* captureEvent() {
        for (const auto& e : engine::Trace::instance().events())
            if (e.ev == "capture") return &e;
        return nullptr;
    }
    fs::path folder_;
};

TEST_F(CaptureTest, FileHoldsTheFrameAndCompletionComesNextFrame) {
    // The base fixture has already started a view, so it is stopped before one of another size is
    // started.
    stop();
    start(1280, 640);  // the picture has the view's pixels
    auto red = picture(480, 640, {255, 0, 0, 255});
    scene().addChild(spriteAt(red.get(), 0, 0));  // left half red, right half black
    bool called = false, ok = false;
    std::string path;
    // The callback writes to this test's locals by reference, which is sound because runPending()
    // below calls it while they are still in scope.
    engine::captureScreen("GalleryImageName.png", [&](bool success, const std::string& p) {
        called = true;
        ok = success;
        path = p;
    });
    EXPECT_FALSE(called) << "the completion waits for the next frame";
    engine::MainQueue::instance().runPending();
    ASSERT_TRUE(called);
    EXPECT_TRUE(ok);
    EXPECT_EQ(path, (folder_ / "GalleryImageName.png").string());
    auto image = engine::decodePngFile(path);
    ASSERT_TRUE(image) << "the capture decodes";
    EXPECT_EQ(image->width, 1280);
    EXPECT_EQ(image->height, 640);
    // Rows of the decoded picture count from the top, unlike those of readPixels, which count from
    // the bottom. The red ends at column 640 of 1280, so the probes at 630 and 650 fall ten pixels
    // to either side of the edge.
    auto px = [&](int x, int y) {
        std::size_t i = image->offset(x, y);
        return Color4B{image->rgba[i], image->rgba[i + 1], image->rgba[i + 2], image->rgba[i + 3]};
    };
    EXPECT_TRUE(near(px(10, 10), {255, 0, 0, 255})) << "top-left, got " << describe(px(10, 10));
    EXPECT_TRUE(near(px(630, 630), {255, 0, 0, 255})) << "bottom of the left half, got " << describe(px(630, 630));
    EXPECT_TRUE(near(px(650, 10), {0, 0, 0, 255})) << "right half, got " << describe(px(650, 10));
    const engine::TraceEvent* e = captureEvent();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ((*e)["file"].asString(), "GalleryImageName.png");
    EXPECT_TRUE((*e)["ok"].asBool());
}

TEST_F(CaptureTest, UnwritableFolderReportsFailure) {
    // The writable folder is replaced by a plain file after it was chosen.
    fs::path gone = folder_ / "gone";
    // The path has to be accepted while it can still serve as a folder; swapping in a plain file
    // afterwards moves the failure to the moment the picture is written.
    ASSERT_TRUE(engine::FileUtils::instance().setWritablePath(gone.string()));
    fs::remove_all(gone);
    std::ofstream(gone) << "not a folder";
    // `ok` starts as true, so the check below passes only if the callback really reported false.
    bool called = false, ok = true;
    engine::captureScreen("shot.png", [&](bool success, const std::string&) {
        called = true;
        ok = success;
    });
    engine::MainQueue::instance().runPending();
    ASSERT_TRUE(called);
    EXPECT_FALSE(ok) << "a capture into a file's path cannot be written";
    const engine::TraceEvent* e = captureEvent();
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE((*e)["ok"].asBool());
}

TEST_F(CaptureTest, WithoutARendererTheCaptureFails) {
    // Without a renderer there is no frame to read, yet the completion must still arrive through
    // the main queue, so a caller waiting for it is not left hanging.
    engine::Director::instance().setRenderer(nullptr);
    bool called = false, ok = true;
    engine::captureScreen("shot.png", [&](bool success, const std::string&) {
        called = true;
        ok = success;
    });
    engine::MainQueue::instance().runPending();
    EXPECT_TRUE(called);
    EXPECT_FALSE(ok);
    // A failed capture must not leave a file behind, not even an empty one.
    EXPECT_FALSE(fs::exists(folder_ / "shot.png"));
}

}  // namespace
