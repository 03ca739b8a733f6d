// mainAd: the title popup's panels, its own fetches and its touch routing.
#include "bridge/mainAd.hpp"

#include "services/SceneCreate.hpp"

#include <new>

#include "bridge/GameConfig.hpp"
#include "bridge/NDKHelper.hpp"
#include "engine/actions/Actions.hpp"
#include "engine/base/Platform.hpp"
#include "engine/base/Trace.hpp"
#include "engine/net/HttpClient.hpp"
#include "engine/scene/Director.hpp"
#include "engine/scene/Sprite.hpp"
#include "engine/timeline/SceneFile.hpp"
#include "services/SettingsKeys.hpp"

namespace {
// Runs the title popup as a small state machine around panel_ and closing_. openPanel moves it
// from None to one panel, closePanel starts the outgoing animation, and finishClose returns it to
// None half a second later. Touches and the Back key are routed by that state. Alongside, two
// requests and a half-second poll bring in metadata, the exit list and pictures; the promotion
// opens once both the delay and the metadata are there. An exit list that arrives while the exit
// panel is up waits in pendingExitList_ until the close is finished.
constexpr int kExitPanelZ = 5;
constexpr int kCloseTag = 0x3e18;
const char* const kAppNodes[mainAd::kAppCount] = {"adPanel/newAppImages/app_0", "adPanel/newAppImages/app_1",
                                                  "adPanel/newAppImages/app_2"};
}  // namespace

mainAd* mainAd::createmainAd(engine::Menu* menu, loadAd* layer) { return create(menu, layer); }

mainAd* mainAd::create(engine::Menu* menu, loadAd* layer) { return createSceneLayerWith<mainAd>(menu, layer); }

bool mainAd::initWith(engine::Menu* menu, loadAd* layer) {
    if (!initPopup("promoPopup", menu, layer)) return false;
    root_ = engine::loadSceneFile(kSceneFile);
    timeline_ = engine::Timeline::load(kSceneFile);
    addChild(root_.get(), 0);
    root_->runAction(timeline_.get());
    applyMetadata(PromotionMetadata{});  // no promoted app until the metadata names them
    // applyMetadata has just set this flag for the empty placeholder. It must go back to false, or
    // the real metadata would be ignored when it arrives.
    haveMetadata_ = false;
    loadDefault2();

    engine::logf("title popup: built (pictures ad %d thumb %d exit %d; metadata %s; exit list %s)",
                 setting::downloadAdImageComplete.get() ? 1 : 0, setting::downloadThumbImageComplete.get() ? 1 : 0,
                 setting::downloadExitImageComplete.get() ? 1 : 0,
                 setting::rulesMetaResponse.get("NULL") == "NULL" ? "none" : "stored",
                 setting::rulesExitMetaResponse.get("NULL") == "NULL" ? "none" : "stored");
    Promotion* promotion = Promotion::instance();
    // Metadata parsed before this popup was built is used at once; the answer to the request below
    // then finds haveMetadata_ set and does not replace it.
    if (promotion->metadataParsed()) applyMetadata(promotion->metadata());
    sendGet(Promotion::kMetadataPath, &mainAd::onHttpRequestCompleted2);
    sendGet(Promotion::kExitListPath, &mainAd::onHttpRequestCompleted);
    refreshPictures();
    runAction(engine::sequence({engine::delay(kPromotionDelaySeconds), engine::callFunc([this] {
                                    // The delay and the metadata can come in either order. Both
                                    // paths call maybeShowPromotion, and whichever is last opens
                                    // the panel.
                                    delayOver_ = true;
                                    maybeShowPromotion();
                                })}));
    // Downloads may finish while the title shows.
    runAction(
        engine::repeatForever(engine::sequence({engine::delay(0.5), engine::callFunc([this] { refreshPictures(); })})));
    return true;
}

void mainAd::loadDefault2() { exitPanel_.buildDefault(this, kExitPanelZ); }

