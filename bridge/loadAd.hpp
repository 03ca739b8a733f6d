// loadAd: the interstitial client every scene class derives from (with Animations and Music).
//
// loadInterAd covers a scene with the ad-loading overlay (a full-screen picture with a strip and a
// progress bar), asks the host for an interstitial and restores the scene when the timing scheme
// ends or the host reports the ad closed ("onCloseReturn"). The schemes, chosen by the setting
// "useCase" (with "load" and "show", from the promotion metadata):
//   1, 2 (and anything unknown): the bar waits 1 s and fills in `load` s; then "showAd", the
//        banner squash, and 0.2 s later the overlay goes. In parallel, after `show` + 1 s, the
//        interstitial is loaded ("loadAdMobInterstitial").
//   3:   0.2 s, the interstitial is loaded; 0.2 s more, "showAd", the squash, the overlay goes.
// A scheme value the game does not know is run as the default scheme 2, so the overlay always goes
// away by itself and a child is never left behind it.
// Host replies arrive through the bridge's selector table (group "AdSelectors"), on the layer the
// overlay covers, which is this scene. Main thread only.
#pragma once

#include "engine/base/Geometry.hpp"
#include "engine/base/Ref.hpp"
#include "engine/input/Menu.hpp"
#include "engine/scene/ProgressBar.hpp"
#include "engine/scene/Sprite.hpp"
#include "services/Animations.hpp"
#include "services/Music.hpp"

class loadAd : public Animations, public Music {
public:
    static constexpr int kOverlayZ = 9;
    // The overlay's node name; scripts wait for it to go ({"until": "settled"}).
    static constexpr const char* kOverlayName = "adLoading";

    void loadInterAd(loadAd* layer, engine::Menu* menu);
    void showImage();
    void returnFromAD(engine::Node* sender, void* data);
    void onCloseReturn(engine::Node* sender, void* data);

    // The overlay while it is up, else null.
    engine::Sprite* adOverlay() const {
        engine::Sprite* overlay = adOverlay_.get();
        return overlay && overlay->parent() ? overlay : nullptr;
    }
    engine::ProgressBar* adProgressBar() const { return adBar_.get(); }

private:
    // Registers for the host's close report and asks it to load the interstitial.
    void loadInterstitial();
    engine::Sprite* addLoadingOverlay(loadAd* layer);
    void addLoadingBar(engine::Sprite* overlay);
    void startScheme();
    void scheduleBarScheme(int loadSeconds, int showSeconds);
    void scheduleQuickScheme();
    // "isOnLoading" off, banner back, squash again; then the overlay may go.
    void overlayDone(const char* logLine);
    void removeOverlay();

    engine::WeakRef<loadAd> adLayer_;
    engine::WeakRef<engine::Menu> adMenu_;
    engine::WeakRef<engine::Sprite> adOverlay_;
    engine::WeakRef<engine::Sprite> adStrip_;
    engine::WeakRef<engine::ProgressBar> adBar_;
    engine::Vec2 barPosition_;
};
