// GamePlaySceneInauguration: the tool bar's five tasks in their fixed order (the ring, the music, the
// chairs with their colours and confirm, the burger in five steps, the juice), then the level end.
// Each tap clears its flag and runs its chain; the chain's last row makes the next target ready.
#include <string>

#include "engine/actions/Actions.hpp"
#include "engine/render/Texture.hpp"
#include "levels/GamePlaySceneInauguration.hpp"

using namespace chain;

namespace {

constexpr Pulse kStepPulse{0.2f, 1.0f, 1.3f};
constexpr Pulse kJuicePulse{0.2f, 1.0f, 1.2f};
constexpr float kTickShown = 0.9f;
constexpr double kTickSeconds = 0.2;

std::string indexed(const char* prefix, int i) { return prefix + std::to_string(i); }

}  // namespace

// --- the tool bar ----------------------------------------------------------------------------------

void GamePlaySceneInauguration::toolReady(int k) { tools_.ready(k); }

ChainStep GamePlaySceneInauguration::becomesReady(bool Progress::*flag, const char* target) {
    return call([this, flag, target] {
        progress_.*flag = true;
        targetReady(target);
    });
}

// Each button's steps after the common start (the button's flag off, "pick.mp3", its pulse ended at
// 0.9, its sparkle stopped); the tool bar leaves for every task but the music.
void GamePlaySceneInauguration::tapTool(int k) {
    tools_.pick(k);
    if (k != kMusicTool) tools_.goOut();
    engine::Timeline* tube = tubeTimeline_.get();
    engine::Timeline* burger = burgerTimeline_.get();
    switch (k) {
        case 0:  // the inflatable ring
            runChain(
                Timing::Waits,
                {{0, {effect("jump_0.mp3"), play(tube, "click_0")}},
                 {1.0, {play(tube, "ready_1"), becomesReady(&Progress::ringReady, "ring"), burst(Fx::ChangeBurst)}}});
            break;
        case kMusicTool:
            runChain(Timing::Waits, {{0, {effect("jump_0.mp3"), play(gramophoneTimeline_.get(), "inComing")}},
                                     {0.5, {hint("ani_3"), becomesReady(&Progress::musicReady, "music")}}});
            break;
        case 2:  // the chairs
            chair_->setVisible(true);
            runChain(Timing::Waits,
                     {{0, {effect("jump_0.mp3"), burst(Fx::ChangeBurst)}},
                      {0.5, {play(tools_.timeline(), "gridIn"), becomesReady(&Progress::colourGridOpen, "colours")}}});
            break;
        case 3:  // the burger
            runChain(Timing::Waits,
                     {{0, {effect("jump_0.mp3"), play(burger, "inComing")}}, {1.2, {[this] { burgerStepReady(0); }}}});
            break;
        default:  // 4, the juice: the three buttons light up one after the other
            runChain(Timing::FromStart, {{0, {effect("jump_0.mp3"), play(burger, "jInComing")}},
                                         {1.2, {[this] { pulseJuice(0); }}},
                                         {1.4, {[this] { pulseJuice(1); }}},
                                         {1.6, {[this] { pulseJuice(2); }}},
                                         {1.8, {becomesReady(&Progress::juiceChoiceOpen, "juice")}}});
            break;
    }
}

// --- the ring and the music ------------------------------------------------------------------------

void GamePlaySceneInauguration::tapRing() {
    progress_.ringReady = false;
    targetTapped("ring");
    tubeTimeline_->play("click_1", false);
    playEffect("pick.mp3");
    runChain(Timing::Waits,
             {{1.0, {effectLoop("gas-pump.mp3")}},
              {2.5, {stopEffects(), burst(Fx::ChangeBurst), burst(Fx::ArrivalBurst), [this] { tools_.comeIn(); }}},
              {1.0, {playLoop(waterTimeline_.get(), "water_1"), chain::praise(Praise::SuccessAndMu)}},
              {1.0, {[this] { toolReady(1); }}}});
}

void GamePlaySceneInauguration::tapMusic() {
    progress_.musicReady = false;
    targetTapped("music");
    playbackGroundMusic("music-bg.mp3");
    gramophoneTimeline_->play("working", true);
    hintTimeline()->play("base", false);
    playEffect("pick.mp3");
    fire(Fx::ChangeBurst);
    playPraise(Praise::SuccessAndMu);
    runChain(Timing::Waits, {{0.5, {[this] { toolReady(2); }}}});
}

