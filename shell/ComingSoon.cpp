// The coming-soon stand-in: the sign, the warning, the way back.
#include "shell/ComingSoon.hpp"

#include <new>
#include <string>

#include "engine/actions/Actions.hpp"
#include "engine/base/Trace.hpp"
#include "engine/scene/Director.hpp"
#include "engine/scene/Sprite.hpp"
#include "shell/LevelRegistry.hpp"
#include "shell/Navigation.hpp"

namespace {
// Shows a sign in place of a level, then returns to the level map by itself. createScene() wraps
// the layer that create() builds, and the way back hangs on that layer:
// onEnterTransitionDidFinish() starts the wait. If the layer cannot be built, the scene is
// returned empty.
constexpr engine::Micros kFade = engine::kMicrosPerSecond / 2;
}  // namespace

engine::Scene* ComingSoon::createScene(int level) {
    engine::Scene* scene = engine::Scene::create(kClassName);
    if (ComingSoon* layer = create(level)) scene->addChild(layer);
    return scene;
}

ComingSoon* ComingSoon::create(int level) {
    auto* layer = new (std::nothrow) ComingSoon(level);
    if (!layer) return nullptr;
    if (!layer->init()) {
        // The layer has no other owner yet, so the reference from new has to be given up here.
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool ComingSoon::init() {
    if (!engine::Layer::init()) return false;
    setName("comingSoon");
    engine::warn("level", levelClassName(level_));
    engine::logf("level %d (%s) is not in this build yet: coming soon; back to the level map", level_,
                 levelClassName(level_));
    engine::Sprite* sea = engine::Sprite::create("scenes/selection/sea.png");
    sea->setPosition(480, 320);
    addChild(sea, 0);
    engine::Sprite* sign = engine::Sprite::create("scenes/comingSoon/coming soon.png");
    sign->setName("sign");
    sign->setPosition(480, 330);
    addChild(sign, 1);
    return true;
}

void ComingSoon::onEnterTransitionDidFinish() {
    engine::Layer::onEnterTransitionDidFinish();
    // Started only once the transition is over, so a fade in does not shorten the time the sign is
    // seen. The map scene is made when the wait ends, not before.
    runAction(engine::sequence({engine::delay(kStaySeconds), engine::callFunc([] {
                                    engine::Director::instance().replaceScene(createMapScene(), kFade);
                                })}));
}
