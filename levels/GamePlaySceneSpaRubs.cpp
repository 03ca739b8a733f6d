// GamePlaySceneSpa: the five rubbing tasks, the release of a tool and the end of the level.
//
// Each task is a shared RubTask on "dumy" with its own picture, zone, layer and step, one row of
// the table below. The task counts the qualifying moves, stops the trail and sets the layer to its
// end value when the threshold is passed (a layer already at its end value ends its pass on the
// next qualifying move, so a scene file that starts a layer there cannot leave the level stuck);
// this file adds the sounds, the hints, the panel's animations and what each completion lights next.
//
// What follows a tool's flight home runs on the scene, like every other chain of the level, so home
// and next cut it short; the flight itself is the tool's own action, so taking the tool up again
// drops it. Letting the nail polish go lights its button again at once ("ready_9"), while the tool
// is still on its way back.
#include <vector>

#include "engine/actions/Actions.hpp"
#include "engine/base/Trace.hpp"
#include "levels/GamePlaySceneSpa.hpp"

using namespace chain;

namespace {

using Rub = GamePlaySceneSpa::Rub;

// What the pick-up shows: the hint hand or the panel plays the animation, looping.
enum class Shows { Hint, Panel };

struct RubRow {
    Rub rub;
    const char* picture;  // on "dumy"
    const char* sound;    // looping while the tool is held
    Shows shows;
    const char* animation;
    std::vector<RubTask::Phase> phases;  // step per qualifying move, and the threshold passed
};

// clang-format off
const RubRow kRubRows[] = {
    {Rub::Mask,   "scenes/spa/brush.png", "soap.mp3",              Shows::Hint,  "ani_4",  {{+1, 245}}},
    {Rub::Towel,  "scenes/spa/towal.png", "towel.mp3",             Shows::Hint,  "ani_4",  {{-1, 15}}},
    {Rub::Wax,    "scenes/spa/wax.png",   "waxApply.mp3",          Shows::Hint,  "ani_5",  {{+1, 245}}},
    {Rub::Polish, "scenes/spa/nailP.png", "nail-polish-brush.mp3", Shows::Panel, "pReady", {{+1, 245}}},
    {Rub::Hand,   "scenes/spa/hand.png",  "rubbing-sound.mp3",     Shows::Panel, "base",   {{+2, 245}, {-2, 15}}},
};
// clang-format on

const RubRow& rowOf(Rub rub) {
    for (const RubRow& row : kRubRows)
        if (row.rub == rub) return row;
    return kRubRows[0];
}

}  // namespace

// --- setting up ------------------------------------------------------------------------------------

void GamePlaySceneSpa::setUpRubs() {
    struct Place {
        engine::Node* area;
        engine::Node* layer;
    };
    const Place places[kRubs] = {
        {touchLoc_, mask_}, {touchLoc_, drops_}, {frame_, wax_}, {frame0_, polish_}, {touchLoc_, gHair_}};
    for (const RubRow& row : kRubRows) {
        Rub which = row.rub;
        const Place& place = places[static_cast<int>(which)];
        int button = buttonOf(which);
        RubTask::Def def;
        def.toolNode = dumy_;
        def.picture = row.picture;
        def.area = place.area;
        def.layer = place.layer;
        def.phases = row.phases;
        def.home = button >= 0 ? buttons_[button] : nullptr;
        if (which == Rub::Polish)
            def.onRub = [this](int) { panelTimeline_->play("working", true); };
        else if (which != Rub::Hand)
            def.onRub = [this](int) { pointHint("base"); };
        def.onPhaseDone = [this, which](int phase) {
            if (phase + 1 == static_cast<int>(rowOf(which).phases.size())) rubDone(which);
        };
        rubTask(which).setup(*this, std::move(def));
    }
}

// --- pick-up ---------------------------------------------------------------------------------------

void GamePlaySceneSpa::pickUpTool(int button, engine::Vec2 p) {
    Rub which = static_cast<Rub>(rubOfButton(button));
    const RubRow& row = rowOf(which);
    targetTapped("button " + std::to_string(button));
    playEffect("pick.mp3");
    buttons_[button]->setVisible(false);
    if (row.shows == Shows::Hint)
        pointHint(row.animation);
    else
        panelTimeline_->play(row.animation, true);
    rubTask(which).pickUp(p);
    playEffect(row.sound, true);
    if (which == Rub::Towel) breathe(Face, false);
    if (which != Rub::Polish) part0_->stopSystem();
}