// --- the chairs ------------------------------------------------------------------------------------

// Any number of times while the grid is open; each choice shows the confirm button.
void GamePlaySceneInauguration::chooseColour(int c) {
    engine::logf("chair colour: %d", c);
    tickBtn_->runAction(engine::easeCubicInOut(engine::scaleTo(kTickSeconds, kTickShown)));
    fireStepBurst();
    chair_->setPicture(indexed("scenes/inauguration/color/", c) + ".png");
    playEffect("pick.mp3");
    playPraise(Praise::SuccessAndMu);
    if (!progress_.colourChosen) targetReady("confirm");
    progress_.colourChosen = true;
}

// The grid closes with the confirm: a swatch tapped while it leaves can no longer bring the confirm
// back, so the burger button is made ready once.
void GamePlaySceneInauguration::confirmColour() {
    progress_.colourGridOpen = false;
    targetTapped("confirm");
    tickBtn_->stopAllActions();  // a scale-up still under way would show it again
    tickBtn_->setScale(0.0f);
    fire(Fx::ArrivalBurst);
    playEffect("pick.mp3");
    tools_.timeline()->play("gridOut", false);
    playEffect("treatment_board.mp3");
    runChain(Timing::Waits, {{0.5, {[this] { tools_.comeIn(); }}},
                             {1.0, {[this] { toolReady(3); }, effect("when-click-on-burger.mp3")}}});
}

// --- the burger ------------------------------------------------------------------------------------

void GamePlaySceneInauguration::burgerStepReady(int j) {
    progress_.burgerStep[j] = true;
    lightUp(steps_[j], stepSparkles_[j], kStepPulse);
    targetReady(indexed("burger ", j));
}

void GamePlaySceneInauguration::tapBurgerStep(int j) {
    progress_.burgerStep[j] = false;
    targetTapped(indexed("burger ", j));
    pointHint("base");
    burgerTimeline_->play(indexed("click_", j), false);
    reSetNode(steps_[j]);
    stepSparkles_[j]->stopSystem();
    playEffect("pick.mp3");
    if (j + 1 < kBurgerSteps) {
        runChain(Timing::Waits, {{0.6, {[this, j] { burgerStepReady(j + 1); }, chain::praise(Praise::SuccessAndMu)}}});
        return;
    }
    runChain(Timing::Waits,
             {{1.0, {play(burgerTimeline_.get(), "outGoing"), chain::praise(Praise::SuccessAndMu), chain::stepBurst()}},
              {1.5, {[this] { tools_.comeIn(); }}},
              {1.0, {[this] { toolReady(4); }}}});
}

std::string GamePlaySceneInauguration::chairPicture() const {
    const engine::Texture* picture = chair_ ? chair_->texture() : nullptr;
    return picture ? picture->name() : "";
}

// --- the juice and the end -------------------------------------------------------------------------

void GamePlaySceneInauguration::pulseJuice(int n) { lightUp(juices_[n], juiceSparkles_[n], kJuicePulse); }

// One juice only; every choice pours with the same animation, the pictures say which juice it is.
void GamePlaySceneInauguration::chooseJuice(int n) {
    progress_.juiceChoiceOpen = false;
    targetTapped(indexed("juice ", n));
    pointHint("base");
    burgerTimeline_->play("jClick_0", false);
    for (int m = 0; m < kJuices; ++m) {
        reSetNode(juices_[m]);
        if (juiceSparkles_[m]) juiceSparkles_[m]->stopSystem();
    }
    playEffect("pick.mp3");
    juiceFall_->setPicture(indexed("scenes/inauguration/l_", n) + ".png");
    juiceInGlass_->setPicture(indexed("scenes/inauguration/j_", n) + ".png");
    playPraise(Praise::SuccessAndMu);
    playEffect("pouring-sounds (1).mp3", true);
    runChain(Timing::Waits, {{3.5, {chain::stepBurst(), stopEffects()}}, {1.0, {}}, {0.4, {[this] { levelEnd(); }}}});
}

void GamePlaySceneInauguration::levelEnd() {
    engine::logf("level end: %d", layout().overlayLevel);
    endWithOverlay();
}
