// LevelScene, its build and stage entry: creation, the common initialiser, the lookups, entering
// the stage, the intro voice, the shared particle systems and the hint hand. The other parts of the
// class: LevelSceneTouch.cpp (touch head, home and next), LevelScenePhoto.cpp (the photo path),
// LevelSceneFlight.cpp (fly-to-target), LevelSceneEnd.cpp (the end with the overlay) and
// LevelSceneChain.cpp (chains, praise, lit targets).
#include "services/LevelScene.hpp"

#include <memory>

#include "engine/actions/Actions.hpp"
#include "engine/base/Trace.hpp"
#include "engine/input/EventDispatcher.hpp"
#include "engine/render/Texture.hpp"
#include "engine/scene/Director.hpp"
#include "engine/timeline/SceneFile.hpp"
#include "services/SceneRoutes.hpp"

namespace {

constexpr engine::Vec2 kParticleHome{480, 320};
constexpr int kParticleZ = 6;
constexpr int kButtonZ = 1;
constexpr int kPhotoFrameZ = 3;
constexpr int kBlackBandZ = 20;

engine::EventDispatcher& dispatcher() { return engine::EventDispatcher::instance(); }

}  // namespace

LevelScene::LevelScene(int layoutRow) : layout_(&levelLayout(layoutRow)) {}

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
