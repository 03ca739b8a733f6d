// GamePlaySceneWakeUp: the build, the opening, the touch dispatch and the morning routine (alarm
// clock, toothpaste, brushing, comb and powder). Dressing, necklace and the end are in
// GamePlaySceneWakeUpDressing.cpp.
#include "levels/GamePlaySceneWakeUp.hpp"

#include "shell/LevelRegistry.hpp"

using namespace chain;

namespace {

// The call is made for its effect during static initialization. The bool only gives it somewhere
// to run and is never read, hence maybe_unused.
[[maybe_unused]] const bool registered = registerLevel<GamePlaySceneWakeUp>();

constexpr const char* kGirlBody = "mainGirl/center/body/";
constexpr const char* kCombPicture = "scenes/wakeUp/comb.png";
constexpr const char* kPowderPicture = "scenes/wakeUp/powder.png";

}  // namespace

// --- build -----------------------------------------------------------------------------------------

bool GamePlaySceneWakeUp::buildLevel() {
    dressPart_ = needStopped("dressPart");
    locketPart_ = needStopped("locketPart");
    findGirl();
    findRoom();
    findChoosers();
    // Must come last: the rub definitions copy the node pointers and ask tools_ for its buttons,
    // so the girl, the room and the tool strip have to be found first.
    setUpRubs();
    return true;
}

void GamePlaySceneWakeUp::findGirl() {
    mainGirl_ = need<engine::Node>("mainGirl");
    // Two timelines of the same file drive the same girl. B loops "breathing", while A plays the
    // single animations such as "brushTeeth" and "glow" without replacing that loop.
    girlTimelineA_ = runTimeline(mainGirl_, "girlSleeping_1.csb");
    girlTimelineB_ = runTimeline(mainGirl_, "girlSleeping_1.csb");
    girlTimelineB_->play("breathing", true);
    const std::string body = kGirlBody;
    roughHair_ = need<engine::Sprite>(body + "headB/hairB/roughHair");
    dress_ = need<engine::Sprite>(body + "dressB/dress");
    pantRight_ = need<engine::Sprite>(body + "legBR/pantPart");
    pantLeft_ = need<engine::Sprite>(body + "legBL/pantPart");
    dressDetail_ = need<engine::Sprite>(body + "dressB/dPart");
    necklace_ = need<engine::Sprite>(body + "dressB/naclaceR");
}

void GamePlaySceneWakeUp::findRoom() {
    heldTool_ = need<engine::Sprite>("dumy");
    dumy1_ = need<engine::Node>("dumy1");
    rubArea_ = need<engine::Node>("touchLoc");
    tools_.build(*this, {.count = kTools}, runTimeline(need<engine::Node>("btns"), "wakeUpBtn.csb"));
    clock_ = need<engine::Node>("clock");
    clockWU_ = need<engine::Node>("clockWU");
    // Stays hidden until tapClock swaps it in for clock_.
    clockWU_->setVisible(false);
    clockWUTimeline_ = runTimeline(clockWU_, "clockWU.csb");
    teethWash_ = need<engine::Node>("teethWash");
    teethWashTimeline_ = runTimeline(teethWash_, "teethWash.csb");
    cupBoard_ = need<engine::Node>("cupBoard");
}

void GamePlaySceneWakeUp::findChoosers() {
    clothCTimeline_ = runTimeline(need<engine::Node>("clothC"), "clothC.csb");
    dressTick_ = need<engine::Node>("clothC/tickBtn");
    // At scale 0 the tick takes up no space on screen, so it stays out of sight until something
    // scales it up.
    dressTick_->setScale(0);
    neckCTimeline_ = runTimeline(need<engine::Node>("neckC"), "neckC.csb");
    necklaceTick_ = need<engine::Node>("neckC/tickBtn");
    necklaceTick_->setScale(0);
    // Both grids number their colours alike: i = 0 looks up "clothC/grid/color_0" and
    // "neckC/grid/color_0", so each scene grid needs kColours entries counted from 0.
    for (int i = 0; i < kColours; ++i) {
        std::string colour = "/grid/color_" + std::to_string(i);
        dressColours_[i] = need<engine::Node>("clothC" + colour);
        necklaceColours_[i] = need<engine::Node>("neckC" + colour);
    }
    locketTimeline_ = runTimeline(need<engine::Node>("locket"), "locket.csb");
    locket_.build(*this,
                  {.buttons = "locket/frame/btn_",
                   .count = kLocketButtons,
                   .pulse = {0.5f, 1.1f, 1.0f},
                   .restScale = 1.0f,
                   .target = "locket"},
                  locketTimeline_.get());
}

