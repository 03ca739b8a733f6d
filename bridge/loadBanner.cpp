// loadBanner: banner requests and the vertical squash of a scene.
#include "bridge/loadBanner.hpp"

#include "bridge/BannerScale.hpp"
#include "bridge/NDKHelper.hpp"
#include "services/SettingsKeys.hpp"

namespace {
// Chooses between asking the host for a banner and squashing the scene, depending on whether
// "scaleY" is already set. A request remembers its layer through a weak reference, and the reply
// selector is registered only while that layer is still alive.
const engine::Value& bannerParams() {
    static const engine::Value params(engine::ValueMap{{"bundleid", "loadADMob"}});
    return params;
}
}  // namespace

void loadBanner::loadBannerAd(loadBanner* layer) {
    if (!layer) return;
    if (!setting::scaleY.get(false)) {
        bannerLayer_ = layer;
        setScale();
    } else {
        setSceneScale(layer);
    }
}

void loadBanner::setScale() {
    SendMessageWithParams("loadAdMobBanner", bannerParams());
    // The group is emptied first, so replies go to the layer that asked last and not also to one
    // registered earlier.
    NDKHelper::RemoveSelectorsInGroup("bannerSel");
    loadBanner* layer = bannerLayer_.get();
    if (!layer) return;
    NDKHelper::AddSelector("bannerSel", "returnFromBanner", static_cast<NDKSelector>(&loadBanner::returnFromBanner),
                           layer);
}

void loadBanner::setSceneScale(loadBanner* layer) {
    if (!layer) return;
    if (!setting::scaleY.get(false)) {
        if (setting::bannerAllowed.get(false)) {
            bannerLayer_ = layer;
            setScale();
        }
        return;
    }
    SendMessageWithParams("showAd");
    // The height is the host's report: the scale is kept within sane limits there.
    BannerSceneScale squash = computeBannerSceneScale(setting::adData.get(0));
    // The bottom-left anchor keeps the lower edge in place while the height shrinks.
    layer->setAnchor({0, 0});
    layer->setScaleY(squash.scale);
}

void loadBanner::stretchBack(engine::Node* layer) {
    if (layer) layer->setScaleY(1.0f);
}

void loadBanner::returnFromBanner(engine::Node*, void*) {}
