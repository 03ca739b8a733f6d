// LevelScene: the shared build, stage entry, touch head, photo path, fly-to-target and level end.
#include "services/LevelScene.hpp"

#include <cassert>
#include <cstdlib>
#include <memory>

#include "engine/actions/Actions.hpp"
#include "engine/base/Trace.hpp"
#include "engine/render/ScreenCapture.hpp"
#include "engine/scene/Director.hpp"
#include "engine/scene/Texture.hpp"
#include "engine/storage/Settings.hpp"
#include "engine/timeline/SceneFile.hpp"
#include "shell/LevelUp.hpp"
#include "shell/Navigation.hpp"

namespace {

constexpr engine::Vec2 kParticleHome{480, 320};
constexpr int kParticleZ = 6;
constexpr int kButtonZ = 1;
constexpr int kPhotoFrameZ = 3;
constexpr int kBlackBandZ = 20;
constexpr int kLevelUpZ = 20;

engine::EventDispatcher& dispatcher() { return engine::Director::instance().eventDispatcher(); }

// Where a node's position lies in world space, converted by its parent.
engine::Vec2 worldPositionOf(const engine::Node* node) {
    return node->parent() ? node->parent()->toWorldSpace(node->position()) : node->position();
}

}  // namespace

LevelScene::LevelScene(int layoutRow) : layout_(&levelLayout(layoutRow)) {}

long LevelScene::random() { return lrand48(); }

// --- the initialiser -------------------------------------------------------------------------

bool LevelScene::init() {
    if (buildCommon() && buildLevel()) return true;
    // Nothing may keep a half-built scene alive: its actions and listeners go with it.
    cleanup();
    for (engine::Node* held :
         {static_cast<engine::Node*>(sceneRoot_.get()), static_cast<engine::Node*>(homeButton_.get()),
          static_cast<engine::Node*>(nextButton_.get()), captureButton_.get()})
        if (held) held->cleanup();
    waitingForStage_.clear();
    dispatcher().removeListenersOf(this);
    return false;
}

bool LevelScene::buildCommon() {
    if (!loadAd::init()) return false;
    setName(layout_->className);
    engine::TextureCache::instance().removeAll();

    dispatcher().setAccelerometerEnabled(true);
    dispatcher().addAccelerationListener(
        engine::AccelerationListener::create([this](const engine::Acceleration& a) { onAcceleration(a); }), this);
    touchListener_ = engine::TouchListener::create();
    touchListener_->swallowTouches = true;
    touchListener_->onBegan = [this](const engine::Touch& t) { return onTouchBegan(t); };
    touchListener_->onMoved = [this](const engine::Touch& t) { onTouchMoved(t); };
    touchListener_->onEnded = [this](const engine::Touch& t) { onTouchEnded(t); };
    touchListener_->onCancelled = [this](const engine::Touch& t) { onTouchCancelled(t); };
    dispatcher().addTouchListener(touchListener_.get(), this);

    // The band above the design area: black where a banner squashes the scene.
    blackBand_ = engine::Sprite::create("black.png");
    blackBand_->setAnchor({0, 0});
    blackBand_->setScale(9.8f, 10.0f);
    blackBand_->setPosition(0, 640);
    if (layout_->interstitial) loadInterAd(this, nullptr);
    addChild(blackBand_.get(), kBlackBandZ);

    // The level's state needs no clearing here: every field starts cleared by its declaration.
    buildParticles();
    sceneRoot_ = engine::loadSceneFile(layout_->sceneFile);
    sceneTimelineA_ = engine::Timeline::load(layout_->sceneFile);
    sceneTimelineB_ = engine::Timeline::load(layout_->sceneFile);
    buildButtons();
    buildPhotoFrame();
    findCommonNodes();
    return true;
}

void LevelScene::buildParticles() {
    for (int i = 0; i < kFxCount; ++i) {
        Fx fx = static_cast<Fx>(i);
        if (layout_->fx & fxBit(fx))
            particles_[static_cast<std::size_t>(i)] = engine::ParticleSystem::create(fxFile(fx));
    }
}

void LevelScene::buildButtons() {
    homeButton_ = engine::Sprite::create("home.png");
    homeButton_->setName("homeButton");
    nextButton_ = engine::Sprite::create("next_btn.png");
    nextButton_->setName("nextButton");
    if (!layout_->hasCapture) return;
    engine::Sprite* capture = engine::Sprite::create("capture.png");
    capture->setName("captureButton");
    captureButton_ = capture;
}

