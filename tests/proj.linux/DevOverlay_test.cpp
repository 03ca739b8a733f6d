// The developer overlay's keys and what it draws: pausing, stepping and ×4 give the frame steps
// the window runs, hiding the overlay gives the game back as it was, screenshots are asked for
// once; shown, it outlines the nodes under the mouse and draws the finger's trail (checked on the
// quads it queues, with no renderer).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Director.hpp"
#include "engine/scene/Scene.hpp"
#include "proj.linux/DevOverlay.hpp"

namespace {

using host::DevControls;
using host::DevKey;

// Each case starts from fresh controls, presses its keys in order and then takes the steps of as
// many frames as it lists, so a second number shows whether the effect lasts or is used up.
TEST(DevControls, KeysGiveTheFrameStepsOfEachShownFrame) {
    struct Case {
        std::vector<DevKey> keys;
        std::vector<int> steps;  // takeFrameSteps() on the frames after the keys
        const char* what;
    };
    const std::vector<Case> cases = {
        {{}, {1, 1}, "nothing pressed: one step a frame"},
        {{DevKey::Pause}, {1}, "hidden, the game keys do nothing"},
        {{DevKey::Fast}, {1}, "hidden, no x4 either"},
        {{DevKey::ToggleOverlay, DevKey::Pause}, {0, 0}, "paused: no steps"},
        {{DevKey::ToggleOverlay, DevKey::Pause, DevKey::Step}, {1, 0}, "a single step runs one frame once"},
        {{DevKey::ToggleOverlay, DevKey::Pause, DevKey::Step, DevKey::Step, DevKey::Step}, {3, 0}, "steps add up"},
        {{DevKey::ToggleOverlay, DevKey::Step}, {0}, "a step while running pauses first"},
        {{DevKey::ToggleOverlay, DevKey::Fast}, {4, 4}, "x4"},
        {{DevKey::ToggleOverlay, DevKey::Fast, DevKey::Pause}, {0}, "paused at x4"},
        {{DevKey::ToggleOverlay, DevKey::Fast, DevKey::Pause, DevKey::Pause}, {4}, "resumed at x4"},
        {{DevKey::ToggleOverlay, DevKey::Pause, DevKey::Fast, DevKey::ToggleOverlay}, {1}, "hiding plays on at x1"},
    };
    for (const Case& c : cases) {
        DevControls controls;
        for (DevKey k : c.keys) controls.press(k);
        std::vector<int> got;
        for (std::size_t i = 0; i < c.steps.size(); ++i) got.push_back(controls.takeFrameSteps());
        EXPECT_EQ(got, c.steps) << c.what;
    }
}

// takeShot() gives 0 for no request, 1 for the game's frame and 2 for the frame with the overlay,
// and taking a request clears it. What the overlay key gives depends on whether the overlay shows.
TEST(DevControls, AScreenshotIsAskedForOnceAndWithTheOverlayOnlyWhileItShows) {
    DevControls controls;
    controls.press(DevKey::Screenshot);
    EXPECT_EQ(controls.takeShot(), 1);
    EXPECT_EQ(controls.takeShot(), 0);
    controls.press(DevKey::ScreenshotWithOverlay);
    EXPECT_EQ(controls.takeShot(), 1) << "hidden: the game's frame";
    controls.press(DevKey::ToggleOverlay);
    controls.press(DevKey::ScreenshotWithOverlay);
    EXPECT_EQ(controls.takeShot(), 2);
}

class DevOverlayTest : public ::testing::Test {
protected:
    // The Director is a singleton, so it is reset before and after each test to keep one test's
    // scene out of the next. The box covers 100 to 150 on both axes, the numbers outlineQuads()
    // checks against.
    void SetUp() override {
        engine::Director::instance().reset();
        engine::Scene* scene = engine::Scene::create("TestScene");
        box_ = engine::Node::create();
        box_->setPosition(100, 100);
        box_->setContentSize({50, 50});
        scene->addChild(box_, 0, "box");
        engine::Director::instance().runWithScene(scene);
    }
    void TearDown() override { engine::Director::instance().reset(); }
    // Runs one overlay frame with the pointer set beforehand, and returns how many quads it
    // queued. The counting helpers below read the same queue, so they describe the latest frame.
    std::size_t frame(engine::Vec2 pointer, bool down) {
        overlay_.setPointer(pointer, down);
        overlay_.beginFrame();
        overlay_.endFrame();
        return overlay_.queue().commands().size();
    }
    // Judges a quad by the colour of its first corner.
    std::size_t quadsIn(engine::Color4B color) const {
        std::size_t n = 0;
        for (const auto& c : overlay_.queue().commands()) n += c.vertices[0].color == color ? 1 : 0;
        return n;
    }
    // These must equal the colours the overlay draws with, since the quads are told apart by
    // colour alone.
    static constexpr engine::Color4B kCross{255, 60, 200, 255}, kOldTrail{150, 150, 150, 150};
    // Quads whose four corners lie on the box's outline (within the line's thickness).
    std::size_t outlineQuads() const {
        std::size_t n = 0;
        for (const auto& c : overlay_.queue().commands()) {
            bool on = true;
            for (const auto& v : c.vertices) {
                bool x = std::abs(v.position.x - 100) <= 1 || std::abs(v.position.x - 150) <= 1;
                bool y = std::abs(v.position.y - 100) <= 1 || std::abs(v.position.y - 150) <= 1;
                // Being near one edge's line is not enough, as that line runs on past the box:
                // (100, 400) passes x but is not on the outline.
                bool inside = v.position.x >= 99 && v.position.x <= 151 && v.position.y >= 99 && v.position.y <= 151;
                on = on && inside && (x || y);
            }
            n += on ? 1 : 0;
        }
        return n;
    }
    host::DevOverlay overlay_{"unused-screenshots"};
    engine::Node* box_ = nullptr;
};

TEST_F(DevOverlayTest, OutlinesTheNodeUnderTheMouseAndDrawsTheFingersTrail) {
    // The pointer is already over the box here, so the zero comes from the overlay being hidden.
    EXPECT_EQ(frame({120, 120}, false), 0u) << "hidden: nothing";
    overlay_.show();
    // The count with the pointer off the box is the baseline for the comparison below.
    std::size_t away = frame({500, 500}, false);
    EXPECT_EQ(outlineQuads(), 0u);
    std::size_t over = frame({120, 120}, false);
    EXPECT_EQ(outlineQuads(), 4u) << "the box's four sides";
    EXPECT_GT(over, away) << "and its path in the list";
    frame({300, 300}, true);
    EXPECT_EQ(quadsIn(kCross), 2u) << "the finger's cross";
    // The finger moves 40 to the right and is then let go at the same place, so the gesture has
    // two points, (300, 300) and (340, 300), joined by one line: three dimmed quads.
    frame({340, 300}, true);
    frame({340, 300}, false);
    EXPECT_EQ(quadsIn(kCross), 0u) << "let go: the cross goes";
    EXPECT_EQ(quadsIn(kOldTrail), 3u) << "the last gesture's trail stays, dimmed: two points and a line";
}

}  // namespace
