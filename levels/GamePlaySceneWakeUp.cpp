// GamePlaySceneWakeUp: the build, the opening, the touch dispatch and the morning routine (alarm
// clock, toothpaste, brushing, comb and powder). Dressing, necklace and the end are in
// GamePlaySceneWakeUpDressing.cpp.
#include "levels/GamePlaySceneWakeUp.hpp"

#include "engine/actions/Actions.hpp"
#include "engine/base/Trace.hpp"
#include "shell/LevelRegistry.hpp"

namespace {

[[maybe_unused]] const bool registered = registerLevel(1, "GamePlaySceneWakeUp", &GamePlaySceneWakeUp::createScene);

constexpr const char* kSceneFile = "wakeUp.csb";
constexpr const char* kGirlBody = "mainGirl/center/body/";
constexpr const char* kCombPicture = "scenes/wakeUp/comb.png";
constexpr const char* kPowderPicture = "scenes/wakeUp/powder.png";
// The tool buttons pulse between these scales; a chosen or returned one rests at the small one.
constexpr float kPulseSeconds = 0.5f;
constexpr float kToolBig = 1.0f;
constexpr float kToolSmall = 0.9f;
constexpr double kToolReturnSeconds = 0.2;

engine::Sprite* asSprite(engine::Node* node) { return dynamic_cast<engine::Sprite*>(node); }

}  // namespace

// --- build -----------------------------------------------------------------------------------------

engine::ParticleSystem* GamePlaySceneWakeUp::needStoppedParticle(const std::string& path) {
    engine::ParticleSystem* system = need<engine::ParticleSystem>(path);
    system->stopSystem();
    return system;
}

bool GamePlaySceneWakeUp::buildLevel() {
    dressPart_ = needStoppedParticle("dressPart");
    locketPart_ = needStoppedParticle("locketPart");
    findGirl();
    findRoom();
    findChoosers();
    return true;
}

void GamePlaySceneWakeUp::findGirl() {
    mainGirl_ = need<engine::Node>("mainGirl");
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
    heldTool_ = asSprite(dumy());
    if (!heldTool_) heldTool_ = need<engine::Sprite>("dumy");
    dumy1_ = need<engine::Node>("dumy1");
    rubArea_ = touchLoc() ? touchLoc() : need<engine::Node>("touchLoc");
    btns_ = need<engine::Node>("btns");
    btnsTimeline_ = runTimeline(btns_, "wakeUpBtn.csb");
    for (int i = 0; i < kTools; ++i) {
        std::string button = "btns/grid/btn_" + std::to_string(i);
        toolButtons_[i] = need<engine::Node>(button);
        toolSparkles_[i] = needStoppedParticle(button + "/part");
    }
    clock_ = need<engine::Node>("clock");
    clockWU_ = need<engine::Node>("clockWU");
    clockWU_->setVisible(false);
    clockWUTimeline_ = runTimeline(clockWU_, "clockWU.csb");
    teethWash_ = need<engine::Node>("teethWash");
    teethWashTimeline_ = runTimeline(teethWash_, "teethWash.csb");
    cupBoard_ = need<engine::Node>("cupBoard");
}

void GamePlaySceneWakeUp::findChoosers() {
    clothCTimeline_ = runTimeline(need<engine::Node>("clothC"), "clothC.csb");
    dressTick_ = need<engine::Node>("clothC/tickBtn");
    dressTick_->setScale(0);
    neckCTimeline_ = runTimeline(need<engine::Node>("neckC"), "neckC.csb");
    necklaceTick_ = need<engine::Node>("neckC/tickBtn");
    necklaceTick_->setScale(0);
    for (int i = 0; i < kColours; ++i) {
        std::string colour = "/grid/color_" + std::to_string(i);
        dressColours_[i] = need<engine::Node>("clothC" + colour);
        necklaceColours_[i] = need<engine::Node>("neckC" + colour);
    }
    locketTimeline_ = runTimeline(need<engine::Node>("locket"), "locket.csb");
    for (int i = 0; i < kLocketButtons; ++i) {
        std::string button = "locket/frame/btn_" + std::to_string(i);
        locketButtons_[i] = need<engine::Node>(button);
        locketSparkles_[i] = needStoppedParticle(button + "/part");
    }
}

// --- helpers -------------------------------------------------------------------------------------

void GamePlaySceneWakeUp::runChain(std::initializer_list<Beat> beats) { runChainOn(this, beats); }

void GamePlaySceneWakeUp::runChainOn(engine::Node* node, std::initializer_list<Beat> beats) {
    std::vector<engine::Action*> steps;
    for (const Beat& beat : beats) {
        if (beat.after > 0) steps.push_back(engine::delay(beat.after));
        steps.push_back(engine::callFunc(beat.run));
    }
    node->runAction(engine::sequence(steps));
}