// No button is hidden: the hand is taken from the hair itself.
void GamePlaySceneSpa::pickUpHand(engine::Vec2 p) {
    const RubRow& row = rowOf(Rub::Hand);
    targetTapped("hand");
    playEffect("pick.mp3");
    panelTimeline_->play(row.animation, true);
    rubTask(Rub::Hand).pickUp(p);
    playEffect(row.sound, true);
}

// --- completion ------------------------------------------------------------------------------------

// The task has stopped the trail and set the layer to its end value.
void GamePlaySceneSpa::rubDone(Rub which) {
    engine::logf("rub done: %s", which == Rub::Hand ? "hand" : ("button " + std::to_string(buttonOf(which))).c_str());
    if (which == Rub::Towel) breathe(Face, true);
    stopAllEffect();
    spaPraise();
    if (which == Rub::Hand) {
        handDone();
        return;
    }
    progress_.buttonReady[buttonOf(which)] = false;
    fireStepBurst();
    if (which == Rub::Polish)
        polishDone();
    else
        buttonRubDone(which);
}

// The tool flies back onto its button, which shows again pressed, and the next task lights up.
void GamePlaySceneSpa::buttonRubDone(Rub which) {
    int button = buttonOf(which);
    rubTask(which).flyHome([this, which, button] {
        buttons_[button]->setVisible(true);
        if (which == Rub::Towel) tasksTimeline_[Face]->play("glow", false);
        panelTimeline_->play("click_" + std::to_string(button), false);
        part0_->resetSystem();
        switch (which) {
            case Rub::Mask:
                runChain(Timing::Waits, {{0.66, {panelLoops("ready_2"), buttonReady(2)}}});
                break;
            case Rub::Towel:
                runChain(Timing::Waits, {{2, {[this] {
                                              girl1_->setVisible(false);
                                              mainGirl_->setVisible(true);
                                          }}},
                                         {1, {panelLoops("ready_4"), buttonReady(4)}}});
                break;
            default:
                runChain(Timing::Waits, {{0.2, {panelLoops("ready_6"), buttonReady(6)}}});
                break;
        }
    });
}

// The hand does not fly anywhere: it is put away at once.
void GamePlaySceneSpa::handDone() {
    progress_.rubReady = false;
    fireStepBurst();
    rubTask(Rub::Hand).drop();
    runChain(Timing::Waits, {{0.2, {panelLoops("ready_8"), buttonReady(8), [this] { part0_->resetSystem(); }}}});
}

void GamePlaySceneSpa::polishDone() {
    buttons_[9]->setVisible(false);
    rubTask(Rub::Polish).flyHome([this] {
        buttons_[9]->setVisible(true);
        panelTimeline_->play("out", false);
        runChain(Timing::Waits, {
                                    {0.2, {[this] { girl2_->setVisible(true); }}},
                                    {0.2, {[this] {
                                         engine::logf("level end: %d", layout().overlayLevel);
                                         endWithOverlay();
                                     }}},
                                });
    });
}

// --- release ---------------------------------------------------------------------------------------

// Let go before the end: the tool flies back to its button, which stays lit; the layer keeps the
// opacity reached, so the player can pick the tool up again and go on.
void GamePlaySceneSpa::releaseTool() {
    int button = progress_.stepIndex;
    Rub which = static_cast<Rub>(rubOfButton(button));
    stopAllEffect();
    playEffect("whooshOut.mp3");
    pointHint("base");
    breathe(Face, true);
    part0_->resetSystem();
    rubTask(which).release([this, button] { buttons_[button]->setVisible(true); });
    if (button == 9) panelTimeline_->play("ready_9", true);
}

void GamePlaySceneSpa::releaseHand() {
    stopAllEffect();
    playEffect("whooshOut.mp3");
    panelTimeline_->play("rubReady", true);
    rubTask(Rub::Hand).drop();
}
