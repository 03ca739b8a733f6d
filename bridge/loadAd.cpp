// loadAd: the ad-loading overlay and its timing schemes.
#include "bridge/loadAd.hpp"

#include <algorithm>
#include <functional>

#include "bridge/NDKHelper.hpp"
#include "bridge/Promotion.hpp"
#include "engine/actions/Actions.hpp"
#include "engine/base/Trace.hpp"
#include "engine/scene/Director.hpp"
#include "services/SettingsKeys.hpp"

namespace {

// The timing values come from the promotion server: keep them to what a child can wait through.
constexpr int kMaxSchemeSeconds = 30;

// Covers a scene with a loading overlay while the host is asked for an interstitial. showImage
// puts up the overlay, disables the menu, hides the banner and starts one of two timing schemes
// chosen by stored settings. Each scheme asks for the ad through loadInterstitial and, on its own
// clock, ends with overlayDone and then removeOverlay. loadInterstitial also registers
// onCloseReturn, which ends the loading state ahead of that clock. The isOnLoading setting is
// shared with the popups, which read it to decide about the banner.
const engine::Value& adParams() {
    static const engine::Value params(engine::ValueMap{{"bundleid", "loadADMob"}});
    return params;
}

int schemeSeconds(setting::Key<int> key, int fallback) {
    int value = key.get(fallback);
    // A stored 45 runs as 30 and -3 runs as 0; a value within the range passes unchanged and is
    // not logged.
    int kept = std::clamp(value, 0, kMaxSchemeSeconds);
    if (kept != value)
        engine::logf("ad timing \"%s\" = %d is out of 0 … %d s; using %d", key.text(), value, kMaxSchemeSeconds, kept);
    return kept;
}

}  // namespace

void loadAd::loadInterAd(loadAd* layer, engine::Menu* menu) {
    adLayer_ = layer;
    adMenu_ = menu;
    showImage();
}

void loadAd::showImage() {
    loadAd* layer = adLayer_.get();
    if (!layer) return;
    engine::Sprite* overlay = addLoadingOverlay(layer);
    if (engine::Menu* menu = adMenu_.get()) menu->setEnabled(false);

    engine::Size visible = engine::Director::instance().designSize();
    // The bar is centred across, with y at 50 % - 34 % = 16 % of the height: 160 for a height of
    // 1000. It must be set before addLoadingBar, which places both sprites by it.
    barPosition_ = {visible.width / 2, 0.5f * visible.height - 34 * visible.height / 100};

    // While this is true, an exit popup that closes over the overlay hides the banner again.
    setting::isOnLoading.set(true);
    SendMessageWithParams("hideAd");
    layer->setScaleY(1.0f);
    addLoadingBar(overlay);

    // The group is emptied before each registration, so one ad selector is in place at a time:
    // returnFromAD for now, onCloseReturn once loadInterstitial has run.
    NDKHelper::RemoveSelectorsInGroup("AdSelectors");
    NDKHelper::AddSelector("AdSelectors", "returnFromAD", static_cast<NDKSelector>(&loadAd::returnFromAD), layer);
    SendMessageWithParams("requestAdMobInterstitial", adParams());
    startScheme();
}

engine::Sprite* loadAd::addLoadingOverlay(loadAd* layer) {
    engine::Sprite* overlay = engine::Sprite::create("Adloading/bg.png");
    overlay->setName(kOverlayName);
    overlay->setAnchor({0, 0});
    overlay->setPosition(0, 0);
    layer->addChild(overlay, kOverlayZ);
    adOverlay_ = overlay;
    return overlay;
}

void loadAd::addLoadingBar(engine::Sprite* overlay) {
    engine::Sprite* strip = engine::Sprite::create("Adloading/strip.png");
    strip->setPosition(barPosition_);
    // The strip is added first but at local z 3, so it is drawn over the bar at z 2.
    overlay->addChild(strip, 3);
    adStrip_ = strip;
    engine::ProgressBar* bar = engine::ProgressBar::create("Adloading/bar.png");
    bar->setPosition(barPosition_);
    bar->setPercentage(0);
    overlay->addChild(bar, 2);
    adBar_ = bar;
}

