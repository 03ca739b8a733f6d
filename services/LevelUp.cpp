// LevelUp: the panel, its celebration, its buttons and the progression.
#include "services/LevelUp.hpp"

#include <new>
#include <string>

#include "engine/actions/Actions.hpp"
#include "engine/base/Trace.hpp"
#include "engine/input/EventDispatcher.hpp"
#include "engine/scene/Director.hpp"
#include "engine/timeline/SceneFile.hpp"
#include "services/SceneRoutes.hpp"
#include "services/SettingsKeys.hpp"

namespace {

constexpr double kAfterIntro = 0.3;
constexpr double kCongratulationToActive = 2.0;
constexpr double kHeartsAfter = 0.66;

}  // namespace

LevelUp* LevelUp::createLevelUp(engine::Menu* menu, engine::Node* layer, int level) {
    return create(menu, layer, level);
}

LevelUp* LevelUp::create(engine::Menu* menu, engine::Node* layer, int level) {
    auto* overlay = new (std::nothrow) LevelUp();
    if (!overlay) return nullptr;
    if (!overlay->init(menu, layer, level)) {
        overlay->release();
        return nullptr;
    }
    overlay->autorelease();
    return overlay;
}

bool LevelUp::init(engine::Menu*, engine::Node* layer, int level) {
    if (!Animations::init()) return false;
    setName("levelUp");
    levelLayer_ = layer;
    levelNumber_ = level;

    overlayListener_ = engine::TouchListener::create();
    overlayListener_->swallowTouches = true;
    overlayListener_->onBegan = [this](const engine::Touch& t) { return onTouchBegan(t); };
    engine::EventDispatcher::instance().addTouchListener(overlayListener_.get(), this);
    overlayActive_ = false;

    panel_ = engine::loadSceneFile(kPanelFile);
    panelTimeline_ = engine::Timeline::load(kPanelFile);
    panel_->runAction(panelTimeline_.get());
    addChild(panel_.get());
    for (int i = 0; i < kStars; ++i) {
        stars_[i] = findInPanel("star_" + std::to_string(i));
        starTimelines_[i] = engine::Timeline::load("starPath.csb");
        if (stars_[i]) stars_[i]->runAction(starTimelines_[i].get());
        if (i >= kHearts) continue;
        hearts_[i] = findInPanel("heart_" + std::to_string(i));
        heartTimelines_[i] = engine::Timeline::load("heartFall.csb");
        if (hearts_[i]) hearts_[i]->runAction(heartTimelines_[i].get());
    }
    homeButton_ = findInPanel("home");
    nextButton_ = findInPanel("next_btn");
    replayButton_ = findInPanel("replay");
    captureButton_ = findInPanel("capture");

    // Anchored at its corner, so undoing the level layer's transform is a scale and a move.
    setAnchor({0, 0});
    scheduleUpdate();
    return true;
}

engine::Node* LevelUp::findInPanel(const std::string& name) const {
    engine::Node* node = panel_->childByName(name);
    if (!node) engine::warn("node", std::string(kPanelFile) + ":" + name);
    return node;
}

void LevelUp::onEnter() {
    Animations::onEnter();
    update(0);  // unsquashed from the first frame on, before the first touch can reach it
}

void LevelUp::update(engine::Micros) {
    engine::Node* parentNode = parent();
    if (!parentNode) return;
    engine::Affine toWorld = parentNode->nodeToWorld();
    if (toWorld.a == 0 || toWorld.d == 0) return;  // a layer squashed to nothing: nothing to undo
    engine::Node::setScale(1.0f / toWorld.a, 1.0f / toWorld.d);
    setPosition(-toWorld.tx / toWorld.a, -toWorld.ty / toWorld.d);
}

// --- the celebration -------------------------------------------------------------------------

void LevelUp::showLevelEnd() { celebrate("inComingSE"); }

void LevelUp::showGameEnd() { celebrate("inComingGE"); }

void LevelUp::celebrate(const char* panelAnimation) {
    std::string animation = panelAnimation;
    runAction(engine::sequence(
        {engine::callFunc([this, animation] { panelTimeline_->play(animation, false); }), engine::delay(kAfterIntro),
         engine::callFunc([this] { playEffect("congratulation.mp3"); }), engine::delay(kCongratulationToActive),
         engine::callFunc([this] { overlayActive_ = true; })}));
    for (auto& star : starTimelines_) {
        engine::Timeline* timeline = star.get();
        runAction(engine::sequence(
            {engine::delay(kAfterIntro), engine::callFunc([timeline] { timeline->play("play", false); })}));
    }
    for (auto& heart : heartTimelines_) {
        engine::Timeline* timeline = heart.get();
        runAction(engine::sequence(
            {engine::delay(kHeartsAfter), engine::callFunc([timeline] { timeline->play("heartFall", false); })}));
    }
}

// --- the buttons -----------------------------------------------------------------------------

// The scene's touch gate holds for the overlay too: the party's photo closes it while the panel
// is hidden, and its buttons must not start a second scene change meanwhile.
bool LevelUp::onTouchBegan(const engine::Touch& touch) {
    if (!overlayActive_ || !isSceneTouchEnable()) return false;
    // World space, as the panel's boxes are: the overlay is kept unsquashed (update()).
    engine::Vec2 w = touch.location;
    playEffect("sounds/selection.mp3");
    engine::EventDispatcher& events = engine::EventDispatcher::instance();
    if (homeButton_ && homeButton_->boundingBox().containsPoint(w)) {
        events.removeAllListeners();
        goHome();
    } else if (replayButton_ && replayButton_->boundingBox().containsPoint(w)) {
        events.removeAllListeners();
        // The pool level ends with its gramophone's music: its replay, like its home and next
        // (level 6 starts the music), begins again with the day's own music.
        if (levelNumber_ == kOwnMusicLevel) playbackGroundMusic("bg.mp3");
        runSceneNumber(static_cast<unsigned>(levelNumber_));
    } else if (nextButton_ && nextButton_->boundingBox().containsPoint(w)) {
        events.removeAllListeners();
        runSceneNumber(static_cast<unsigned>(levelNumber_ + 1));
    }
    return false;  // the level below hears the touch too; its own buttons are at scale 0 by now
}

void LevelUp::goHome() {
    if (levelNumber_ == kLastLevel) {
        setting::cLevel.set(0);
    } else {
        setting::cLevel.set(levelNumber_);
        if (levelNumber_ == kOwnMusicLevel) playbackGroundMusic("bg.mp3");
    }
    runScene(SceneRoutes::map());
}

void LevelUp::runSceneNumber(unsigned level) {
    if (level < 1 || level > kLastLevel) {
        engine::logf("LevelUp: there is no level %u after the day's last one; back to the level map", level);
        setting::cLevel.set(0);
        runScene(SceneRoutes::map());
        return;
    }
    setting::cLevel.set(level == kLastLevel ? 0 : static_cast<int>(level));
    if (level == 6) playbackGroundMusic("bg.mp3");
    runScene(SceneRoutes::level(static_cast<int>(level)));
}
