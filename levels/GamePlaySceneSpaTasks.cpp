// GamePlaySceneSpa: the tap tasks. Each task clears its own flag, does what happens on the tap (row
// 0) and then waits ("wait x then ...", Timing::Waits: each row counts from the one before), so the
// rows read like the task table. The chains run on the scene, so home and next cut them short;
// only the shower's runs on the mask it fades, as the fade itself does.
//
// The chain: button 0 tweezers, 1 mask (rub), 2 shower, 3 towel (rub), 4 pimple, 5 wax (rub),
// 6 clock, strip 0, strip 1, 7 gel, the hand (rub), 8 cucumber, 9 nail polish (rub), the overlay.

#include "engine/actions/Actions.hpp"
#include "engine/base/Misuse.hpp"
#include "levels/GamePlaySceneSpa.hpp"

using namespace chain;

namespace {

constexpr const char* kPick = "pick.mp3";

}  // namespace

// --- the verbs of the rows -------------------------------------------------------------------------

ChainStep GamePlaySceneSpa::panelLoops(const std::string& animation) {
    return playLoop(panelTimeline_.get(), animation);
}

ChainStep GamePlaySceneSpa::buttonReady(int i) {
    return [this, i] { makeButtonReady(i); };
}

ChainStep GamePlaySceneSpa::breathing(Closeup who, bool on) {
    return [this, who, on] { breathe(who, on); };
}

ChainStep GamePlaySceneSpa::praiseAll() {
    return [this] { spaPraise(); };
}

void GamePlaySceneSpa::makeButtonReady(int i) {
    progress_.buttonReady[i] = true;
    targetReady("button " + std::to_string(i));
}

void GamePlaySceneSpa::makeStripReady(int j) {
    progress_.stripReady[j] = true;
    targetReady("strip " + std::to_string(j));
}

void GamePlaySceneSpa::makeRubReady() {
    progress_.rubReady = true;
    targetReady("hand");
}

void GamePlaySceneSpa::spaPraise() {
    playPraise(Praise::SuccessAndMu);
    playEffect("treatment_board.mp3");
}

void GamePlaySceneSpa::breathe(Closeup who, bool on) {
    if (on)
        breathTimeline_[who]->resume();
    else
        breathTimeline_[who]->pause();
}

// --- the tap tasks ---------------------------------------------------------------------------------

void GamePlaySceneSpa::startTapTask(int i) {
    targetTapped("button " + std::to_string(i));
    switch (i) {
        case 0:
            tweezers();
            break;
        case 2:
            shower();
            break;
        case 4:
            pimple();
            break;
        case 6:
            clock();
            break;
        case 7:
            gel();
            break;
        case 8:
            cucumber();
            break;
        default:
            engine::misuse("spa button " + std::to_string(i) + " is no station: buttons 1, 3, 5 and 9 pick up a tool");
    }
}

void GamePlaySceneSpa::tweezers() {
    progress_.buttonReady[0] = false;
    engine::Timeline* face = tasksTimeline_[Face].get();
    runChain(
        Timing::Waits,
        {
            {0, {play(panelTimeline_.get(), "click_0"), play(face, "twizer"), breathing(Face, false), effect(kPick)}},
            {3, {effect("tweezer.mp3")}},
            {5, {panelLoops("ready_1"), buttonReady(1), breathing(Face, true)}},
        });
}

// The mask washes off in 4 s; the towel's drops show as the shower ends.
void GamePlaySceneSpa::shower() {
    playEffect(kPick);
    progress_.buttonReady[2] = false;
    panelTimeline_->play("click_2", false);
    tasksTimeline_[Face]->play("shower", false);
    breathe(Face, false);
    playEffect("shower.mp3", true);
    mask_->runAction(engine::fadeOut(4.0));
    runChainOn(
        mask_, Timing::Waits,
        {
            {4, {stopEffects()}},
            {1, {panelLoops("ready_3"), buttonReady(3), [this] { drops_->setVisible(true); }, breathing(Face, true)}},
        });
}

void GamePlaySceneSpa::pimple() {
    progress_.buttonReady[4] = false;
    runChain(Timing::Waits, {
                                {0,
                                 {play(panelTimeline_.get(), "click_4"), play(tasksTimeline_[Pimple].get(), "pimple"),
                                  breathing(Pimple, false)}},
                                {0.33, {effect("while-click-on-menu.mp3")}},
                                {5, {stopEffects(), panelLoops("ready_5"), buttonReady(5), breathing(Pimple, true)}},
                            });
}

// The wax dries while the clock turns; then the first strip waits for its pull.
void GamePlaySceneSpa::clock() {
    playEffect(kPick);
    progress_.buttonReady[6] = false;
    panelTimeline_->play("click_6", false);
    runChain(Timing::Waits, {
                                {0.33, {[this] { inWax_->runAction(engine::fadeOut(1.0)); }}},
                                {1.667, {}},
                                {1.667,
                                 {play(clockTimeline_.get(), "clockWork"), effect("design.mp3"),
                                  [this] { wax_->runAction(engine::fadeOut(4.0)); }}},
                                {4, {play(panelTimeline_.get(), "clockOut")}},
                                {1, {panelLoops("sReady_0"), [this] { makeStripReady(0); }, praiseAll()}},
                            });
}

void GamePlaySceneSpa::stripPull(int j) {
    progress_.stripReady[j] = false;
    targetTapped("strip " + std::to_string(j));
    panelTimeline_->play("sClick_" + std::to_string(j), false);
    if (j == 0) {
        runChain(Timing::Waits, {{1, {effect("strip.mp3"), panelLoops("sReady_1"), [this] { makeStripReady(1); }}}});
        return;
    }
    runChain(Timing::Waits, {
                                {1, {effect("strip.mp3")}},
                                {2,
                                 {praiseAll(),
                                  [this] {
                                      girl1_->setVisible(true);
                                      girl2_->setVisible(false);
                                  }}},
                                {0.8334, {play(panelTimeline_.get(), "ready_7"), buttonReady(7)}},
                            });
}

void GamePlaySceneSpa::gel() {
    playEffect(kPick);
    progress_.buttonReady[7] = false;
    panelTimeline_->play("click_7", false);
    tasksTimeline_[Hair]->play("gel", false);
    breathe(Hair, false);
    part0_->stopSystem();
    runChain(Timing::Waits,
             {
                 {1, {effect("drop2.mp3")}},
                 {1.33, {effect("drop2.mp3")}},
                 {1, {effect("drop2.mp3")}},
                 {0.83, {panelLoops("rubReady"), [this] { makeRubReady(); }, breathing(Hair, true), praiseAll()}},
             });
}

void GamePlaySceneSpa::cucumber() {
    playEffect(kPick);
    progress_.buttonReady[8] = false;
    panelTimeline_->play("click_8", false);
    tasksTimeline_[Hair]->play("cucumber", false);
    breathe(Hair, false);
    runChain(
        Timing::Waits,
        {
            {0.33, {effect("cocumber.mp3")}},
            {1, {effect("cocumber.mp3")}},
            {3.33, {panelLoops("ready_9"), buttonReady(9), breathing(Hair, true), praiseAll(), effect("jump_0.mp3")}},
        });
}
