// LevelScene, the end of a level with the LevelUp overlay: the buttons go, the overlay comes with
// the row's level number and, as the row's ending says, the level end or the day's end.
#include "engine/actions/Actions.hpp"
#include "services/LevelScene.hpp"
#include "services/LevelUp.hpp"

namespace {

constexpr int kLevelUpZ = 20;

}  // namespace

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
    playPraise();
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
