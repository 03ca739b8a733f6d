// MainMenu: the title picture, its intro and its taps.
#include "shell/MainMenu.hpp"

#include <string>

#include "bridge/NDKHelper.hpp"
#include "engine/actions/Actions.hpp"
#include "engine/base/Platform.hpp"
#include "engine/base/Trace.hpp"
#include "engine/input/EventDispatcher.hpp"
#include "engine/render/Texture.hpp"
#include "engine/scene/Director.hpp"
#include "engine/timeline/SceneFile.hpp"
#include "services/SceneCreate.hpp"
#include "services/SettingsKeys.hpp"

#include "shell/GamePlaySceneSelection.hpp"

namespace {
// Builds and runs the title scene, from the animated picture to the change to the map. init
// registers input and loads the picture, onEnter puts it on stage with the popup, and
// onEnterTransitionDidFinish runs the intro. onTouchBegan then sends a tap to the store link, the
// map or the title's wobble. The button and title timelines are loaded even when the picture lacks
// their nodes, so the intro can play them without a check. Two flags steer the taps: titleReady_
// for the title alone and menuBusy_ for the whole scene.
constexpr const char* kPictureFile = "mainMenu.csb";
constexpr const char* kSelectionSound = "sounds/selection.mp3";

}  // namespace

engine::Scene* MainMenu::createScene() { return createSceneWithLayer<MainMenu>("MainMenu"); }

MainMenu* MainMenu::create() { return createSceneLayer<MainMenu>(); }

bool MainMenu::init() {
    if (!loadAd::init()) return false;
    engine::TextureCache::instance().removeAll();
    setting::bannerAllowed.set(true);
    // The map points at the hut stored here, so a visit to the title moves its pointer back to hut
    // 0.
    setting::cLevel.set(0);

    engine::EventDispatcher& events = engine::EventDispatcher::instance();
    events.setAccelerometerEnabled(true);
    events.addAccelerationListener(
        engine::AccelerationListener::create([this](const engine::Acceleration& a) { onAcceleration(a); }), this);
    titleListener_ = engine::TouchListener::create();
    // A touch for which onTouchBegan returns true is kept from the listeners behind this one.
    titleListener_->swallowTouches = true;
    titleListener_->onBegan = [this](const engine::Touch& t) { return onTouchBegan(t); };
    titleListener_->onMoved = [this](const engine::Touch& t) { onTouchMoved(t); };
    titleListener_->onEnded = [this](const engine::Touch& t) { onTouchEnded(t); };
    titleListener_->onCancelled = [this](const engine::Touch& t) { onTouchCancelled(t); };
    events.addTouchListener(titleListener_.get(), this);

    menuBusy_ = false;
    titleReady_ = false;
    loadPicture();
    return true;
}

// Tries the direct children first and searches deeper only when that fails, so a direct child wins
// over a deeper node of the same name. A missing node is traced and comes back as null, which
// callers have to check.
engine::Node* MainMenu::findInPicture(const char* name) const {
    engine::Node* node = titleRoot_->childByName(name);
    if (!node) node = titleRoot_->findDescendant(name);
    if (!node) engine::warn("node", std::string(kPictureFile) + ":" + name);
    return node;
}

// Fills the given member, and leaves it null without loading a timeline when the picture has no
// such node.
void MainMenu::loadCharacter(engine::Node*& node, const char* name, const char* file, const char* animation) {
    node = findInPicture(name);
    if (!node) return;
    // Two timelines of one file, so a second animation can join the looping one.
    engine::Timeline* first = engine::Timeline::load(file);
    engine::Timeline* second = engine::Timeline::load(file);
    node->runAction(first);
    node->runAction(second);
    second->play(animation, true);
}

// Has to run before onEnter, which adds titleRoot_ to the scene and runs the button and title
// timelines made here.
void MainMenu::loadPicture() {
    titleRoot_ = engine::loadSceneFile(kPictureFile);
    titleRootTimeline_ = engine::Timeline::load(kPictureFile);
    titleRootTimeline_->play("sbase", true);

    if ((water_ = findInPicture("water"))) {
        waterTimeline_ = engine::Timeline::load("sWater_0.csb");
        water_->runAction(waterTimeline_.get());
        waterTimeline_->play("ani", true);
    }
    // These three run their timelines once the scene is on stage.
    playButton_ = findInPicture("playBtn");
    playTimeline_ = engine::Timeline::load("playBtn.csb");
    moreFunButton_ = findInPicture("moreFun");
    moreFunTimeline_ = engine::Timeline::load("moreFun.csb");
    titleNode_ = findInPicture("title");
    titleTimeline_ = engine::Timeline::load("title.csb");

    engine::Node* sparkle = findInPicture("Particle_2");
    // findInPicture already traces a missing node, so the log line below is for a node of another
    // type. In both cases playSparkle_ is null, and its uses test for that.
    playSparkle_ = dynamic_cast<engine::ParticleSystem*>(sparkle);
    if (sparkle && !playSparkle_)
        engine::logf("MainMenu: \"Particle_2\" is not a particle system; play has no sparkle");
    // Held back until startPlay fires it.
    if (playSparkle_) playSparkle_->stopSystem();

    loadCharacter(girl0_, "girl_0", "girl_0_sitting.csb", "mainAni");
    loadCharacter(girl1_, "girl_1", "girl_1.csb", "breathing");
    loadCharacter(boy_, "boy", "boy_0.csb", "mainAni");
}