// Both rubs lower their overlay by one per move inside "touchLoc" and are done below 10; the hint
// rests on "base" at every counted move.
void GamePlaySceneWakeUp::setUpRubs() {
    // Builds the definition the two rubs share; they differ in picture, overlay, home button and
    // finishing method. There is a single phase, so the phase index passed to onPhaseDone is
    // ignored. An overlay starting at the full 255 takes 246 counted moves to reach 9, the first
    // value below 10.
    auto def = [this](const char* picture, engine::Node* layer, Tool tool, void (GamePlaySceneWakeUp::*finish)()) {
        return RubTask::Def{.toolNode = heldTool_,
                            .picture = picture,
                            .area = rubArea_,
                            .layer = layer,
                            .phases = {{-1, kRubDoneBelow}},
                            .home = tools_.button(tool),
                            .onRub = [this](int) { pointHint("base"); },
                            .onPhaseDone = [this, finish](int) { (this->*finish)(); }};
    };
    comb_.setup(*this, def(kCombPicture, roughHair_, Comb, &GamePlaySceneWakeUp::finishCombing));
    powder_.setup(*this, def(kPowderPicture, dumy1_, Powder, &GamePlaySceneWakeUp::finishPowder));
}

// Collects the flags and the state kept by tools_, locket_ and the two rubs into a copy, so a
// caller has to ask again to see later changes.
WakeUpProgress GamePlaySceneWakeUp::progress() const {
    WakeUpProgress p;
    p.clockReady = clockReady_;
    p.stripIn = stripIn_;
    for (int i = 0; i < kTools; ++i) p.toolReady[i] = tools_.isReady(i);
    p.pasteReady = pasteReady_;
    p.brushReady = brushReady_;
    p.combHeld = comb_.held();
    p.powderHeld = powder_.held();
    p.cupboardReady = cupboardReady_;
    p.dressColoursReady = dressColoursReady_;
    for (int i = 0; i < kLocketButtons; ++i) p.locketReady[i] = locket_.isReady(i);
    p.necklaceColoursReady = necklaceColoursReady_;
    return p;
}

// --- opening and touches -----------------------------------------------------------------------

void GamePlaySceneWakeUp::startLevel() {
    // Each row waits from the one before, so the alarm rings and the clock accepts its tap 7.66 s
    // after the start (1.0 + 6.66). Earlier taps fail the clockReady_ check in tapClock.
    runChain(Timing::Waits, {
                                {1.0, {play(sceneTimelineA(), "cWork")}},
                                {6.66,
                                 {playLoop(sceneTimelineA(), "wakeReady"), effectLoop("alarm-clock.mp3"),
                                  [this] {
                                      clockReady_ = true;
                                      targetReady("clock");
                                  }}},
                            });
}

