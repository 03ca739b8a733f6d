// exitMenu: the exit popup, its two layouts and the helpers the title popup shares with it.
#include "bridge/exitMenu.hpp"

#include "services/SceneCreate.hpp"

#include <new>

#include "bridge/NDKHelper.hpp"
#include "engine/actions/Actions.hpp"
#include "engine/base/Platform.hpp"
#include "engine/base/Trace.hpp"
#include "engine/net/HttpClient.hpp"
#include "engine/render/Texture.hpp"
#include "engine/scene/Director.hpp"
#include "engine/scene/Sprite.hpp"
#include "engine/timeline/SceneFile.hpp"
#include "services/SettingsKeys.hpp"

// --- shared helpers ----------------------------------------------------------------------------

namespace popup {

// Runs a popup that is built hidden with its scene and goes from Closed to Open to Closing and
// back. A tap passes through ExitPanel::hitAt to choose, which ends the application, does nothing,
// or calls back into close; a delayed action then finishes the closing. The panel starts in the
// default layout and changes to the promotion layout when an exit list arrives, at once if the
// popup is closed, otherwise after it has closed. A repeating action offers the downloaded picture
// to the panel until it has been shown.
bool hits(const engine::Node* node, engine::Vec2 world) {
    if (!node || !node->parent()) return false;
    for (const engine::Node* n = node; n; n = n->parent()) {
        if (!n->isVisible()) return false;
    }
    return node->boundingBox().containsPoint(node->parent()->toNodeSpace(world));
}

bool showDownloadedPicture(engine::Sprite* sprite, const std::string& path) {
    if (!sprite || path.empty()) return false;
    engine::RefPtr<engine::Texture> picture = engine::TextureCache::instance().loadUncached(path);
    if (!picture || picture->isPlaceholder() || picture->width() <= 0 || picture->height() <= 0) return false;
    // The old size and scale must be read before setTexture replaces the picture, because the fit
    // is measured against the old box.
    engine::Size before = sprite->contentSize();
    float sx = sprite->scaleX(), sy = sprite->scaleY();
    sprite->setTexture(picture.get());
    // Fit inside the built-in picture's box, keeping the downloaded picture's proportions.
    float fit = std::min(before.width / picture->size().width, before.height / picture->size().height);
    // An empty old box would give a fit of zero or less and make the picture vanish, so it is
    // shown at its own size times the old scale.
    if (before.width <= 0 || before.height <= 0) fit = 1;
    // A 400 x 400 picture in a 200 x 100 box gets fit = min(0.5, 0.25) = 0.25 and appears as 100 x
    // 100, before the sprite's earlier scale is applied on top.
    sprite->setScale(sx * fit, sy * fit);
    return true;
}

void restoreBannerAfterClose(loadBanner* popupLayer, loadBanner* scene, bool openedFromTitle) {
    SendMessageWithParams("showAd");
    if (scene && popupLayer) popupLayer->setSceneScale(scene);
    // openedFromTitle was fixed when the popup was built, while isOnLoading is read now, since an
    // overlay can come and go in between. Either one takes back the showAd and the squash made
    // just above.
    if (openedFromTitle || setting::isOnLoading.get()) {
        SendMessageWithParams("hideAd");
        if (scene) scene->setScaleY(1.0f);
    }
}

void hideBannerForPopup(engine::Node* scene) {
    SendMessageWithParams("hideAd");
    if (scene) scene->setScaleY(1.0f);
}

}  // namespace popup

// --- ExitPanel ---------------------------------------------------------------------------------

void ExitPanel::load(engine::Node* host, int z, const char* file) {
    // The old tree leaves the host first, so that a rebuild does not stack two layouts.
    if (root_) root_->removeFromParent();
    root_ = engine::loadSceneFile(file);
    timeline_ = engine::Timeline::load(file);
    root_->setVisible(false);
    host->addChild(root_.get(), z);
    root_->runAction(timeline_.get());
    // The new nodes carry their built-in picture again, so refreshPicture must be allowed to run
    // once more.
    pictureShown_ = false;
}

void ExitPanel::buildDefault(engine::Node* host, int z) {
    load(host, z, kDefaultFile);
    promotion_ = false;
    appIds_[0].clear();
    appIds_[1].clear();
}