void LevelScene::buildPhotoFrame() {
    if (!layout_->hasCapture) return;
    photoFrame_ = engine::loadSceneFile("snapShot.csb");
    photoFrame_->setName("photoFrame");
    photoFrameTimeline_ = engine::Timeline::load("snapShot.csb");
    if (engine::Node* frame = photoFrame_->childByName("frame")) {
        engine::Node* pic = frame->childByName("pic");
        photoSprite_ = dynamic_cast<engine::Sprite*>(pic);
        if (!photoSprite_) engine::warn("node", "snapShot.csb:frame/pic");
    } else {
        engine::warn("node", "snapShot.csb:frame");
    }
    addChild(photoFrame_.get(), kPhotoFrameZ);
    startWhenOnStage(photoFrame_.get(), photoFrameTimeline_.get());
}

void LevelScene::findCommonNodes() {
    touchLoc_ = findOptionalNode("touchLoc");
    dumy_ = findOptionalNode("dumy");
    const char* hintFile = layout_->hintFile;
    hintTimeline_ = hintFile
                        ? engine::Timeline::load(hintFile)
                        : engine::make<engine::Timeline>(std::make_shared<const engine::scenefile::SceneFileData>());
    if (!hintFile) return;
    hintHand_ = findNode("indication");
    startWhenOnStage(hintHand_, hintTimeline_.get());
}

engine::Node* LevelScene::findOptionalNode(const std::string& name) const {
    if (!sceneRoot_) return nullptr;
    engine::Node* node = sceneRoot_->childByName(name);
    return node ? node : sceneRoot_->findDescendant(name);
}

engine::Node* LevelScene::findNode(const std::string& name) const {
    engine::Node* node = findOptionalNode(name);
    if (!node) engine::warn("node", std::string(layout_->sceneFile) + ":" + name);
    return node;
}

engine::Timeline* LevelScene::runTimeline(engine::Node* node, const std::string& file) {
    engine::Timeline* timeline = engine::Timeline::load(file);
    startWhenOnStage(node, timeline);
    return timeline;
}

// A running action keeps its node alive, and one that has not reached the stage would keep a scene
// that never runs alive for good; so what is set up while building starts on entering the stage.
// Until then the timeline takes play() and gotoFrameAndPause() all the same.
void LevelScene::startWhenOnStage(engine::Node* node, engine::Action* action) {
    if (!node || !action) return;
    if (onStage_)
        node->runAction(action);
    else
        waitingForStage_.emplace_back(node, action);
}

// --- entering the stage ------------------------------------------------------------------------

void LevelScene::onEnter() {
    if (!onStage_) enterStage();
    onStage_ = true;
    for (auto& [node, action] : waitingForStage_)
        if (engine::Node* n = node.get()) n->runAction(action.get());
    waitingForStage_.clear();
    addExitPopup();
    loadAd::onEnter();
}

void LevelScene::enterStage() {
    homeButton_->setPosition(layout_->home);
    addChild(homeButton_.get(), kButtonZ);
    if (captureButton_) {
        captureButton_->setPosition(layout_->capture);
        captureButton_->setVisible(false);
        captureButton_->setScale(0);
        addChild(captureButton_.get(), kButtonZ);
    }
    if (layout_->soundOnEnter) addSoundButton(layout_->sound.x, layout_->sound.y, this);
    nextButton_->setPosition(layout_->next);
    if (layout_->nextLook != NextLook::Shown) nextButton_->setScale(0);
    if (layout_->nextLook == NextLook::Hidden) nextButton_->setVisible(false);
    addChild(nextButton_.get(), kButtonZ);
    for (auto& system : particles_)
        if (system) placeParticles(system.get());
    for (auto& system : extraParticles_) placeParticles(system.get());
    addChild(sceneRoot_.get(), 0);
    sceneRoot_->runAction(sceneTimelineA_.get());
    sceneRoot_->runAction(sceneTimelineB_.get());
}

void LevelScene::placeParticles(engine::ParticleSystem* system) {
    system->setPosition(kParticleHome);
    addChild(system, kParticleZ);
    system->stopSystem();
}

engine::ParticleSystem* LevelScene::addParticles(const std::string& file) {
    engine::ParticleSystem* system = engine::ParticleSystem::create(file);
    extraParticles_.emplace_back(system);
    if (onStage_) placeParticles(system);
    return system;
}