bool GamePlaySceneWakeUp::levelTouchBegan(const TouchPoint& at) {
    engine::Vec2 p = at.layer;
    // Nothing on the strip or in the choosers is tested before tapClock's chain has brought the
    // strip in.
    if (stripIn_) {
        // One loop serves four groups of different sizes, each guarded by its own count. kMaxSteps
        // must be no smaller than the largest of them, or the last entries of that group could not
        // be tapped.
        for (int i = 0; i < kMaxSteps; ++i) {
            if (i < kTools) tapToolButton(i, at);
            if (i < kColours) tapDressColour(i, p);
            if (i < kLocketButtons) tapLocketButton(i, at);
            // The necklace colours are tested with the world point, unlike the dress colours,
            // which take the layer point.
            if (i < kColours) tapNecklaceColour(i, at.world);
        }
    }
    tapWardrobe(p);
    tapDressConfirm(p);
    tapNecklaceConfirm(p);
    tapClock(p);
    // The toothpaste and brushing taps share the node teethWash_, and one touch is offered to
    // both. It cannot count twice, because brushReady_ is set only by a chain that runs 3.3334 s
    // after the toothpaste tap.
    tapToothpaste(p);
    tapBrushing(p);
    return true;
}

void GamePlaySceneWakeUp::tapToolButton(int i, const TouchPoint& at) {
    if (!tools_.hit(i, at)) return;
    switch (static_cast<Tool>(i)) {
        case Toothbrush:
            chooseToothbrush();
            break;
        case Comb:
            // A held tool is not picked up a second time by another touch on its button.
            if (!comb_.held()) pickRubTool(Comb, at.layer);
            break;
        case Powder:
            if (!powder_.held()) pickRubTool(Powder, at.layer);
            break;
        case Wardrobe:
            chooseWardrobe();
            break;
        case JewelleryBox:
            chooseJewelleryBox();
            break;
    }
}

// --- the morning routine -----------------------------------------------------------------------

void GamePlaySceneWakeUp::tapClock(engine::Vec2 p) {
    if (!clockReady_ || !hitThroughParent(clock_, p)) return;
    clock_->setVisible(false);
    clockWU_->setVisible(true);
    clockWUTimeline_->play("cWork", true);
    // Cleared at once, so a second tap cannot start the chain below again.
    clockReady_ = false;
    targetTapped("clock");
    // The looping alarm is stopped before the new sounds start, so that the stop does not cut them
    // off. The strip comes in after 1.0 s, and the toothbrush can be chosen at 1.5 s.
    runChain(Timing::Waits, {
                                {0,
                                 {stopEffects(), effect("whooshOut.mp3"), play(sceneTimelineA(), "cBase"),
                                  effect("pick.mp3"), stepBurst()}},
                                {1.0,
                                 {[this] {
                                      stripIn_ = true;
                                      tools_.comeIn();
                                  },
                                  effect("jump_0.mp3")}},
                                {0.5, {[this] { tools_.ready(Toothbrush); }}},
                            });
}

void GamePlaySceneWakeUp::chooseToothbrush() {
    tools_.pick(Toothbrush);
    tools_.goOut();
    playEffect("jump_0.mp3");
    teethWashTimeline_->play("inComing", false);
    runChain(Timing::Waits, {
                                {0.33, {effect("move_sound.mp3")}},
                                {0.33, {effect("move_sound.mp3")}},
                                {0.33, {effect("move_sound.mp3"), effect("brushing-teeths.mp3")}},
                            });
    // A separate chain beside the sounds: the toothpaste can be tapped after 0.3 s, while the
    // three move sounds run on until 0.99 s.
    runChain(Timing::Waits, {{0.3, {hint("ani_1"), [this] {
                                        pasteReady_ = true;
                                        targetReady("toothpaste");
                                    }}}});
}

void GamePlaySceneWakeUp::tapToothpaste(engine::Vec2 p) {
    if (!pasteReady_ || !hitThroughParent(teethWash_, p)) return;
    pointHint("base");
    pasteReady_ = false;
    targetTapped("toothpaste");
    playEffect("pick.mp3");
    teethWashTimeline_->play("applying", false);
    // The wait leaves time for "applying" before the same node is offered again, this time for
    // brushing.
    runChain(Timing::Waits, {{3.3334, {stepBurst(), hint("ani_0"), [this] {
                                           brushReady_ = true;
                                           targetReady("brushing");
                                       }}}});
}

