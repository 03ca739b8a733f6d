// Shared set-up of the render tests: a headless EGL context, a GlRenderer installed in the display
// driver, in-memory pictures and pixel probes. Tests skip (with the reason) only when no headless
// EGL context can be made on this machine.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Color.hpp"
#include "engine/base/Ref.hpp"
#include "engine/capture/RenderTarget.hpp"
#include "engine/render/GlContext.hpp"
#include "engine/render/GlRenderer.hpp"
#include "engine/render/Texture.hpp"
#include "engine/scene/Director.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/scene/Sprite.hpp"
#include "engine/storage/FileUtils.hpp"

namespace rendertest {

// Renders small scenes off screen and reads pixels back for comparison. GlTest makes the context,
// then the renderer, then a scene run by the shared director; a test adds sprites made from
// in-memory pictures, calls drawFrame() and compares screenPixel() with near(). A picture fills w
// * h * 4 bytes with one colour, so 2 by 2 takes 16, and drops its creation reference, leaving the
// returned RefPtr as owner.
inline engine::RefPtr<engine::Texture> picture(int w, int h, engine::Color4B c, const std::string& name = "solid") {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = c.r;
        px[i + 1] = c.g;
        px[i + 2] = c.b;
        px[i + 3] = c.a;
    }
    engine::RefPtr<engine::Texture> t(new engine::Texture(name, w, h, std::move(px), false));
    t->release();
    return t;
}

// A sprite with its lower-left corner at (x, y).
inline engine::Sprite* spriteAt(engine::Texture* t, float x, float y) {
    engine::Sprite* s = engine::Sprite::createWithTexture(t);
    s->setAnchor({0, 0});
    s->setPosition(x, y);
    return s;
}

inline std::string describe(engine::Color4B c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
           std::to_string(c.a) + ")";
}

// Alpha is not compared. With the default tolerance, 100 matches 102 but not 103.
inline bool near(engine::Color4B a, engine::Color4B b, int tolerance = 2) {
    auto close = [tolerance](int x, int y) { return x - y <= tolerance && y - x <= tolerance; };
    return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b);
}

class GlTest : public ::testing::Test {
protected:
    void SetUp() override { start(960, 640); }

    // For another view size, call stop() first: the new context replaces the old one before the
    // old renderer is destroyed.
    void start(int viewWidth, int viewHeight) {
        std::string error;
        context_ = engine::GlContext::createHeadless(viewWidth, viewHeight, &error);
        // The skip returns from start() only. Called from SetUp, it keeps the test body from
        // running; a body calling start() itself must check IsSkipped() before using renderer_.
        if (!context_) GTEST_SKIP() << "no headless EGL context on this machine: " << error;
        renderer_ = std::make_unique<engine::GlRenderer>(viewWidth, viewHeight);
        auto& director = engine::Director::instance();
        director.reset();
        director.setViewSize({static_cast<float>(viewWidth), static_cast<float>(viewHeight)});
        director.setRenderer(renderer_.get());
        scene_ = engine::Scene::create("RenderTest");
        director.runWithScene(scene_.get());
        engine::FileUtils::instance().setAssetRoot(std::string(TESSALY_SOURCE_DIR) + "/assets");
    }

    void TearDown() override { stop(); }

    // Order matters: the director lets go of the raw renderer pointer before the renderer dies,
    // and scene and pooled objects are released while the context still exists. A second call, as
    // from TearDown, finds the pointers already empty.
    void stop() {
        auto& director = engine::Director::instance();
        director.setRenderer(nullptr);
        director.reset();
        scene_.reset();
        engine::ReleasePool::drain();
        renderer_.reset();
        context_.reset();
        director.setViewSize({960, 640});
        engine::FileUtils::instance().setAssetRoot("");
    }

    void drawFrame() { engine::Director::instance().drawFrame(); }

    // A screen pixel, in view pixels from the lower-left.
    engine::Color4B screenPixel(int x, int y) {
        std::uint8_t px[4];
        engine::readFramebuffer(renderer_->viewWidth(), renderer_->viewHeight(), x, y, 1, 1, px);
        return {px[0], px[1], px[2], px[3]};
    }

    engine::Scene& scene() { return *scene_; }

    std::unique_ptr<engine::GlContext> context_;
    std::unique_ptr<engine::GlRenderer> renderer_;
    engine::RefPtr<engine::Scene> scene_;
};

}  // namespace rendertest
