// FreePlayLevel: the shared build, opening, touches, arrival and photo of the free-play levels.
#include "services/FreePlayLevel.hpp"

#include <algorithm>
#include <utility>

#include "engine/actions/Actions.hpp"
#include "engine/render/Texture.hpp"
#include "services/GameRandom.hpp"

namespace {

constexpr int kBirds = 3;

}  // namespace

engine::Sprite* FreePlayLevel::target(int category) const {
    return category >= 0 && category < static_cast<int>(targets_.size()) ? targets_[static_cast<std::size_t>(category)]
                                                                         : nullptr;
}

// --- build ---------------------------------------------------------------------------------------

bool FreePlayLevel::buildLevel() {
    Setup s = setup();
    actionOffset_ = s.actionOffset;
    heartsOn_ = std::move(s.heartsOn);
    startBackground();

    engine::Node* girl = need<engine::Node>("mainGirl");
    girlActions_ = runTimeline(girl, s.girlFile);
    girlIdle_ = runTimeline(girl, s.girlFile);
    for (const std::string& path : s.targets) targets_.push_back(need<engine::Sprite>(path));
    hearts_ = need<engine::Node>("hearts");
    heartsTimeline_ = runTimeline(hearts_, "hearts.csb");

    sparkle_ = addParticles(kSparkleFile);

    panelTimeline_ = runTimeline(need<engine::Node>(s.panel), s.panelFile);
    grid_.build(*this, std::move(s.grid), panelTimeline_.get(),
                {[this](int c) { categoryOpened(c); },
                 [this](int c, int j, engine::Sprite* small) { flyChosen(c, j, small); }});
    return buildOwn();
}

void FreePlayLevel::startBackground() {
    runTimeline(need<engine::Node>("BGB"), "BGB.csb")->play("inComing", true);
    runTimeline(need<engine::Node>("BGB/water"), "waterPool.csb")->play("water_1", true);
    runTimeline(need<engine::Node>("BGB/bg/bird"), "bgBird.csb")->play("ani", true);
    for (int k = 0; k < kBirds; ++k) {
        engine::Node* bird = need<engine::Node>("BGB/bg/bird/bird_" + std::to_string(k));
        bird->setVisible(true);
        runTimeline(bird, "bird.csb")->play("flying", true);
    }
}

// --- the opening and the touches -------------------------------------------------------------------

// After the intro voice: she breathes, and the panel comes in.
void FreePlayLevel::startLevel() {
    girlIdle_->play("breathing", true);
    grid_.startEntry();
}

// Home, capture, next: the free-play levels take the photo where the capture button (just under
// next in the make-up room) and next overlap. Home lies apart from both.
bool FreePlayLevel::onTouchBegan(const engine::Touch& touch) {
    if (isSceneTouchEnable() && !isBusy() && !hitThroughParent(homeButton(), touch.location) &&
        hitThroughParent(captureButton(), touch.location)) {
        takePhoto();
        return false;
    }
    return LevelScene::onTouchBegan(touch);
}

// Every touch that passed the gate is claimed.
bool FreePlayLevel::levelTouchBegan(const TouchPoint& at) {
    grid_.touch(at);
    return true;
}

ItemFlightStyle FreePlayLevel::flightStyle(int) const {
    return {.startScale = 0.5f, .endScale = 1.0f, .gate = FlightGate::Open, .arrivalBurst = sparkle_};
}

void FreePlayLevel::flyChosen(int category, int item, engine::Sprite* small) {
    updateTexture(category, grid_.fullPicture(category, item), small, target(category), item, flightStyle(category));
}

// After the flight's sounds, the target showing the item and the copy gone.
void FreePlayLevel::itemArrived(int value, const std::string&, engine::Sprite* to, int extra) {
    girlActions_->play("action_" + std::to_string(value + actionOffset_), false);
    engine::Node* capture = captureButton();
    if (capture) capture->setVisible(true);
    arrivalExtras(value, extra, to);
    long r = gameRandom() % 5;
    if (std::find(heartsOn_.begin(), heartsOn_.end(), r) != heartsOn_.end()) heartsTimeline_->play("ani", false);
    if (capture) capture->runAction(engine::scaleTo(kCaptureGrowSeconds, 1.0f));
}

// --- the photo that stays --------------------------------------------------------------------------

void FreePlayLevel::photoStarting() { grid_.slideOut(); }

// The player stays in the level: the buttons and the squash come back at once, the frame shows the
// new photo, and the gate opens once "snap" is over.
void FreePlayLevel::photoTaken(const std::string& path) {
    showAfterPhoto();
    setSceneScale(this);
    if (photoFrameTimeline()) photoFrameTimeline()->play("snap", false);
    runAction(
        engine::sequence({engine::delay(kPhotoToSnapshotSeconds), engine::callFunc([this] { enableSceneTouch(); })}));
    // Read past the texture cache: the file is overwritten by every capture.
    engine::RefPtr<engine::Texture> photo = engine::TextureCache::instance().loadUncached(path);
    showPhoto(photo.get());
}
