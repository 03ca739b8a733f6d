// The application object's hooks, or the stand-in scene until the game provides its own.
#include "proj.linux/GameStart.hpp"

#include <cstdio>

#include "engine/base/Trace.hpp"
#include "engine/scene/Director.hpp"
#include "engine/scene/Scene.hpp"

#if __has_include("shell/AppDelegate.hpp")
#include "shell/AppDelegate.hpp"
#define TESSALY_HOST_HAVE_APP 1
#endif

namespace host {
#ifndef TESSALY_HOST_HAVE_APP
namespace {

// A plain layer with one named, touchable box in the middle: enough for a script to tap.
engine::Scene* makeStandInScene() {
    engine::Scene* scene = engine::Scene::create("HostStandIn");
    engine::Layer* layer = engine::Layer::create();
    layer->setName("standInLayer");
    scene->addChild(layer);
    engine::Node* box = engine::Node::create();
    box->setName("standInBox");
    box->setContentSize({320, 160});
    box->setAnchor({0.5f, 0.5f});
    box->setPosition(480, 320);
    layer->addChild(box);
    engine::TouchListener* listener = engine::TouchListener::create();
    listener->swallowTouches = true;
    engine::WeakRef<engine::Node> weakBox(box);
    listener->onBegan = [weakBox](const engine::Touch& t) {
        engine::Node* b = weakBox.get();
        if (!b || !b->boundingBox().containsPoint(t.location)) return false;
        engine::logf("stand-in scene: box touched at (%.0f, %.0f)", static_cast<double>(t.location.x),
                     static_cast<double>(t.location.y));
        return true;
    };
    engine::Director::instance().eventDispatcher().addTouchListener(listener, box);
    return scene;
}

}  // namespace
#endif

#ifdef TESSALY_HOST_HAVE_APP
struct GameStart::Impl {
    AppDelegate app;
};
#else
struct GameStart::Impl {};
#endif

GameStart::GameStart() : impl_(std::make_unique<Impl>()) {}
GameStart::~GameStart() = default;

bool GameStart::isStandIn() const {
#ifdef TESSALY_HOST_HAVE_APP
    return false;
#else
    return true;
#endif
}

GlAttributes GameStart::initGLContextAttrs() {
    GlAttributes out;
#ifdef TESSALY_HOST_HAVE_APP
    impl_->app.initGLContextAttrs();
    const GLContextAttrs& a = requestedGLContextAttrs();
    out = {a.redBits, a.greenBits, a.blueBits, a.alphaBits, a.depthBits, a.stencilBits};
#endif
    return out;
}

bool GameStart::launch() {
#ifdef TESSALY_HOST_HAVE_APP
    return impl_->app.applicationDidFinishLaunching();
#else
    std::fprintf(stderr, "tessaly: the game's application object is not in this build; running a stand-in scene\n");
    engine::Director::instance().runWithScene(makeStandInScene());
    return true;
#endif
}

void GameStart::enterBackground() {
#ifdef TESSALY_HOST_HAVE_APP
    impl_->app.applicationDidEnterBackground();
#else
    engine::Director::instance().pause();
#endif
}

void GameStart::enterForeground() {
#ifdef TESSALY_HOST_HAVE_APP
    impl_->app.applicationWillEnterForeground();
#else
    engine::Director::instance().resume();
#endif
}

}  // namespace host