bool GamePlaySceneWakeUp::hits(const engine::Node* node, engine::Vec2 point) {
    engine::Rect box = node->boundingBox();
    if (box.size.width <= 0 || box.size.height <= 0) return false;
    engine::Vec2 inParent = node->parent() ? node->parent()->toNodeSpace(point) : point;
    return box.containsPoint(inParent);
}

void GamePlaySceneWakeUp::praise() {
    playEffect("sounds/success_" + std::to_string(random() % 3) + ".mp3");
    playEffect("sounds/mu_" + std::to_string(random() % 8) + ".mp3");
}

void GamePlaySceneWakeUp::fireStepBursts() {
    fire(Fx::StepBurst);
    fire(Fx::ChangeBurst);
}

void GamePlaySceneWakeUp::readyTool(int i) {
    progress_.toolReady[i] = true;
    scaleUpDown(toolButtons_[i], kPulseSeconds, kToolBig, kToolSmall);
    toolSparkles_[i]->resetSystem();
}

void GamePlaySceneWakeUp::pickStripTool(int i) {
    progress_.toolReady[i] = false;
    playEffect("pick.mp3");
    toolButtons_[i]->stopAllActions();
    toolButtons_[i]->setScale(kToolSmall);
    toolSparkles_[i]->stopSystem();
    btnsTimeline_->play("outGoing", false);
}

// --- opening and touches -----------------------------------------------------------------------

void GamePlaySceneWakeUp::startLevel() {
    runChain({
        {1.0, [this] { sceneTimelineA()->play("cWork", false); }},
        {6.66,
         [this] {
             sceneTimelineA()->play("wakeReady", true);
             progress_.clockReady = true;
             playEffect("alarm-clock.mp3", true);
         }},
    });
}

bool GamePlaySceneWakeUp::levelTouchBegan(const TouchPoint& at) {
    engine::Vec2 p = at.layer;
    if (progress_.stripIn) {
        for (int i = 0; i < 10; ++i) {
            if (i < kTools) tapToolButton(i, p);
            if (i < kColours) tapDressColour(i, p);
            if (i < kLocketButtons) tapLocketButton(i, p);
            if (i < kColours) tapNecklaceColour(i, at.world);
        }
    }
    tapWardrobe(p);
    tapDressConfirm(p);
    tapNecklaceConfirm(p);
    tapClock(p);
    tapToothpaste(p);
    tapBrushing(p);
    return true;
}