bool ExitPanel::buildPromotion(engine::Node* host, int z, const PromotionExitList& list) {
    // Both ids are checked before load, which throws the current layout away; the early return
    // therefore leaves the panel untouched.
    bool usable[2] = {isWellFormedAppId(list.appIds[0]), isWellFormedAppId(list.appIds[1])};
    if (!usable[0] && !usable[1]) {
        engine::logf("exit popup: the exit list names no well-formed app id; default layout kept");
        return false;
    }
    load(host, z, kPromotionFile);
    promotion_ = true;
    for (int i = 0; i < 2; ++i) {
        // An entry is either a well-formed id or empty. With "com.a.b" and "bad id", slot 0 keeps
        // its id and stays visible, while slot 1 is emptied and its button hidden, so popup::hits
        // rejects taps on it.
        appIds_[i] = usable[i] ? list.appIds[i] : std::string();
        std::string name = "exitAd_" + std::to_string(i);
        if (engine::Node* app = root_->childByPath("text/" + name)) {
            app->setVisible(usable[i]);
        } else {
            engine::warn("node", std::string(kPromotionFile) + ":text/" + name);
        }
    }
    // The picture may have been downloaded before this layout was built; this shows it without
    // waiting for the next half-second tick.
    refreshPicture();
    return true;
}

void ExitPanel::refreshPicture() {
    // Called repeatedly, so it leaves early once the picture is up or when the layout has no place
    // for it.
    if (!promotion_ || pictureShown_ || !Promotion::exists()) return;
    Promotion* promotion = Promotion::instance();
    std::string path = promotion->usablePicture(Promotion::Picture::Exit);
    if (path.empty()) return;
    // The picture goes on the button that opens the app it was listed with, never on another.
    const PromotionExitList& fetched = promotion->exitList();
    // imageApp is -1 when no item carried a picture, and it must not index the array below.
    if (fetched.imageApp < 0) return;
    const std::string& owner = fetched.appIds[fetched.imageApp];
    for (int i = 0; i < 2; ++i) {
        // The promotion's stored list and the list this panel was built from can be different
        // answers, so the owner is matched by id and not by position. If the stored list names the
        // owner as app 1 and this panel has the same id in slot 0, the picture goes on exitAd_0.
        if (appIds_[i].empty() || appIds_[i] != owner) continue;
        auto* app = dynamic_cast<engine::Sprite*>(root_->childByPath(i == 0 ? "text/exitAd_0" : "text/exitAd_1"));
        // When the file does not load, or the node is no sprite, the flag stays false and a later
        // call tries again.
        pictureShown_ = popup::showDownloadedPicture(app, path);
        return;
    }
}

void ExitPanel::playIn() {
    if (!root_) return;
    root_->setVisible(true);
    timeline_->play("exitIn", false);
}

void ExitPanel::playOut() {
    if (timeline_) timeline_->play("exitOut", false);
}

void ExitPanel::hide() {
    if (root_) root_->setVisible(false);
}

void ExitPanel::choose(Hit hit, const char* who, const std::function<void()>& close) const {
    switch (hit) {
        case Hit::Yes:
            engine::logf("%s: yes, the application ends", who);
            engine::Director::instance().requestExit();
            break;
        case Hit::No:
        case Hit::Outside:
            close();
            break;
        case Hit::RateUs:
            close();
            openStorePageOfApp(kOwnAppId);
            break;
        case Hit::App0:
        case Hit::App1: {
            std::string id = appId(hit == Hit::App0 ? 0 : 1);  // a copy: closing may rebuild the panel
            close();
            openStorePageOfApp(id);
            break;
        }
        // A tap on the panel beside its buttons does nothing, so a near miss does not close the
        // popup.
        case Hit::Panel:
            break;
    }
}

ExitPanel::Hit ExitPanel::hitAt(engine::Vec2 world) const {
    if (!root_) return Hit::Outside;
    engine::Node* text = root_->childByName("text");
    const std::pair<const char*, Hit> buttons[] = {
        {"yes", Hit::Yes}, {"no", Hit::No}, {"rateus", Hit::RateUs}, {"exitAd_0", Hit::App0}, {"exitAd_1", Hit::App1}};
    // Buttons are tested before the "text" node that holds them; the other way round, a tap on a
    // button inside the panel's box would count as Panel. A name the layout lacks gives a null
    // node, which popup::hits treats as a miss.
    for (const auto& [name, hit] : buttons) {
        if (text && popup::hits(text->childByName(name), world)) return hit;
    }
    return popup::hits(text, world) ? Hit::Panel : Hit::Outside;
}

// --- exitMenu ----------------------------------------------------------------------------------

exitMenu* exitMenu::addTo(loadAd* scene, engine::Menu* menu) {
    if (!scene) return nullptr;
    exitMenu* popupLayer = createExitMenu(menu, scene);
    if (!popupLayer) return nullptr;
    popupLayer->setGlobalZ(kGlobalZ);
    scene->addChild(popupLayer, kLocalZ);
    return popupLayer;
}

exitMenu* exitMenu::createExitMenu(engine::Menu* menu, loadAd* layer) { return create(menu, layer); }

