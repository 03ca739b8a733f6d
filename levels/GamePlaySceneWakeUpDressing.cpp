// GamePlaySceneWakeUp, second half: the wardrobe and the default outfit, the six dress colours and
// their confirm, the jewellery box's three buttons in turn, the necklace and its six colours, the
// confirm and the end-of-level overlay.
#include "engine/actions/Actions.hpp"
#include "levels/GamePlaySceneWakeUp.hpp"

namespace {

constexpr const char* kDefaultOutfit = "wakeUp/dress/dDress/";
constexpr engine::Vec2 kDressPlace{129, 6.5f};
// The jewellery-box buttons pulse a little larger than the tool buttons.
constexpr float kPulseSeconds = 0.5f;
constexpr float kLocketBig = 1.1f;
constexpr float kLocketRest = 1.0f;
constexpr float kTickScale = 0.9f;
constexpr double kTickSeconds = 0.2;

std::string outfitSet(int colour) { return "wakeUp/dress/" + std::to_string(colour + 1) + "/"; }
std::string necklacePicture(int colour) { return "wakeUp/naclace/" + std::to_string(colour + 1) + ".png"; }

}  // namespace

// --- the wardrobe ------------------------------------------------------------------------------------

void GamePlaySceneWakeUp::chooseWardrobe() {
    pickStripTool(Wardrobe);
    sceneTimelineA()->play("openCB", false);
    playEffect("jump_0.mp3");
    runChain({
        {0.66, [this] { playEffect("key-lock-sound.mp3"); }},
        {1.66,
         [this] {
             fire(Fx::ArrivalBurst);
             pointHint("ani_4");
             progress_.cupboardReady = true;
             playEffect("when-cabinet-open.mp3");
         }},
    });
}

void GamePlaySceneWakeUp::tapWardrobe(engine::Vec2 p) {
    if (!progress_.cupboardReady || !hits(cupBoard_, p)) return;
    progress_.cupboardReady = false;
    fireStepBursts();
    pointHint("base");
    playEffect("pick.mp3");
    sceneTimelineA()->play("closeCB", false);
    runChain({
        {0.5, [this] { putOnDefaultOutfit(); }},
        {1.83,
         [this] {
             progress_.dressColoursReady = true;
             clothCTimeline_->play("gridIn", false);
             fire(Fx::StepBurst);
         }},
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
    if (!progress_.dressColoursReady || !hits(dressColours_[i], p)) return;
    showTick(dressTick_);
    fireStepBursts();
    dressPart_->resetSystem();
    wearOutfit(outfitSet(i));
    playEffect("pick.mp3");
    praise();
}

// The tick has no flag: at scale 0 it has no size. Its growing action is stopped too, so a tick
// tapped while it grows stays at 0.
void GamePlaySceneWakeUp::tapDressConfirm(engine::Vec2 p) {
    if (!hits(dressTick_, p)) return;
    dressTick_->stopAllActions();
    dressTick_->setScale(0);
    progress_.dressColoursReady = false;
    fire(Fx::ArrivalBurst);
    playEffect("pick.mp3");
    playEffect("when-wear-dress.mp3");
    playEffect("wear-dress.mp3");
    clothCTimeline_->play("gridOut", false);
    btnsTimeline_->play("inComing", false);
    runChain({{0.5, [this] { readyTool(JewelleryBox); }}});
}

// --- the jewellery box -----------------------------------------------------------------------------

void GamePlaySceneWakeUp::chooseJewelleryBox() {
    pickStripTool(JewelleryBox);
    locketTimeline_->play("inComing", false);
    playEffect("jump_0.mp3");
    runChain({
        {1.33,
         [this] {
             readyLocketButton(0);
             fire(Fx::ArrivalBurst);
             locketSparkles_[0]->resetSystem();
         }},
    });
}

void GamePlaySceneWakeUp::readyLocketButton(int i) {
    progress_.locketReady[i] = true;
    scaleUpDown(locketButtons_[i], kPulseSeconds, kLocketBig, kLocketRest);
}

void GamePlaySceneWakeUp::tapLocketButton(int i, engine::Vec2 p) {
    if (!progress_.locketReady[i] || !hits(locketButtons_[i], p)) return;
    progress_.locketReady[i] = false;
    playEffect("pick.mp3");
    locketButtons_[i]->stopAllActions();
    locketButtons_[i]->setScale(kLocketRest);
    locketSparkles_[i]->stopSystem();
    locketTimeline_->play("click_" + std::to_string(i), false);
    if (i + 1 < kLocketButtons) {
        runChain({
            {1.0,
             [this, next = i + 1] {
                 readyLocketButton(next);
                 playEffect("sounds/success_" + std::to_string(random() % 3) + ".mp3");
                 fire(Fx::ArrivalBurst);
                 locketSparkles_[next]->resetSystem();
             }},
        });
        return;
    }
    openLocket();
}

// The last button opens the box: the necklace comes out onto the girl and its colours come in.
void GamePlaySceneWakeUp::openLocket() {
    runChain({
        {3.333,
         [this] {
             fire(Fx::ArrivalBurst);
             playEffect("sounds/success_" + std::to_string(random() % 3) + ".mp3");
             locketPart_->resetSystem();
             necklace_->setVisible(true);
             progress_.necklaceColoursReady = true;
             neckCTimeline_->play("gridIn", false);
         }},
    });
    runChain({{3.66, [this] { locketPart_->stopSystem(); }}});
}

// --- the necklace ----------------------------------------------------------------------------------

// Unlike every other test of the level, the colours take the touch's world point.
void GamePlaySceneWakeUp::tapNecklaceColour(int i, engine::Vec2 w) {
    if (!progress_.necklaceColoursReady || !hits(necklaceColours_[i], w)) return;
    showTick(necklaceTick_);
    fireStepBursts();
    locketPart_->resetSystem();
    runChain({{0.33, [this] { locketPart_->stopSystem(); }}});
    necklace_->setPicture(necklacePicture(i));
    playEffect("pick.mp3");
    praise();
}

void GamePlaySceneWakeUp::tapNecklaceConfirm(engine::Vec2 p) {
    if (!hits(necklaceTick_, p)) return;
    necklaceTick_->stopAllActions();
    necklaceTick_->setScale(0);
    progress_.necklaceColoursReady = false;
    fire(Fx::ChangeBurst);
    fire(Fx::StepBurst);
    playEffect("pick.mp3");
    neckCTimeline_->play("gridOut", false);
    runChain({{1.0, [this] { endWithOverlay(); }}});
}