void GamePlaySceneWakeUp::tapToolButton(int i, engine::Vec2 p) {
    if (!progress_.toolReady[i] || !hits(toolButtons_[i], p)) return;
    switch (static_cast<Tool>(i)) {
        case Toothbrush:
            chooseToothbrush();
            break;
        case Comb:
            if (!progress_.combHeld) pickRubTool(Comb, p);
            break;
        case Powder:
            if (!progress_.powderHeld) pickRubTool(Powder, p);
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
    if (!progress_.clockReady || !hits(clock_, p)) return;
    clock_->setVisible(false);
    clockWU_->setVisible(true);
    clockWUTimeline_->play("cWork", true);
    progress_.clockReady = false;
    stopAllEffect();
    playEffect("whooshOut.mp3");
    sceneTimelineA()->play("cBase", false);
    playEffect("pick.mp3");
    fireStepBursts();
    runChain({
        {1.0,
         [this] {
             progress_.stripIn = true;
             btnsTimeline_->play("inComing", false);
             playEffect("jump_0.mp3");
         }},
        {0.5, [this] { readyTool(Toothbrush); }},
    });
}

void GamePlaySceneWakeUp::chooseToothbrush() {
    pickStripTool(Toothbrush);
    playEffect("jump_0.mp3");
    teethWashTimeline_->play("inComing", false);
    auto whoosh = [this] { playEffect("move_sound.mp3"); };
    runChain({
        {0.33, whoosh},
        {0.33, whoosh},
        {0.33,
         [this] {
             playEffect("move_sound.mp3");
             playEffect("brushing-teeths.mp3");
         }},
    });
    runChain({
        {0.3,
         [this] {
             pointHint("ani_1");
             progress_.pasteReady = true;
         }},
    });
}

void GamePlaySceneWakeUp::tapToothpaste(engine::Vec2 p) {
    if (!progress_.pasteReady || !hits(teethWash_, p)) return;
    pointHint("base");
    progress_.pasteReady = false;
    playEffect("pick.mp3");
    teethWashTimeline_->play("applying", false);
    runChain({
        {3.3334,
         [this] {
             fireStepBursts();
             progress_.brushReady = true;
             pointHint("ani_0");
         }},
    });
}

void GamePlaySceneWakeUp::tapBrushing(engine::Vec2 p) {
    if (!progress_.brushReady || !hits(teethWash_, p)) return;
    pointHint("base");
    progress_.brushReady = false;
    playEffect("pick.mp3");
    teethWashTimeline_->play("outGoing", false);
    girlTimelineA_->play("brushTeeth", false);
    playEffect("teeth-brushC.mp3", true);
    runChain({
        {5.0,
         [this] {
             fire(Fx::ArrivalBurst);
             btnsTimeline_->play("inComing", false);
             stopAllEffect();
             playEffect("jump_0.mp3");
         }},
        {1.0, [this] { readyTool(Comb); }},
    });
}

// A tool picked again while it still flies back from the last release must not be hidden by the end
// of that flight under the finger: the flight is dropped (its button is hidden again here anyway).
void GamePlaySceneWakeUp::pickRubTool(Tool tool, engine::Vec2 p) {
    bool comb = tool == Comb;
    heldTool_->stopAllActions();
    (comb ? progress_.combHeld : progress_.powderHeld) = true;
    playEffect("pick.mp3");
    toolButtons_[tool]->setVisible(false);
    playEffect(comb ? "comb.mp3" : "rubbing-sound.mp3", true);
    pointHint(comb ? "ani_2" : "ani_3");
    heldTool_->setOpacity(255);
    heldTool_->setScale(1.0f);
    heldTool_->setPicture(comb ? kCombPicture : kPowderPicture);
    heldTool_->setVisible(true);
    heldTool_->setPosition(p);
    fire(Fx::MoveTrail, p);
}

GamePlaySceneWakeUp::Rub GamePlaySceneWakeUp::currentRub() {
    if (progress_.combHeld) return {&progress_.combHeld, Comb, roughHair_, &GamePlaySceneWakeUp::finishCombing};
    if (progress_.powderHeld) return {&progress_.powderHeld, Powder, dumy1_, &GamePlaySceneWakeUp::finishPowder};
    return {nullptr, Comb, nullptr, nullptr};
}

void GamePlaySceneWakeUp::levelTouchMoved(const TouchPoint& at) {
    Rub rub = currentRub();
    if (rub.held) rubMove(rub, at.layer);
}

void GamePlaySceneWakeUp::levelTouchEnded(const TouchPoint&) {
    Rub rub = currentRub();
    if (rub.held) releaseTool(rub);
}

void GamePlaySceneWakeUp::rubMove(const Rub& rub, engine::Vec2 p) {
    heldTool_->setPosition(p);
    if (engine::ParticleSystem* trail = particle(Fx::MoveTrail)) trail->setPosition(p);
    if (!hits(rubArea_, p) || rub.target->opacity() == 0) return;
    pointHint("base");
    rub.target->setOpacity(static_cast<std::uint8_t>(rub.target->opacity() - 1));
    if (rub.target->opacity() < kRubDoneBelow) (this->*rub.finish)();
}

void GamePlaySceneWakeUp::finishCombing() {
    endRubTask(Comb, roughHair_);
    sendDumyBack(Comb, [this] { readyTool(Powder); });
}

void GamePlaySceneWakeUp::finishPowder() {
    girlTimelineB_->pause();
    girlTimelineA_->play("glow", false);
    runChain({{1.33, [this] { girlTimelineB_->resume(); }}});
    endRubTask(Powder, dumy1_);
    sendDumyBack(Powder, [this] { readyTool(Wardrobe); });
}

// What the end of both rubs shares, up to the tool's way back to its button.
void GamePlaySceneWakeUp::endRubTask(Tool tool, engine::Node* target) {
    stop(Fx::MoveTrail);
    target->setOpacity(0);
    stopAllEffect();
    praise();
    playEffect("treatment_board.mp3");
    (tool == Comb ? progress_.combHeld : progress_.powderHeld) = false;
    progress_.toolReady[tool] = false;
    fireStepBursts();
    engine::Node* button = toolButtons_[tool];
    toolSparkles_[tool]->stopSystem();
    button->setVisible(true);
    reSetNode(button);
    button->setScale(kToolSmall);
}

// Released halfway: the tool goes back to its button, the opacity reached stays and the tool can be
// picked again.
void GamePlaySceneWakeUp::releaseTool(const Rub& rub) {
    stopAllEffect();
    playEffect("whooshOut.mp3");
    pointHint("base");
    *rub.held = false;
    stop(Fx::MoveTrail);
    engine::Node* button = toolButtons_[rub.tool];
    sendDumyBack(rub.tool, [button] { button->setVisible(true); });
}

// "dumy" flies to the button's position value: the strip sits at the origin, so that is where the
// button shows.
void GamePlaySceneWakeUp::sendDumyBack(Tool tool, std::function<void()> then) {
    heldTool_->runAction(engine::sequence({
        engine::moveTo(kToolReturnSeconds, toolButtons_[tool]->position()),
        engine::callFunc([this, then = std::move(then)] {
            then();
            heldTool_->setVisible(false);
        }),
    }));
}
