// loadBanner: the banner client at the bottom of every scene's class chain (engine layer →
// loadBanner → Animations → loadAd → scene). It asks the host for a banner and, once the host has
// reported the banner's height (the bridge stores it in "adData" and sets "scaleY"), squashes a
// scene vertically towards its bottom edge so the banner's strip at the top stays free.
// Host replies reach returnFromBanner through the bridge's selector table (group "bannerSel").
// Main thread only.
#pragma once

#include "engine/base/Ref.hpp"
#include "engine/scene/Scene.hpp"

class loadBanner : public engine::Layer {
public:
    // The node's own scale setters stay usable beside the banner request below.
    using engine::Layer::setScale;

    // Requests a banner when none is known yet, else applies the squash.
    void loadBannerAd(loadBanner* layer);
    // Sends "loadAdMobBanner" and registers returnFromBanner on the remembered layer.
    void setScale();
    void setSceneScale(loadBanner* layer);
    void stretchBack(engine::Node* layer);
    // The host's answer to a banner request; the bridge itself takes the height from it.
    void returnFromBanner(engine::Node* sender, void* data);

protected:
    engine::WeakRef<loadBanner> bannerLayer_;
};
