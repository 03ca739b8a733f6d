// exitMenu: the exit popup every scene adds when it enters the stage (exitMenu::addTo, one call).
// It owns the Back key (Escape/Back and Backspace on the desktop): Back opens the popup, Back again
// closes it like its "no" button. "yes" ends the application; "rateus" opens the game's own store
// page; the two promoted apps of the promotion layout open theirs.
//
// Layouts: until its own request for the exit list is answered the popup has the default layout
// "exitMenu.csb" (node "text" holding "Sprite_1", "yes", "no"); then the promotion layout
// "exitMenuLand.csb" ("text" holding "yes", "no", "rateus", "exitAd_0", "exitAd_1"), where the
// promoted app the exit picture was listed with shows that picture when it is a usable PNG. Both animate with
// "exitIn" and "exitOut".
//
// So a child can never be stuck behind it: every state has a way out (Back, "no", a tap outside the
// panel), the buttons work from the moment it opens, and a closed popup stays attached, hidden,
// ready for the next Back. While it is open it takes every touch, so nothing under it reacts.
// Banner: opening hides it and undoes the scene's banner squash; closing sends "showAd" and squashes
// again, except on the title scene or over the interstitial overlay ("isOnLoading"), where the
// banner is hidden again and the scene kept at full height. The choreography: docs/promotion.md.
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "bridge/PopupLayer.hpp"
#include "bridge/Promotion.hpp"
#include "bridge/loadAd.hpp"
#include "engine/base/Ref.hpp"
#include "engine/input/EventDispatcher.hpp"
#include "engine/input/Menu.hpp"
#include "engine/timeline/Timeline.hpp"

namespace engine {
class HttpClient;
struct HttpResponse;
class Sprite;
}  // namespace engine

// --- what the two popups share ---------------------------------------------------------------

namespace popup {

// The node is shown (it and every ancestor visible) and its box, in its parent's space, holds the
// design-space point.
bool hits(const engine::Node* node, engine::Vec2 world);
// Shows the picture at `path` on the sprite at the on-screen size of the picture it had; false when
// the file does not load as a picture (the sprite is left as it was).
bool showDownloadedPicture(engine::Sprite* sprite, const std::string& path);
// The banner rules on closing a popup (see the banner above).
void restoreBannerAfterClose(loadBanner* popupLayer, loadBanner* scene, bool openedFromTitle);
// Opening: the banner goes and the scene is shown at full height under the popup.
void hideBannerForPopup(engine::Node* scene);

}  // namespace popup

// The exit panel's node tree and timeline in one of its two layouts; the exit popup and the title
// popup's exit panel are both built on it.
class ExitPanel {
public:
    static constexpr const char* kDefaultFile = "exitMenu.csb";
    static constexpr const char* kPromotionFile = "exitMenuLand.csb";

    enum class Hit { Outside, Panel, Yes, No, RateUs, App0, App1 };

    // The default layout, added hidden under `host` at local z `z`.
    void buildDefault(engine::Node* host, int z);
    // The promotion layout in place of the current one. A promoted app whose id is not a package
    // name is hidden; with no well-formed id at all the current layout stays (false).
    bool buildPromotion(engine::Node* host, int z, const PromotionExitList& list);
    // The downloaded exit picture, once it is usable, on the promoted app it was listed with.
    void refreshPicture();

    void playIn();
    void playOut();
    void hide();
    Hit hitAt(engine::Vec2 world) const;
    // Does what a tap on `hit` asks: "yes" ends the application; "no", a tap outside, rate-us and
    // a promoted app call `close` first, the last two then open their store page. `who` names the
    // popup in the log.
    void choose(Hit hit, const char* who, const std::function<void()>& close) const;
    const std::string& appId(int index) const { return appIds_[index == 0 ? 0 : 1]; }
    bool isPromotion() const { return promotion_; }
    engine::Node* root() const { return root_.get(); }

private:
    void load(engine::Node* host, int z, const char* file);

    engine::RefPtr<engine::Node> root_;
    engine::RefPtr<engine::Timeline> timeline_;
    std::string appIds_[2];
    bool promotion_ = false;
    bool pictureShown_ = false;
};

// --- the exit popup --------------------------------------------------------------------------

class exitMenu : public PopupLayer {
public:
    static constexpr int kLocalZ = 30;
    static constexpr float kGlobalZ = 10;
    // The closing animation's time before the panel leaves the screen.
    static constexpr double kCloseSeconds = 0.5;
    static constexpr int kCloseTag = 0x3e17;

    enum class State { Closed, Open, Closing };

    // Builds the popup for that scene and adds it at local z 30, global z 10. The one call a scene
    // makes when it enters the stage; the popup lives and dies with the scene.
    static exitMenu* addTo(loadAd* scene, engine::Menu* menu = nullptr);
    static exitMenu* createExitMenu(engine::Menu* menu, loadAd* layer);
    static exitMenu* create(engine::Menu* menu, loadAd* layer);

    void loadDefault();
    // The answer to the popup's own request for the exit list.
    void onHttpRequestCompleted(engine::HttpClient* client, const engine::HttpResponse* response);

    void open();
    void close();
    State state() const { return state_; }
    bool isOpen() const { return state_ == State::Open; }
    ExitPanel& panel() { return panel_; }

    bool onTouchBegan(const engine::Touch& touch) override;
    void onBackKey() override;

private:
    template <class Layer, class... Args>
    friend Layer* createSceneLayerWith(Args&&... args);
    bool initWith(engine::Menu* menu, loadAd* layer);
    void requestExitList();
    void usePromotionLayout(const std::string& body);
    void finishClose();

    ExitPanel panel_;
    State state_ = State::Closed;
    bool openedFromTitle_ = false;  // "isOnMain" when it was built
    std::string pendingExitList_;   // an answer that came while the popup was open
};