// The popup is rebuilt every time the scene enters the stage.
void LevelScene::addExitPopup() {
    if (engine::Node* old = exitPopup_.get()) old->removeFromParent();
    exitPopup_ = ::addExitPopup(this);
}

void LevelScene::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    if (layout_->number >= 1) playEffect("play_" + std::to_string(layout_->number - 1) + ".mp3");
    startLevel();
}

// --- particles and hints -----------------------------------------------------------------------

void LevelScene::fire(Fx fx) {
    if (engine::ParticleSystem* system = particle(fx)) system->resetSystem();
}

void LevelScene::fire(Fx fx, engine::Vec2 at) {
    if (engine::ParticleSystem* system = particle(fx)) {
        system->setPosition(at);
        system->resetSystem();
    }
}

void LevelScene::stop(Fx fx) {
    if (engine::ParticleSystem* system = particle(fx)) system->stopSystem();
}

void LevelScene::pointHint(const std::string& animation) { hintTimeline_->play(animation, true); }

// --- touches ---------------------------------------------------------------------------------

TouchPoint LevelScene::touchPoint(const engine::Touch& touch) const {
    return {toNodeSpace(touch.location), touch.location};
}

bool LevelScene::onTouchBegan(const engine::Touch& touch) {
    if (!isSceneTouchEnable() || isBusy()) return false;
    TouchPoint at = touchPoint(touch);
    if (!touchHead(at)) return false;
    return levelTouchBegan(at);
}

// Each button is tested in its parent's space: the layer's for the scene's own buttons (so they
// answer where they show under a banner squash), the panel's for a capture button taken from the
// end-of-level overlay, which is never squashed. A hidden button, or one at scale 0, is never hit.
bool LevelScene::touchHead(const TouchPoint& at) {
    if (layout_->tapEffects) {
        fire(Fx::TapBurst, at.layer);
        fire(layout_->fingerTrail, at.layer);
    }
    if (hitThroughParent(homeButton_.get(), at.world)) {
        goHome();
        return false;
    }
    if (hitThroughParent(nextButton_.get(), at.world)) {
        goNext();
        return false;
    }
    if (hitThroughParent(captureButton_.get(), at.world)) {
        takePhoto();
        return false;
    }
    return true;
}

// A row without tap effects has no finger trail: its move trail belongs to the item flights, which
// a finger moving or lifting must not drag or cut short.
void LevelScene::onTouchMoved(const engine::Touch& touch) {
    TouchPoint at = touchPoint(touch);
    engine::ParticleSystem* trail = layout_->tapEffects ? particle(layout_->fingerTrail) : nullptr;
    if (trail) trail->setPosition(at.layer);
    levelTouchMoved(at);
}

void LevelScene::onTouchEnded(const engine::Touch& touch) {
    if (layout_->tapEffects) stop(layout_->fingerTrail);
    levelTouchEnded(touchPoint(touch));
}

// --- leaving: home and next ------------------------------------------------------------------

void LevelScene::leaveScene() {
    dispatcher().removeAllListeners();
    stopAllActions();
    stopAllEffect();
    playEffect(kSelectionSound);
}

void LevelScene::goHome() {
    leaveScene();
    if (layout_->homeRestartsMusic) playbackGroundMusic(kMusic);
    runScene(layout_->homeToTitle ? createTitleScene() : createMapScene());
}

void LevelScene::goNext() {
    leaveScene();
    if (layout_->nextRestartsMusic) playbackGroundMusic(kMusic);
    engine::Settings::instance().setInt("cLevel", layout_->nextStores);
    runScene(layout_->nextLevel == 0 ? createMapScene() : createLevelScene(layout_->nextLevel));
}

// --- the photo path --------------------------------------------------------------------------

std::vector<engine::Node*> LevelScene::photoHiddenNodes() const {
    return {homeButton_.get(), captureButton_.get(), nextButton_.get()};
}

void LevelScene::takePhoto() {
    photoStarting();
    disableSceneTouch();
    playEffect("sounds/camera.mp3");
    playEffect("sounds/completion.mp3");
    photoHidden_.clear();
    for (engine::Node* node : photoHiddenNodes()) {
        if (!node) continue;
        photoHidden_.emplace_back(node, node->isVisible());
        node->setVisible(false);
    }
    hideSoundBtn();
    photoScaleX_ = scaleX();
    photoScaleY_ = scaleY();
    engine::Node::setScale(1.0f, 1.0f);  // the banner squash is not in the photo
    engine::TextureCache::instance().removeAll();
    engine::WeakRef<LevelScene> self(this);
    engine::captureScreen(kPhotoFile, [self](bool ok, const std::string& path) {
        if (LevelScene* scene = self.get()) scene->onScreenShot(ok, path);
    });
}

