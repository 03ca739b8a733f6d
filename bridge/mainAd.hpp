// mainAd: the title scene's popup. It keeps the privacy button on the title and has three panels,
// at most one open at a time:
//  - the promotion panel ("adIncoming"/"adOutGoing"): the big promoted picture "newImg" (the
//    downloaded "adImage.png" when usable), the row of promoted apps "newAppImages" (its first
//    shows the downloaded "newImage.png"; `animateNewApps` makes them bob) and the close button
//    "cross". It opens by itself once per run, a few seconds after the title came in, when the
//    metadata's first switch is on;
//  - the privacy panel ("policyInComing"/"policyOutGoing"): "modal" with the "link" to the
//    privacy-policy page (a setting, see bridge/GameConfig.hpp) and "btnOk";
//  - the exit panel ("exitIn"/"exitOut"), which the Back key opens: the exit popup's layouts
//    (loadDefault2 builds "exitMenu.csb"; the exit list brings "exitMenuLand.csb").
// Every panel closes with its own button, a tap outside it, or Back. While a panel shows,
// "isAdShowing" is true (the title refuses its touches) and this popup takes every touch.
// Main thread only.
#pragma once

#include <string>

#include "bridge/PopupLayer.hpp"
#include "bridge/Promotion.hpp"
#include "bridge/exitMenu.hpp"
#include "bridge/loadAd.hpp"
#include "engine/base/Ref.hpp"
#include "engine/input/EventDispatcher.hpp"
#include "engine/input/Menu.hpp"
#include "engine/timeline/Timeline.hpp"

namespace engine {
class HttpClient;
struct HttpResponse;
}  // namespace engine

class mainAd : public PopupLayer {
public:
    static constexpr const char* kSceneFile = "mainAd.csb";
    static constexpr int kLocalZ = 30;
    // The promotion panel waits for the title's intro (about 3 s from its entry).
    static constexpr double kPromotionDelaySeconds = 3.5;
    static constexpr double kCloseSeconds = 0.5;
    static constexpr int kAppCount = 3;

    enum class Panel { None, Promotion, Privacy, Exit };

    static mainAd* createmainAd(engine::Menu* menu, loadAd* layer);
    static mainAd* create(engine::Menu* menu, loadAd* layer);

    void loadDefault2();
    // The answers to the popup's own requests: the exit list, the metadata.
    void onHttpRequestCompleted(engine::HttpClient* client, const engine::HttpResponse* response);
    void onHttpRequestCompleted2(engine::HttpClient* client, const engine::HttpResponse* response);
    void animateNewApps();

    void showPromotion();
    void showPrivacy();
    void showExit();
    void closePanel();
    Panel panel() const { return panel_; }
    bool isClosing() const { return closing_; }
    ExitPanel& exitPanel() { return exitPanel_; }

    bool onTouchBegan(const engine::Touch& touch) override;
    void onBackKey() override;

private:
    template <class Layer, class... Args>
    friend Layer* createSceneLayerWith(Args&&... args);
    bool initWith(engine::Menu* menu, loadAd* layer);
    void sendGet(const char* path, void (mainAd::*handler)(engine::HttpClient*, const engine::HttpResponse*));
    void maybeShowPromotion();
    void applyMetadata(const PromotionMetadata& metadata);
    void refreshPictures();
    void openPanel(Panel panel);
    void finishClose();
    void touchPromotion(engine::Vec2 p);
    void touchPrivacy(engine::Vec2 p);
    void touchExit(engine::Vec2 p);
    engine::Node* node(const char* path) const;

    engine::RefPtr<engine::Node> root_;
    engine::RefPtr<engine::Timeline> timeline_;
    ExitPanel exitPanel_;
    Panel panel_ = Panel::None;
    bool closing_ = false;
    bool delayOver_ = false;
    bool haveMetadata_ = false;
    PromotionMetadata metadata_;
    std::string pendingExitList_;
    bool bigPictureShown_ = false, thumbShown_ = false;
    float appBaseScale_[kAppCount] = {1, 1, 1};
};
