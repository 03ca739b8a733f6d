// LevelScene, the touch head every level runs before its own logic (gate, tap burst and finger
// trail, home, next, capture), and leaving by home and next.
#include "engine/input/EventDispatcher.hpp"
#include "engine/scene/Director.hpp"
#include "services/LevelScene.hpp"
#include "services/SceneRoutes.hpp"
#include "services/SettingsKeys.hpp"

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
    engine::EventDispatcher::instance().removeAllListeners();
    stopAllActions();
    stopAllEffect();
    playEffect(kSelectionSound);
}

void LevelScene::goHome() {
    leaveScene();
    if (layout_->homeRestartsMusic) playbackGroundMusic(kMusic);
    runScene(layout_->homeToTitle ? SceneRoutes::title() : SceneRoutes::map());
}

void LevelScene::goNext() {
    leaveScene();
    if (layout_->nextRestartsMusic) playbackGroundMusic(kMusic);
    setting::cLevel.set(layout_->nextStores);
    runScene(layout_->nextLevel == 0 ? SceneRoutes::map() : SceneRoutes::level(layout_->nextLevel));
}