void LevelScene::onScreenShot(bool succeeded, const std::string& file) {
    if (succeeded)
        photoTaken(file);
    else
        photoFailed();
}

void LevelScene::photoTaken(const std::string& path) {
    if (photoFrameTimeline_) photoFrameTimeline_->play("snap", false);
    runAction(
        engine::sequence({engine::delay(kPhotoToSnapshotSeconds), engine::callFunc([this] { toSnapshotScene(); })}));
    // Read past the texture cache: the file is overwritten by every capture.
    engine::RefPtr<engine::Texture> photo = engine::TextureCache::instance().loadUncached(path);
    showPhoto(photo.get());
}

void LevelScene::showPhoto(engine::Texture* photo) {
    if (!photoSprite_ || !photo) return;
    photoSprite_->setTexture(photo);
    // The capture has the screen's pixel size; the frame holds a picture of the design area.
    engine::Size design = engine::Director::instance().designSize();
    if (photo->width() > 0 && photo->height() > 0)
        photoSprite_->setScale(design.width / static_cast<float>(photo->width()),
                               design.height / static_cast<float>(photo->height()));
}

void LevelScene::toSnapshotScene() {
    enableSceneTouch();
    fire(Fx::ArrivalBurst);
    leaveScene();
    runScene(createSnapshotScene());
}

// A failed capture leaves nothing to show: rather than stay with hidden buttons and a closed
// gate, the scene comes back as it was before the photo.
void LevelScene::photoFailed() {
    engine::logf("%s: the photo could not be taken; the scene goes on", layout_->className);
    runAction(
        engine::sequence({engine::delay(kFailedPhotoSeconds), engine::callFunc([this] { restoreAfterPhoto(); })}));
}

void LevelScene::restoreAfterPhoto() {
    showAfterPhoto();
    engine::Node::setScale(photoScaleX_, photoScaleY_);
    enableSceneTouch();
}

void LevelScene::showAfterPhoto() {
    for (auto& [node, wasVisible] : photoHidden_)
        if (engine::Node* n = node.get()) n->setVisible(wasVisible);
    photoHidden_.clear();
    showSoundBtn();
}

// --- fly-to-target ---------------------------------------------------------------------------

void LevelScene::updateTexture(int value, const std::string& picture, engine::Sprite* from, engine::Sprite* to,
                               int extra, const ItemFlightStyle& style) {
    if (!from || !to) {
        engine::logf("%s: updateTexture without a %s sprite; nothing flies", layout_->className,
                     from ? "target" : "source");
        return;
    }
    // World positions as the parents see them, placed in this layer (the same points unless a
    // banner squashes the layer, and then still where they show).
    engine::Vec2 a = toNodeSpace(worldPositionOf(from));
    engine::Vec2 b = toNodeSpace(worldPositionOf(to));
    flyItem(*this, a, b, picture, to, style,
            [this, value, picture, extra](engine::Sprite* landed) { itemArrived(value, picture, landed, extra); });
}

// --- the end of a level ----------------------------------------------------------------------

LevelUp* LevelScene::endWithOverlay() {
    homeButton_->setVisible(false);
    if (captureButton_) captureButton_->setVisible(false);
    nextButton_->setVisible(false);
    hideSoundBtn();
    enableSceneTouch();
    LevelUp* overlay = LevelUp::createLevelUp(nullptr, this, layout_->overlayLevel);
    if (overlay) addChild(overlay, kLevelUpZ);
    nextButton_->setScale(0);
    homeButton_->setScale(0);
    playEffect("sounds/success_" + std::to_string(random() % 3) + ".mp3");
    engine::WeakRef<LevelUp> shown(overlay);
    bool dayEnds = layout_->ending == LevelEnd::DayEnd;
    runAction(
        engine::sequence({engine::callFunc([this] { fire(Fx::ArrivalBurst); }), engine::callFunc([shown, dayEnds] {
                              LevelUp* o = shown.get();
                              if (!o) return;
                              if (dayEnds)
                                  o->showGameEnd();
                              else
                                  o->showLevelEnd();
                          })}));
    return overlay;
}
