// Policy: the launch settings and the hand-over to the splash.
#include "shell/Policy.hpp"

#include "bridge/Promotion.hpp"
#include "engine/actions/Actions.hpp"
#include "engine/render/Texture.hpp"
#include "services/SceneCreate.hpp"
#include "services/SettingsKeys.hpp"
#include "shell/Splash.hpp"

engine::Scene* Policy::createScene() { return createSceneWithLayer<Policy>("Policy"); }

Policy* Policy::create() { return createSceneLayer<Policy>(); }

bool Policy::init() {
    if (!loadAd::init()) return false;
    engine::TextureCache::instance().removeAll();
    // A sound choice of an earlier run is not kept: every launch starts with music on.
    setting::scaleY.set(false);
    setting::adData.set(0);
    setting::soundState.set(true);
    setting::effectState.set(true);
    setting::firstStart.set(true);
    setting::touchState.set(true);
    setting::bannerAllowed.set(false);
    setting::useCase.set(PromotionTiming::kDefaultUseCase);
    setting::load.set(PromotionTiming::kDefaultLoad);
    setting::show.set(PromotionTiming::kDefaultShow);
    return true;
}

void Policy::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    runAction(engine::sequence(
        {engine::delay(kHandOverSeconds), engine::callFunc([this] { runScene(Splash::createScene()); })}));
}
