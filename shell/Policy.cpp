// Policy: the launch settings and the hand-over to the splash.
#include "shell/Policy.hpp"

#include "engine/actions/Actions.hpp"
#include "engine/scene/Texture.hpp"
#include "engine/storage/Settings.hpp"
#include "services/SceneCreate.hpp"
#include "shell/Splash.hpp"

engine::Scene* Policy::createScene() { return createSceneWithLayer<Policy>("Policy"); }

Policy* Policy::create() { return createSceneLayer<Policy>(); }

bool Policy::init() {
    if (!loadAd::init()) return false;
    engine::TextureCache::instance().removeAll();
    // A sound choice of an earlier run is not kept: every launch starts with music on.
    engine::Settings& settings = engine::Settings::instance();
    settings.setBool("scaleY", false);
    settings.setInt("adData", 0);
    settings.setBool("soundState", true);
    settings.setBool("effectState", true);
    settings.setBool("firstStart", true);
    settings.setBool("touchState", true);
    settings.setBool("bannerAllowed", false);
    settings.setInt("useCase", 2);
    settings.setInt("load", 5);
    settings.setInt("show", 1);
    return true;
}

void Policy::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    runAction(engine::sequence(
        {engine::delay(kHandOverSeconds), engine::callFunc([this] { runScene(Splash::createScene()); })}));
}