engine::Node* mainAd::node(const char* path) const {
    engine::Node* found = root_ ? root_->childByPath(path) : nullptr;
    if (!found) engine::warn("node", std::string(kSceneFile) + ":" + path);
    return found;
}

// --- fetching ------------------------------------------------------------------------------------

void mainAd::sendGet(const char* path, void (mainAd::*handler)(engine::HttpClient*, const engine::HttpResponse*)) {
    // The answer can come after the title has gone, so the callback holds a weak reference and
    // drops the answer when the popup no longer exists.
    engine::WeakRef<mainAd> self(this);
    Promotion::instance()->sendGet(path, [self, handler](const engine::HttpResponse& response) {
        if (mainAd* popupLayer = self.get()) (popupLayer->*handler)(engine::HttpClient::shared(), &response);
    });
}

void mainAd::onHttpRequestCompleted2(engine::HttpClient*, const engine::HttpResponse* response) {
    bool answered = isResponseOk(response);
    engine::logf("title popup: metadata %s (useCase %d, load %d, show %d; pictures %s, %s)",
                 answered ? "arrived" : "failed", setting::useCase.get(PromotionTiming::kDefaultUseCase),
                 setting::load.get(PromotionTiming::kDefaultLoad), setting::show.get(PromotionTiming::kDefaultShow),
                 setting::newImagePath.get().c_str(), setting::adImagePath.get().c_str());
    if (!answered) return;
    // The first metadata wins: the apps behind the pictures do not change under the player's
    // finger once they are set.
    if (!haveMetadata_) applyMetadata(parsePromotionMetadata(response->body));
    refreshPictures();
    maybeShowPromotion();
}

void mainAd::onHttpRequestCompleted(engine::HttpClient*, const engine::HttpResponse* response) {
    bool answered = isResponseOk(response);
    // A failed request falls back to the exit list stored in the settings, where "NULL" stands for
    // none. With neither, the default panel from loadDefault2 stays.
    std::string body = answered ? response->body : setting::rulesExitMetaResponse.get();
    if (body.empty() || body == "NULL") return;
    engine::logf("title popup: exit list arrived (picture %s)", setting::exitImagePath.get().c_str());
    // Rebuilding now would swap the layout while the player is looking at it. finishClose builds
    // from the kept text instead.
    if (panel_ == Panel::Exit) {
        pendingExitList_ = body;
        return;
    }
    exitPanel_.buildPromotion(this, kExitPanelZ, parsePromotionExitList(body));
}

void mainAd::applyMetadata(const PromotionMetadata& metadata) {
    metadata_ = metadata;
    haveMetadata_ = true;
    for (int i = 0; i < kAppCount; ++i) {
        // An app picture shows only when the metadata has an entry at its index with a well-formed
        // id. With one good entry, app_0 shows and app_1 and app_2 are hidden.
        bool usable = i < static_cast<int>(metadata_.apps.size()) && isWellFormedAppId(metadata_.apps[i]);
        if (engine::Node* app = node(kAppNodes[i])) app->setVisible(usable);
    }
}

void mainAd::refreshPictures() {
    if (!Promotion::exists()) return;
    Promotion* promotion = Promotion::instance();
    // Each flag stays false until its picture has really been shown, so the half-second poll keeps
    // trying and then leaves that node alone.
    if (!bigPictureShown_) {
        auto* big = dynamic_cast<engine::Sprite*>(node("adPanel/newImg"));
        bigPictureShown_ = popup::showDownloadedPicture(big, promotion->usablePicture(Promotion::Picture::Pro));
    }
    if (!thumbShown_) {
        auto* thumb = dynamic_cast<engine::Sprite*>(node(kAppNodes[0]));
        std::string path = promotion->usablePicture(Promotion::Picture::Thumb);
        if (thumb && !path.empty()) {
            // Fitted from the resting size: the picture may arrive half-way through a bob.
            thumb->stopAllActions();
            thumb->setScale(appBaseScale_[0]);
            thumbShown_ = popup::showDownloadedPicture(thumb, path);
            // Fitting the picture may change the scale, and the result becomes the new resting
            // size that the bob grows from and returns to.
            if (thumbShown_) appBaseScale_[0] = thumb->scaleX();
            // The bob of this node was stopped above, so the whole row is restarted to keep the
            // three in step.
            if (panel_ == Panel::Promotion) animateNewApps();
        }
    }
    exitPanel_.refreshPicture();
}

