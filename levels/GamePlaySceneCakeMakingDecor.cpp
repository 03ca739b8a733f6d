// GamePlaySceneCakeMaking: decorating (three sets of six designs, any number of choices, the tick),
// fruit (five taps in order) and the end with the overlay. Rows read "wait x then …"
// (Timing::Waits) and run on the scene, so home and next cut them short.
#include "engine/actions/Actions.hpp"
#include "levels/GamePlaySceneCakeMaking.hpp"

using namespace chain;

namespace {

constexpr const char* kJump = "jump_0.mp3";
constexpr const char* kPick = "pick.mp3";
constexpr Pulse kSetPulse{0.3f, 1.0f, 1.1f};
constexpr Pulse kFirstFruitPulse{0.2f, 1.0f, 1.2f};
constexpr Pulse kFruitPulse{0.2f, 1.0f, 1.1f};
constexpr float kTickChosen = 0.9f;
constexpr double kTickSeconds = 0.2;

}  // namespace

std::string GamePlaySceneCakeMaking::smallDesign(int set, int design) {
    return "cakeDesign/item_" + std::to_string(set) + "/small/" + std::to_string(design) + ".png";
}

std::string GamePlaySceneCakeMaking::fullDesign(int set, int design) {
    return "cakeDesign/item_" + std::to_string(set) + "/" + std::to_string(design) + ".png";
}

// A design grows from 0.4 to full size as it flies; the gate is closed for the flight only, and the
// celebration waits at the frame without firing.
ItemFlightStyle GamePlaySceneCakeMaking::designFlight() {
    return {.startScale = 0.4f, .endScale = 1.0f, .gate = FlightGate::ClosedTillLanding, .firesArrivalBurst = false};
}

// --- decorating --------------------------------------------------------------------------------------

void GamePlaySceneCakeMaking::openDecoration() {
    designTimeline_->play("inComing", false);
    runChain(Timing::Waits, {{1.2, {[this] {
                                  decorationOpen_ = true;
                                  for (int s = 0; s < kSets; ++s) lightUp(setButtons_[s], setSparkles_[s], kSetPulse);
                                  targetReady("decoration");
                              }}}});
}

// The grid takes the set's six designs and shows; the set buttons keep pulsing.
void GamePlaySceneCakeMaking::chooseSet(int s) {
    selectedSet_ = s;
    targetTapped("set " + std::to_string(s));
    playEffect(kPick);
    playEffect(kJump);
    for (int d = 0; d < kDesigns; ++d) gridDesigns_[d]->setPicture(smallDesign(s, d));
    grid_->setVisible(true);
}

// The design goes on the selected set's tier at once, and a copy flies to that set's preview frame.
void GamePlaySceneCakeMaking::chooseDesign(int d) {
    int s = selectedSet_;
    targetTapped("design " + std::to_string(d));
    tickBtn_->runAction(engine::easeCubicInOut(engine::scaleTo(kTickSeconds, kTickChosen)));
    std::string picture = fullDesign(s, d);
    layers_[s]->setPicture(picture);
    updateTexture(s, picture, gridDesigns_[d], frames_[s], d, designFlight());
}

void GamePlaySceneCakeMaking::itemArrived(int set, const std::string&, engine::Sprite*, int design) {
    engine::logf("design %d of set %d on its frame", design, set);
    targetReady("decoration");
}

// Once only: the decoration closes, its sets stop pulsing and sparkling, and the fruit tool follows.
void GamePlaySceneCakeMaking::confirm() {
    if (!decorationOpen_) return;
    decorationOpen_ = false;
    targetTapped("tick");
    playEffect("cake-decoration-buttons.mp3");
    tickBtn_->setScale(0);
    fire(Fx::ArrivalBurst);
    playEffect(kPick);
    for (int s = 0; s < kSets; ++s) {
        setButtons_[s]->stopAllActions();
        setSparkles_[s]->stopSystem();  // left sparkling for good otherwise, after the sets have gone
    }
    designTimeline_->play("outGoing", false);
    playEffect(kJump);
    playRandom("sounds/mu_", 8);
    playEffect("treatment_board.mp3");
    runChain(Timing::Waits, {{1.66, {[this] { tools_.comeIn(); }, effect(kJump), effect("put-items-on-table.mp3")}},
                             {1.0, {toolReady(4)}}});
}

// --- fruit ---------------------------------------------------------------------------------------------

void GamePlaySceneCakeMaking::openFruit() {
    fruitTimeline_->play("inComing", false);
    runChain(Timing::Waits, {{1.2, {[this] { fruitReady(0, kFirstFruitPulse); }}}});
}

void GamePlaySceneCakeMaking::fruitReady(int n, Pulse pulse) {
    fruitReady_[n] = true;
    lightUp(fruitButtons_[n], fruitSparkles_[n], pulse);
    targetReady("fruit " + std::to_string(n));
}

void GamePlaySceneCakeMaking::tapFruit(int n) {
    fruitReady_[n] = false;
    targetTapped("fruit " + std::to_string(n));
    pointHint("base");
    fruitTimeline_->play("click_" + std::to_string(n), false);
    reSetNode(fruitButtons_[n]);
    fruitSparkles_[n]->stopSystem();
    playEffect(kPick);
    playEffect(kJump);
    playVoice();
    playPraise();
    if (n < kFruit - 1) {
        runChain(Timing::Waits, {{0.6, {[this, n] { fruitReady(n + 1, kFruitPulse); }}}});
        return;
    }
    runChain(
        Timing::Waits,
        {{1.0, {play(fruitTimeline_.get(), "outGoing"), effect(kJump), effect("put-items-on-table.mp3"), stepBurst()}},
         {1.5, {}},
         {1.0, {[this] { levelEnd(); }}}});
}

void GamePlaySceneCakeMaking::levelEnd() {
    engine::logf("level end: %d", layout().overlayLevel);
    endWithOverlay();
}