// The timing scheme the promotion metadata chose ("useCase", "load", "show").
void loadAd::startScheme() {
    int useCase = setting::useCase.get(PromotionTiming::kDefaultUseCase);
    int loadSeconds = schemeSeconds(setting::load, PromotionTiming::kDefaultLoad);
    int showSeconds = schemeSeconds(setting::show, PromotionTiming::kDefaultShow);
    // Scheme 3 has fixed times and uses neither loadSeconds nor showSeconds.
    if (useCase == 3) {
        scheduleQuickScheme();
        return;
    }
    // Schemes 1 and 2 run the same way; an unknown value such as 7 is logged and runs like them.
    if (useCase != 1 && useCase != 2)
        engine::logf("ad scheme \"useCase\" = %d is not known; running scheme 2", useCase);
    scheduleBarScheme(loadSeconds, showSeconds);
}

void loadAd::loadInterstitial() {
    loadAd* layer = adLayer_.get();
    NDKHelper::RemoveSelectorsInGroup("AdSelectors");
    if (layer)
        NDKHelper::AddSelector("AdSelectors", "onCloseReturn", static_cast<NDKSelector>(&loadAd::onCloseReturn), layer);
    SendMessageWithParams("loadAdMobInterstitial", adParams());
}

// The call-backs below run on nodes of the covered layer; they hold this object weakly, as the
// layer may in principle be another scene than this one.
void loadAd::scheduleBarScheme(int loadSeconds, int showSeconds) {
    engine::WeakRef<engine::Node> self(this);
    // Turns a member function into an action that looks this object up only when it runs, and does
    // nothing if it is gone by then.
    auto later = [self](void (loadAd::*step)()) {
        return engine::callFunc([self, step] {
            if (auto* ad = static_cast<loadAd*>(self.get())) (ad->*step)();
        });
    };
    engine::ProgressBar* bar = adBar_.get();
    loadAd* layer = adLayer_.get();
    if (!bar || !layer) return;
    // With a load time of 5 the bar waits until 1 s, fills until 6 s, then overlayDone runs, and
    // removeOverlay follows at 6.2 s.
    bar->runAction(
        engine::sequence({engine::delay(1.0), engine::progressFromTo(loadSeconds, 0, 100), engine::callFunc([self] {
                              if (auto* ad = static_cast<loadAd*>(self.get())) ad->overlayDone("i am back form hell");
                          }),
                          engine::delay(0.2), later(&loadAd::removeOverlay)}));
    // This runs on the layer beside the bar's sequence, so stopping the bar does not cancel it.
    // With a show time of 1 the ad is asked for at 2 s, while the bar is still filling.
    layer->runAction(engine::sequence({engine::delay(showSeconds + 1.0), later(&loadAd::loadInterstitial)}));
}

void loadAd::scheduleQuickScheme() {
    engine::WeakRef<engine::Node> self(this);
    loadAd* layer = adLayer_.get();
    if (!layer) return;
    // The ad is asked for at 0.2 s and the overlay goes at 0.4 s; the bar stays at 0 all the
    // while.
    layer->runAction(engine::sequence({engine::delay(0.2), engine::callFunc([self] {
                                           if (auto* ad = static_cast<loadAd*>(self.get())) ad->loadInterstitial();
                                       }),
                                       engine::delay(0.2), engine::callFunc([self] {
                                           auto* ad = static_cast<loadAd*>(self.get());
                                           if (!ad) return;
                                           ad->overlayDone("i am back form another hell");
                                           ad->removeOverlay();
                                       })}));
}

void loadAd::overlayDone(const char* logLine) {
    // The flag drops before the banner is asked back, so a popup closing from here on does not
    // hide it because of the overlay.
    setting::isOnLoading.set(false);
    SendMessageWithParams("showAd");
    setSceneScale(adLayer_.get());
    engine::logf("%s", logLine);
}

void loadAd::removeOverlay() {
    // The strip and the bar are children of the overlay and leave the stage with it.
    if (engine::Sprite* overlay = adOverlay_.get()) overlay->removeFromParent(true);
    if (engine::Menu* menu = adMenu_.get()) menu->setEnabled(true);
}

void loadAd::returnFromAD(engine::Node*, void*) { engine::logf("i am called returnFromAD"); }

void loadAd::onCloseReturn(engine::Node*, void*) {
    engine::logf("i am called onCloseReturn");
    // Stops the rest of the bar's sequence, so overlayDone and removeOverlay do not run again
    // after this clean-up. In scheme 3 the bar has no actions to stop.
    if (engine::ProgressBar* bar = adBar_.get()) bar->stopAllActions();
    setSceneScale(adLayer_.get());
    setting::isOnLoading.set(false);
    removeOverlay();
}