void mainAd::maybeShowPromotion() {
    if (!delayOver_ || panel_ != Panel::None || !haveMetadata_ || !metadata_.switch1) return;
    if (!setting::isOnMain.get()) return;  // the title is being left
    // Claimed last, after all other conditions hold, so that the claim is not spent on a panel
    // that then stays shut.
    if (!Promotion::instance()->claimTitlePanel()) return;
    showPromotion();
}

void mainAd::animateNewApps() {
    for (int i = 0; i < kAppCount; ++i) {
        engine::Node* app = node(kAppNodes[i]);
        if (!app) continue;
        app->stopAllActions();
        float base = appBaseScale_[i];
        // A bob cut off half-way would leave the node enlarged; starting from the base keeps
        // restarts from adding up.
        app->setScale(base);
        // The lead shifts each app by 0.3 s, and the closing rest is shortened by the same amount,
        // so all loops last 1.8 s and stay in step. App 1 waits 0.3 s, grows until 0.6 s, shrinks
        // until 0.9 s and rests for the remaining 0.9 s.
        double lead = 0.3 * i;
        app->runAction(
            engine::repeatForever(engine::sequence({engine::delay(lead), engine::scaleTo(0.3, base * 1.12f),
                                                    engine::scaleTo(0.3, base), engine::delay(1.2 - lead)})));
    }
}

// --- panels --------------------------------------------------------------------------------------

void mainAd::showPromotion() {
    // The callers here check that panel_ is None first. openPanel ignores a second opening, but
    // the lines after it would still run.
    openPanel(Panel::Promotion);
    if (engine::Node* panelNode = node("adPanel")) panelNode->setVisible(true);
    timeline_->play("adIncoming", false);
    animateNewApps();
}

void mainAd::showPrivacy() {
    openPanel(Panel::Privacy);
    if (engine::Node* panelNode = node("modal")) panelNode->setVisible(true);
    timeline_->play("policyInComing", false);
}

void mainAd::showExit() {
    openPanel(Panel::Exit);
    // Paired with restoreBannerAfterClose in closePanel; the other two panels leave the banner as
    // it is.
    popup::hideBannerForPopup(layer_.get());
    exitPanel_.refreshPicture();
    exitPanel_.playIn();
}

void mainAd::openPanel(Panel panel) {
    if (panel_ != Panel::None) return;
    panel_ = panel;
    closing_ = false;
    setting::isAdShowing.set(true);
    if (engine::Menu* menu = menu_.get()) menu->setEnabled(false);
    if (panel != Panel::Exit) {
        if (engine::Node* shade = node("shade")) shade->setVisible(true);
    }
}

void mainAd::closePanel() {
    // A second close during the outgoing animation would restart it and schedule finishClose
    // twice.
    if (panel_ == Panel::None || closing_) return;
    closing_ = true;
    // panel_ keeps its value until finishClose, so "isAdShowing" stays true and touches are still
    // swallowed while the panel moves out.
    switch (panel_) {
        case Panel::Promotion:
            timeline_->play("adOutGoing", false);
            break;
        case Panel::Privacy:
            timeline_->play("policyOutGoing", false);
            break;
        case Panel::Exit:
            popup::restoreBannerAfterClose(this, layer_.get(), true);
            exitPanel_.playOut();
            break;
        case Panel::None:
            break;
    }
    if (engine::Menu* menu = menu_.get()) menu->setEnabled(true);
    engine::Action* later =
        engine::sequence({engine::delay(kCloseSeconds), engine::callFunc([this] { finishClose(); })});
    later->setTag(kCloseTag);
    runAction(later);
}