exitMenu* exitMenu::create(engine::Menu* menu, loadAd* layer) { return createSceneLayerWith<exitMenu>(menu, layer); }

bool exitMenu::initWith(engine::Menu* menu, loadAd* layer) {
    if (!initPopup("exitPopup", menu, layer)) return false;
    openedFromTitle_ = setting::isOnMain.get();
    // The banner is not touched here: the popup is built hidden with the scene, whose own overlay and
    // banner request decide about it then. Opening hides it; closing puts it back.
    engine::logf("exit popup: built (title %d, ad overlay %d, exit picture %d)", openedFromTitle_ ? 1 : 0,
                 setting::isOnLoading.get() ? 1 : 0, setting::downloadExitImageComplete.get() ? 1 : 0);
    Promotion::instance()->callForLinks();
    requestExitList();
    loadDefault();
    // The downloaded exit picture may arrive after the promotion layout.
    runAction(engine::repeatForever(
        engine::sequence({engine::delay(0.5), engine::callFunc([this] { panel_.refreshPicture(); })})));
    return true;
}

void exitMenu::loadDefault() { panel_.buildDefault(this, 0); }

void exitMenu::requestExitList() {
    // The answer can come after the scene and its popup are gone; the weak reference then makes
    // the callback do nothing.
    engine::WeakRef<exitMenu> self(this);
    Promotion::instance()->sendGet(Promotion::kExitListPath, [self](const engine::HttpResponse& response) {
        if (exitMenu* popupLayer = self.get())
            popupLayer->onHttpRequestCompleted(engine::HttpClient::shared(), &response);
    });
}

void exitMenu::onHttpRequestCompleted(engine::HttpClient*, const engine::HttpResponse* response) {
    bool answered = isResponseOk(response);
    // The freshest list is this answer; the one the promotion stored stands in when it failed.
    std::string body = answered ? response->body : setting::rulesExitMetaResponse.get();
    if (!answered) engine::logf("exit popup: no exit list (status %ld)", response ? response->status : 0L);
    // An empty body or the text "NULL" counts as no list, and the current layout stays.
    if (body.empty() || body == "NULL") return;
    // Closing counts as busy too: a rebuild would replace the tree while its exit animation plays.
    // finishClose uses the kept body, and a later answer overwrites an earlier one.
    if (state_ != State::Closed) {
        pendingExitList_ = body;  // not while the child is looking at it
        return;
    }
    usePromotionLayout(body);
}

void exitMenu::usePromotionLayout(const std::string& body) {
    engine::logf("exit popup: exit list arrived (picture %s)", setting::exitImagePath.get().c_str());
    // The result can be ignored, because on false the panel has kept its layout.
    panel_.buildPromotion(this, 0, parsePromotionExitList(body));
}

void exitMenu::open() {
    if (state_ != State::Closed) return;
    state_ = State::Open;
    if (engine::Menu* menu = menu_.get()) menu->setEnabled(false);
    popup::hideBannerForPopup(layer_.get());
    // Gives the picture a last chance before the panel is seen, instead of letting it change up to
    // half a second later.
    panel_.refreshPicture();
    panel_.playIn();
}

void exitMenu::close() {
    // A second call while closing would send the banner messages again and schedule another
    // finishClose.
    if (state_ != State::Open) return;
    state_ = State::Closing;
    popup::restoreBannerAfterClose(this, layer_.get(), openedFromTitle_);
    panel_.playOut();
    if (engine::Menu* menu = menu_.get()) menu->setEnabled(true);
    // The state stays Closing for these 0.5 seconds, so the panel is hidden only after "exitOut"
    // has had its time.
    engine::Action* later =
        engine::sequence({engine::delay(kCloseSeconds), engine::callFunc([this] { finishClose(); })});
    later->setTag(kCloseTag);
    runAction(later);
}

void exitMenu::finishClose() {
    panel_.hide();
    state_ = State::Closed;
    if (!pendingExitList_.empty()) {
        std::string body = std::move(pendingExitList_);
        // A moved-from string has no guaranteed content, so it is cleared explicitly; leftovers
        // would cause another rebuild at the next close.
        pendingExitList_.clear();
        usePromotionLayout(body);
    }
}

void exitMenu::onBackKey() {
    if (state_ == State::Closed) {
        open();
    } else if (state_ == State::Open) {
        // Back during Closing matches neither branch and is ignored, so it cannot reopen a panel
        // that finishClose is about to hide.
        close();
    }
}

bool exitMenu::onTouchBegan(const engine::Touch& touch) {
    if (state_ == State::Closed) return false;  // not showing: the scene gets the touch
    if (state_ == State::Closing) return true;  // swallowed while it goes
    panel_.choose(panel_.hitAt(touch.location), "exit popup", [this] { close(); });
    return true;
}