void MainMenu::onEnter() {
    playbackGroundMusic("bg.mp3");
    addChild(titleRoot_.get(), 0);
    titleRoot_->runAction(titleRootTimeline_.get());
    if (playButton_) playButton_->runAction(playTimeline_.get());
    if (moreFunButton_) moreFunButton_->runAction(moreFunTimeline_.get());
    if (titleNode_) titleNode_->runAction(titleTimeline_.get());

    // The band above the design area, black when a banner squashes the scene.
    blackBand_ = engine::Sprite::create("black.png");
    blackBand_->setAnchor({0, 0});
    blackBand_->setScale(9.8f, 10.0f);
    // The design area is 640 high, so with its anchor in the lower left corner the band begins
    // right above it. Its order of 20 draws it over the picture at 0.
    blackBand_->setPosition(0, 640);
    addChild(blackBand_.get(), 20);

    setting::bannerAllowed.set(true);
    // The old popup leaves the scene before its reference is replaced; otherwise it would stay on
    // stage beside the new one.
    if (promoPopup_) promoPopup_->removeFromParent();
    promoPopup_ = mainAd::createmainAd(nullptr, this);
    // onTouchBegan refuses every touch while this is true, so a value left from before must not
    // carry over.
    setting::isAdShowing.set(false);
    setting::isOnMain.set(true);
    SendMessageWithParams("hideAd");  // no banner on the title
    setScaleY(1.0f);
    if (promoPopup_) addChild(promoPopup_.get(), mainAd::kLocalZ);
    loadAd::onEnter();
}

void MainMenu::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    // The steps fall at 1.0, 1.4 and 3.06 s. The sequence runs on this layer, so stopAllActions in
    // startPlay ends it, and after an early tap "stay" does not replace the "outGoing" animation.
    runAction(engine::sequence({engine::delay(1.0), engine::callFunc([this] { playEffect("sounds/welcome.mp3"); }),
                                engine::delay(0.4), engine::callFunc([this] {
                                    moreFunTimeline_->play("inComing", false);
                                    titleTimeline_->play("inComing", false);
                                    playTimeline_->play("inComing", false);
                                }),
                                engine::delay(1.66), engine::callFunc([this] {
                                    playTimeline_->play("stay", true);
                                    titleReady_ = true;
                                })}));
}

bool MainMenu::onTouchBegan(const engine::Touch& touch) {
    // Read afresh at each touch, so the true set by startPlay would last only until the next one.
    // A second tap on play is kept out by the removal of the listeners.
    menuBusy_ = setting::isAdShowing.get(false);
    if (!isSceneTouchEnable() || menuBusy_) return false;
    engine::Vec2 p = toNodeSpace(touch.location);
    // A hit here does not end the method: play and the title are still tested against the same
    // point.
    if (moreFunButton_ && moreFunButton_->boundingBox().containsPoint(p)) openMoreFun();
    if (playButton_ && playButton_->boundingBox().containsPoint(p)) {
        startPlay();
        return false;
    }
    // Before the intro ends, or while a wobble runs, a tap on the title does nothing but is still
    // claimed.
    if (titleNode_ && titleReady_ && titleNode_->boundingBox().containsPoint(p)) tapTitle();
    return true;
}

void MainMenu::onTouchMoved(const engine::Touch&) {}
void MainMenu::onTouchEnded(const engine::Touch&) {}
void MainMenu::onTouchCancelled(const engine::Touch& touch) { onTouchEnded(touch); }
void MainMenu::onAcceleration(const engine::Acceleration&) {}

void MainMenu::openMoreFun() {
    stopAllEffect();
    playEffect(kSelectionSound);
    engine::openUrl(kStoreLink);
}

void MainMenu::startPlay() {
    stopAllEffect();
    playEffect(kSelectionSound);
    menuBusy_ = true;
    playTimeline_->play("outGoing", false);
    if (playSparkle_) playSparkle_->resetSystem();
    setting::firstLoad.set(false);
    // The listeners go before goToMap builds the next scene; in the other order, any that scene
    // had registered would be removed too.
    engine::EventDispatcher::instance().removeAllListeners();
    stopAllActions();
    // This cuts the first click as well, so the sound is started again below.
    stopAllEffect();
    loadBannerAd(this);  // the banner is requested for the map
    // Together with "showAd" this reverses what onEnter set up for the title.
    setting::isOnMain.set(false);
    SendMessageWithParams("showAd");
    playEffect(kSelectionSound);
    goToMap();
}

void MainMenu::goToMap() {
    engine::logf("MainMenu: play: changing to %s", kMapClass);
    runScene(GamePlaySceneSelection::createScene());
}

// Relies on the caller having checked titleNode_. The flag drops at once and returns after 1.0 s,
// so quick taps do not restart the animation.
void MainMenu::tapTitle() {
    titleReady_ = false;
    playEffect("welcome.mp3");
    titleNode_->runAction(engine::sequence({engine::callFunc([this] { titleTimeline_->play("onTouch", false); }),
                                            engine::delay(1.0), engine::callFunc([this] { titleReady_ = true; })}));
}