void mainAd::finishClose() {
    for (const char* name : {"shade", "adPanel", "modal"}) {
        if (engine::Node* n = node(name)) n->setVisible(false);
    }
    for (int i = 0; i < kAppCount; ++i) {
        if (engine::Node* app = node(kAppNodes[i])) app->stopAllActions();
    }
    // Hides the exit panel whichever panel was open, as the loop above does for the scene file's
    // nodes.
    exitPanel_.hide();
    panel_ = Panel::None;
    closing_ = false;
    setting::isAdShowing.set(false);
    if (!pendingExitList_.empty()) {
        std::string body = std::move(pendingExitList_);
        // A moved-from string has no guaranteed content. Clearing it makes sure the next close
        // does not build the same list again.
        pendingExitList_.clear();
        exitPanel_.buildPromotion(this, kExitPanelZ, parsePromotionExitList(body));
    }
}

// --- input ---------------------------------------------------------------------------------------

void mainAd::onBackKey() {
    if (closing_) return;
    if (panel_ == Panel::None) {
        showExit();
    } else {
        closePanel();
    }
}

bool mainAd::onTouchBegan(const engine::Touch& touch) {
    engine::Vec2 p = touch.location;
    if (panel_ == Panel::None) {
        // Returning false hands the touch on to the title; true keeps it here.
        if (!popup::hits(node("privacyBtn"), p)) return false;  // the title's own touch
        showPrivacy();
        return true;
    }
    // Taps during the outgoing animation are swallowed, so they reach neither the leaving panel
    // nor the title below.
    if (closing_) return true;
    switch (panel_) {
        case Panel::Promotion:
            touchPromotion(p);
            break;
        case Panel::Privacy:
            touchPrivacy(p);
            break;
        case Panel::Exit:
            touchExit(p);
            break;
        case Panel::None:
            break;
    }
    return true;
}

void mainAd::touchPromotion(engine::Vec2 p) {
    // The parts inside the panel are tested before the panel itself, and the last test treats only
    // a tap outside "adPanel" as a wish to close. A tap on empty panel space does nothing.
    if (popup::hits(node("adPanel/cross"), p)) {
        closePanel();
        return;
    }
    for (std::size_t i = 0; i < kAppCount && i < metadata_.apps.size(); ++i) {
        if (popup::hits(node(kAppNodes[i]), p)) {
            closePanel();
            openStorePageOfApp(metadata_.apps[i]);
            return;
        }
    }
    if (popup::hits(node("adPanel/newImg"), p)) {
        // Without a usable id, a tap on the big picture leaves the panel open.
        if (!isWellFormedAppId(metadata_.featuredApp)) return;
        closePanel();
        openStorePageOfApp(metadata_.featuredApp);
        return;
    }
    if (!popup::hits(node("adPanel"), p)) closePanel();
}

void mainAd::touchPrivacy(engine::Vec2 p) {
    if (popup::hits(node("modal/link"), p)) {
        const std::string& url = privacyPolicyUrl();
        // rfind with position 0 can match only at the start, which makes it a prefix test. The
        // panel stays open after the link, so the player comes back to it.
        if (url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0) {
            engine::openUrl(url);
        } else {
            engine::logf("title popup: the privacy-policy address \"%s\" is not a web address", url.c_str());
        }
        return;
    }
    if (popup::hits(node("modal/btnOk"), p) || !popup::hits(node("modal"), p)) closePanel();
}

void mainAd::touchExit(engine::Vec2 p) {
    // The hit is worked out first and passed to choose together with the way to close, so the exit
    // panel needs no knowledge of this popup's state.
    exitPanel_.choose(exitPanel_.hitAt(p), "title popup", [this] { closePanel(); });
}
