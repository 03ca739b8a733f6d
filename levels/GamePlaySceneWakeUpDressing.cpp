// GamePlaySceneWakeUp, second half: the wardrobe and the default outfit, the six dress colours and
// their confirm, the jewellery box's three buttons in turn, the necklace and its six colours, the
// confirm and the end-of-level overlay.
#include "engine/actions/Actions.hpp"
#include "levels/GamePlaySceneWakeUp.hpp"

using namespace chain;

namespace {

constexpr const char* kDefaultOutfit = "wakeUp/dress/dDress/";
constexpr engine::Vec2 kDressPlace{129, 6.5f};
constexpr float kTickScale = 0.9f;
constexpr double kTickSeconds = 0.2;

std::string outfitSet(int colour) { return "wakeUp/dress/" + std::to_string(colour + 1) + "/"; }
std::string necklacePicture(int colour) { return "wakeUp/naclace/" + std::to_string(colour + 1) + ".png"; }

}  // namespace

// --- the wardrobe ------------------------------------------------------------------------------------

void GamePlaySceneWakeUp::chooseWardrobe() {
    tools_.pick(Wardrobe);
    tools_.goOut();
    sceneTimelineA()->play("openCB", false);
    playEffect("jump_0.mp3");
    runChain(Timing::Waits, {
                                {0.66, {effect("key-lock-sound.mp3")}},
                                {1.66,
                                 {burst(Fx::ArrivalBurst), hint("ani_4"),
                                  [this] {
                                      cupboardReady_ = true;
                                      targetReady("wardrobe");
                                  },
                                  effect("when-cabinet-open.mp3")}},
                            });
}

void GamePlaySceneWakeUp::tapWardrobe(engine::Vec2 p) {
    if (!cupboardReady_ || !hitThroughParent(cupBoard_, p)) return;
    cupboardReady_ = false;
    targetTapped("wardrobe");
    fireStepBurst();
    pointHint("base");
    playEffect("pick.mp3");
    sceneTimelineA()->play("closeCB", false);
    runChain(Timing::Waits, {
                                {0.5, {[this] { putOnDefaultOutfit(); }}},
                                {1.83,
                                 {[this] {
                                      dressColoursReady_ = true;
                                      targetReady("dress colours");
                                  },
                                  play(clothCTimeline_.get(), "gridIn"), burst(Fx::StepBurst)}},
                            });
}

void GamePlaySceneWakeUp::putOnDefaultOutfit() {
    playEffect("wear-dress.mp3");
    dressPart_->resetSystem();
    dress_->setPosition(kDressPlace);
    wearOutfit(kDefaultOutfit);
}

// An outfit folder holds the dress (5), a trouser leg for both legs (2) and the dress detail (1).
void GamePlaySceneWakeUp::wearOutfit(const std::string& folder) {
    dress_->setPicture(folder + "dress (5).png");
    pantRight_->setPicture(folder + "dress (2).png");
    pantLeft_->setPicture(folder + "dress (2).png");
    dressDetail_->setPicture(folder + "dress (1).png");
}

void GamePlaySceneWakeUp::showTick(engine::Node* tick) {
    tick->runAction(engine::easeCubicInOut(engine::scaleTo(kTickSeconds, kTickScale)));
}

void GamePlaySceneWakeUp::tapDressColour(int i, engine::Vec2 p) {
    if (!dressColoursReady_ || !hitThroughParent(dressColours_[i], p)) return;
    showTick(dressTick_);
    fireStepBurst();
    dressPart_->resetSystem();
    wearOutfit(outfitSet(i));
    playEffect("pick.mp3");
    playPraise(Praise::SuccessAndMu);
}

// The tick has no flag: at scale 0 it has no size. Its growing action is stopped too, so a tick
// tapped while it grows stays at 0.
void GamePlaySceneWakeUp::tapDressConfirm(engine::Vec2 p) {
    if (!hitThroughParent(dressTick_, p)) return;
    dressTick_->stopAllActions();
    dressTick_->setScale(0);
    dressColoursReady_ = false;
    targetTapped("dress confirm");
    fire(Fx::ArrivalBurst);
    playEffect("pick.mp3");
    playEffect("when-wear-dress.mp3");
    playEffect("wear-dress.mp3");
    clothCTimeline_->play("gridOut", false);
    tools_.comeIn();
    runChain(Timing::Waits, {{0.5, {[this] { tools_.ready(JewelleryBox); }}}});
}

// --- the jewellery box -----------------------------------------------------------------------------

void GamePlaySceneWakeUp::chooseJewelleryBox() {
    tools_.pick(JewelleryBox);
    tools_.goOut();
    locket_.comeIn();
    playEffect("jump_0.mp3");
    runChain(Timing::Waits, {{1.33, {[this] { locket_.ready(0); }, burst(Fx::ArrivalBurst)}}});
}

void GamePlaySceneWakeUp::tapLocketButton(int i, const TouchPoint& at) {
    if (!locket_.hit(i, at)) return;
    locket_.pick(i);
    locketTimeline_->play("click_" + std::to_string(i), false);
    if (i + 1 < kLocketButtons) {
        runChain(Timing::Waits,
                 {{1.0, {[this, next = i + 1] { locket_.ready(next); }, praise(), burst(Fx::ArrivalBurst)}}});
        return;
    }
    openLocket();
}

// The last button opens the box: the necklace comes out onto the girl and its colours come in.
void GamePlaySceneWakeUp::openLocket() {
    runChain(Timing::Waits, {{3.333, {burst(Fx::ArrivalBurst), praise(), [this] {
                                          locketPart_->resetSystem();
                                          necklace_->setVisible(true);
                                          necklaceColoursReady_ = true;
                                          targetReady("necklace colours");
                                          neckCTimeline_->play("gridIn", false);
                                      }}}});
    runChain(Timing::Waits, {{3.66, {[this] { locketPart_->stopSystem(); }}}});
}

// --- the necklace ----------------------------------------------------------------------------------

// Unlike every other test of the level, the colours take the touch's design point.
void GamePlaySceneWakeUp::tapNecklaceColour(int i, engine::Vec2 w) {
    if (!necklaceColoursReady_ || !hitThroughParent(necklaceColours_[i], w)) return;
    showTick(necklaceTick_);
    fireStepBurst();
    locketPart_->resetSystem();
    runChain(Timing::Waits, {{0.33, {[this] { locketPart_->stopSystem(); }}}});
    necklace_->setPicture(necklacePicture(i));
    playEffect("pick.mp3");
    playPraise(Praise::SuccessAndMu);
}

void GamePlaySceneWakeUp::tapNecklaceConfirm(engine::Vec2 p) {
    if (!hitThroughParent(necklaceTick_, p)) return;
    necklaceTick_->stopAllActions();
    necklaceTick_->setScale(0);
    necklaceColoursReady_ = false;
    targetTapped("necklace confirm");
    fireStepBurst();
    playEffect("pick.mp3");
    neckCTimeline_->play("gridOut", false);
    runChain(Timing::Waits, {{1.0, {[this] { endWithOverlay(); }}}});
}