void GamePlaySceneWakeUp::tapBrushing(engine::Vec2 p) {
    if (!brushReady_ || !hitThroughParent(teethWash_, p)) return;
    pointHint("base");
    brushReady_ = false;
    targetTapped("brushing");
    playEffect("pick.mp3");
    teethWashTimeline_->play("outGoing", false);
    girlTimelineA_->play("brushTeeth", false);
    playEffect("teeth-brushC.mp3", true);
    // After 5 s the looping brushing sound stops and the strip returns; the comb is offered one
    // second later, at 6 s.
    runChain(Timing::Waits,
             {
                 {5.0, {burst(Fx::ArrivalBurst), [this] { tools_.comeIn(); }, stopEffects(), effect("jump_0.mp3")}},
                 {1.0, {[this] { tools_.ready(Comb); }}},
             });
}

// The tool stays on offer while it is held (released halfway, it can be picked again).
void GamePlaySceneWakeUp::pickRubTool(Tool tool, engine::Vec2 p) {
    // Only Comb and Powder may be passed in: whatever is not Comb is handled as the powder.
    bool comb = tool == Comb;
    playEffect("pick.mp3");
    tools_.button(tool)->setVisible(false);
    playEffect(comb ? "comb.mp3" : "rubbing-sound.mp3", true);
    pointHint(comb ? "ani_2" : "ani_3");
    (comb ? comb_ : powder_).pickUp(p);
}

// Tells the move and end handlers which rub the finger is driving, or null when neither tool is
// held.
RubTask* GamePlaySceneWakeUp::heldRub() {
    if (comb_.held()) return &comb_;
    if (powder_.held()) return &powder_;
    return nullptr;
}

void GamePlaySceneWakeUp::levelTouchMoved(const TouchPoint& at) {
    if (RubTask* rub = heldRub()) rub->move(at.layer);
}

// Released halfway: the tool goes back to its button, the opacity reached stays and the tool can be
// picked again.
void GamePlaySceneWakeUp::levelTouchEnded(const TouchPoint&) {
    RubTask* rub = heldRub();
    // Lifting the finger after an ordinary tap must change nothing. Without this return, the end
    // of the tap on the toothbrushing would stop the looping sound it had just started.
    if (!rub) return;
    stopAllEffect();
    playEffect("whooshOut.mp3");
    pointHint("base");
    engine::Node* button = tools_.button(rub == &comb_ ? Comb : Powder);
    // The button shows again only through the callback. Its ready state was not cleared, so making
    // it visible is enough to offer the tool again.
    rub->release([button] { button->setVisible(true); });
}

void GamePlaySceneWakeUp::finishCombing() {
    endRubTask(Comb);
    // The powder is offered from the flight's callback, not at the moment the combing is done.
    comb_.flyHome([this] { tools_.ready(Powder); });
}

void GamePlaySceneWakeUp::finishPowder() {
    girlTimelineB_->pause();
    girlTimelineA_->play("glow", false);
    // Breathing is held for 1.33 s while "glow" plays on the other timeline. This chain is
    // independent of the powder's flight home, which offers the wardrobe.
    runChain(Timing::Waits, {{1.33, {[this] { girlTimelineB_->resume(); }}}});
    endRubTask(Powder);
    powder_.flyHome([this] { tools_.ready(Wardrobe); });
}

// What the end of both rubs shares, up to the tool's way back to its button (the rub has stopped
// the trail and cleared the overlay).
void GamePlaySceneWakeUp::endRubTask(Tool tool) {
    // Comes before the praise, so that it ends the rub's looping sound and not the sounds started
    // below.
    stopAllEffect();
    playPraise(Praise::SuccessAndMu);
    playEffect("treatment_board.mp3");
    // From here the tool is no longer on offer, unlike after a release halfway, which keeps it
    // ready.
    tools_.clear(tool);
    fireStepBurst();
    engine::Node* button = tools_.button(tool);
    button->setVisible(true);
    reSetNode(button);
    // Set after reSetNode, so the button ends at 0.9 whatever scale the reset leaves.
    button->setScale(0.9f);
}
