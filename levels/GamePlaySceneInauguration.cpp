// GamePlaySceneInauguration: the build, the entry, the routing of touches and the three cleaning
// tasks (the rubbish into the bin, the wiper over the water, the hose). The tool-bar tasks are in
// GamePlaySceneInaugurationTools.cpp.
#include "levels/GamePlaySceneInauguration.hpp"

#include <string>

#include "engine/actions/Actions.hpp"
#include "shell/LevelRegistry.hpp"

using namespace chain;

namespace {

[[maybe_unused]] const bool registered = registerLevel<GamePlaySceneInauguration>();

constexpr int kBirds = 3;
constexpr float kBobSeconds = 0.4f;
constexpr float kDirtBob = 10.0f;
constexpr float kWiperFirstBob = 8.0f;  // when it is first offered; 10 after each release
constexpr float kWiperBob = 10.0f;
constexpr float kHoseBob = 10.0f;
constexpr float kHeldScale = 1.1f;
constexpr double kFlyBack = 0.2;
constexpr int kHintOffBelow = 150;  // the hand leaves the water once the wiping is this far on
constexpr int kCleanBelow = 10;
constexpr double kWiperAwayWait = 0.5;

std::string indexed(const char* prefix, int i) { return prefix + std::to_string(i); }

}  // namespace

// --- build ---------------------------------------------------------------------------------------

bool GamePlaySceneInauguration::buildLevel() {
    // The skeleton has loaded the root and its two timelines: A plays the cleaning's animations,
    // B the yard's idle loop from now on.
    sceneTimelineB()->play("inComing_0", true);
    findCleaningNodes();
    findRefreshmentNodes();
    startBackground();
    return true;
}

void GamePlaySceneInauguration::findCleaningNodes() {
    bin_ = need<engine::Node>("bin");
    binDirt_ = need<engine::Sprite>("bin/dirt");
    binTimeline_ = runTimeline(bin_, "dustbin.csb");
    water_ = need<engine::Node>("water");
    wiper_ = need<engine::Node>("wiper");
    hose_ = need<engine::Node>("hose");
    waterTimeline_ = runTimeline(need<engine::Node>("waterPool"), "waterPool.csb");
    setUpDirtDrag();
    setUpWipe();
}

// Each piece is carried itself; let go outside the bin it flies back where it lay and bobs again.
void GamePlaySceneInauguration::setUpDirtDrag() {
    dirtDrag_ = DragToZone(*this,
                           {.carry = DragToZone::Carry::Item,
                            .zone = bin_,
                            .trail = particle(Fx::MoveTrail),
                            .pickSound = "pick.mp3",
                            .returnSound = "whooshOut.mp3",
                            .liftScale = kHeldScale,
                            .restScale = 1.0f,
                            .returnSeconds = kFlyBack},
                           {.picked =
                                [this](int i) {
                                    targetTapped(indexed("dirt ", i));
                                    pointHint("ani_1");
                                },
                            .dropped = [this](int k) { throwAway(k); },
                            .released = [this](int) { stopAllEffect(); },
                            .returning = [this](int) { pointHint("base"); },
                            .home =
                                [this](int k) {
                                    shakeNodeEase(dirtDrag_.item(k), 0, kDirtBob, kBobSeconds);
                                    targetReady(indexed("dirt ", k));
                                }});
    for (int i = 0; i < kDirt; ++i) dirtDrag_.add(need<engine::Node>(indexed("dirt_", i)));
}

// The wiper is dragged itself; a move whose box meets the water's lowers the water's opacity by one.
void GamePlaySceneInauguration::setUpWipe() {
    wipe_.setup(*this, {.tool = RubTask::Tool::Dragged,
                        .toolNode = wiper_,
                        .zone = RubTask::Zone::Boxes,
                        .area = water_,
                        .layer = water_,
                        .phases = {{.step = -1, .threshold = kCleanBelow}},
                        .homePoint = kWiperRest,
                        .flySeconds = kFlyBack,
                        .onRub = [this](int opacity) { wipeStep(opacity); },
                        .onPhaseDone = [this](int) { wipedClean(); }});
}

void GamePlaySceneInauguration::findRefreshmentNodes() {
    engine::Node* btns = need<engine::Node>("btns");
    tools_.build(*this, {.count = kTools, .hit = HitRule::DesignThroughParent},
                 runTimeline(btns, "inaugurationBtn.csb"));
    for (int c = 0; c < kColours; ++c) {
        swatches_[c] = need<engine::Node>(indexed("btns/grid_0/chair_", c));
        needStopped(indexed("btns/grid_0/chair_", c) + "/part");
    }
    tickBtn_ = need<engine::Node>("btns/tickBtn");
    tickBtn_->setScale(0.0f);
    tube_ = need<engine::Node>("poolTube");
    tubeTimeline_ = runTimeline(tube_, "poolRing.csb");
    gramophone_ = need<engine::Node>("gramophone");
    gramophoneTimeline_ = runTimeline(gramophone_, "gramophone.csb");
    chair_ = need<engine::Sprite>("chair");
    burger_ = need<engine::Node>("burger");
    burgerTimeline_ = runTimeline(burger_, "burger.csb");
    for (int j = 0; j < kBurgerSteps; ++j) {
        steps_[j] = need<engine::Node>(indexed("burger/btn_", j));
        stepSparkles_[j] = needStopped(indexed("burger/btn_", j) + "/part");
    }
    for (int n = 0; n < kJuices; ++n) {
        juices_[n] = need<engine::Node>(indexed("burger/jBtn_", n));
        // A juice button without a sparkle pulses without one.
        juiceSparkles_[n] = optional<engine::ParticleSystem>(indexed("burger/jBtn_", n) + "/part");
        if (juiceSparkles_[n]) juiceSparkles_[n]->stopSystem();
    }
    juiceFall_ = need<engine::Sprite>("burger/glass/fall");
    juiceInGlass_ = need<engine::Sprite>("burger/glass/juice");
}

void GamePlaySceneInauguration::startBackground() {
    runTimeline(need<engine::Node>("bg/bird"), "bgBird.csb")->play("ani", true);
    for (int b = 0; b < kBirds; ++b) {
        engine::Node* bird = need<engine::Node>(indexed("bg/bird/bird_", b));
        runTimeline(bird, "bird.csb")->play("flying", true);
        if (b == kBirds - 1) bird->setVisible(false);
    }
    popUp_.build(*this, {.showAt = 1.0, .talk = "talking_0", .firstVoice = 3});
}

// --- the entry -----------------------------------------------------------------------------------

// After "play_4.mp3": the girls' pop-up (from 1.0 s, its three voices at 1.5, 3.5 and 5.5 s); when it
// is over, at 8.5 s, the rubbish starts to bob and can be picked up.
void GamePlaySceneInauguration::startLevel() {
    popUp_.start([this] { startDirtPhase(); });
}

void GamePlaySceneInauguration::startDirtPhase() {
    for (int i = 0; i < kDirt; ++i) {
        shakeNodeEase(dirtDrag_.item(i), 0, kDirtBob, kBobSeconds);
        targetReady(indexed("dirt ", i));
    }
    progress_.dirtPhase = true;
}

// --- touches -------------------------------------------------------------------------------------

// Accepted whatever it hits, so that a drag is followed by its moves and its end.
bool GamePlaySceneInauguration::levelTouchBegan(const TouchPoint& at) {
    if (progress_.dirtPhase && walk(at)) return true;
    afterWalk(at);
    return true;
}

// For each index in turn: a piece of rubbish (a pick-up ends the walk), the tool-bar button, the
// burger step, the juice and the colour swatch of that index.
bool GamePlaySceneInauguration::walk(const TouchPoint& at) {
    Progress& p = progress_;
    for (int i = 0; i < kTools; ++i) {
        if (i < kDirt && p.dirtPresent[i] && !dirtDrag_.isHolding() && hitAsGiven(dirtDrag_.item(i), at.layer)) {
            dirtDrag_.pick(i, at.world);
            return true;
        }
        if (tools_.hit(i, at)) tapTool(i);
        if (p.burgerStep[i] && hitAsGiven(steps_[i], at.layer)) tapBurgerStep(i);
        if (i < kJuices && p.juiceChoiceOpen && hitAsGiven(juices_[i], at.layer)) chooseJuice(i);
        if (p.colourGridOpen && hitThroughParent(swatches_[i], at.world)) chooseColour(i);
    }
    return false;
}

void GamePlaySceneInauguration::afterWalk(const TouchPoint& at) {
    Progress& p = progress_;
    if (p.colourGridOpen && hitAsGiven(tickBtn_, at.layer)) confirmColour();
    if (p.ringReady && hitAsGiven(tube_, at.layer)) tapRing();
    if (p.wiperReady && !wipe_.held() && hitAsGiven(wiper_, at.layer)) {
        pickWiper(at.layer);
        return;
    }
    if (p.hoseReady && hitAsGiven(hose_, at.layer)) tapHose();
    if (p.musicReady && hitAsGiven(gramophone_, at.layer)) tapMusic();
}

void GamePlaySceneInauguration::levelTouchMoved(const TouchPoint& at) {
    dirtDrag_.move(at.world);  // only while a piece is held
    if (wipe_.held()) wipe_.move(at.layer);
}

void GamePlaySceneInauguration::levelTouchEnded(const TouchPoint& at) {
    dirtDrag_.release(at.world);  // only while a piece is held
    if (wipe_.held()) releaseWiper();
}

// --- the rubbish ---------------------------------------------------------------------------------

// The piece is in the bin (the drag has hidden it and stopped the trail).
void GamePlaySceneInauguration::throwAway(int k) {
    hintTimeline()->play("base", false);
    binTimeline_->play("base", false);
    binDirt_->setPicture(indexed("dItem/", k) + ".png");
    dirtDrag_.item(k)->setPosition({-20, -100});
    progress_.dirtPresent[k] = false;
    engine::logf("dirt in the bin: %d", k);
    stopAllEffect();
    playPraise(Praise::SuccessAndMu);
    playEffect("puting-in-dustbin.mp3");
    binTimeline_->play("drop", false);
    runChain(Timing::Waits, {{kBinCheckSeconds, {[this] { binCheck(); }}}});
}

// Every drop looks for an empty yard 0.82 s later. Two pieces dropped within that time both find it
// empty; only the first of those checks offers the wiper, so the bin leaves and the wiper comes once.
void GamePlaySceneInauguration::binCheck() {
    for (bool present : progress_.dirtPresent)
        if (present) return;
    if (progress_.wiperOffered) return;
    progress_.wiperOffered = true;
    fire(Fx::ChangeBurst);
    fire(Fx::ArrivalBurst);
    binTimeline_->play("outGoing", false);
    engine::Node* wiper = wiper_;
    runChain(Timing::Waits, {{kBinCheckSeconds, {[wiper] {
                                  wiper->runAction(engine::easeCubicInOut(engine::moveTo(kFlyBack, kWiperRest)));
                              }}},
                             {kFlyBack + 0.2, {[this] { offerWiper(kWiperFirstBob); }}}});
}

// --- the wiper -----------------------------------------------------------------------------------

void GamePlaySceneInauguration::offerWiper(double bob) {
    progress_.wiperReady = true;
    shakeNodeEase(wiper_, 0, static_cast<float>(bob), kBobSeconds);
    targetReady("wiper");
}

void GamePlaySceneInauguration::pickWiper(engine::Vec2 p) {
    targetTapped("wiper");
    playEffect("pick.mp3");
    wipe_.pickUp(p);  // its actions stop (the bobbing), the trail restarts at p
    playEffect("water-rub.mp3", true);
    pointHint("ani_2");
}

// Let go before the water is clean: the wiper goes back to its resting place and bobs again; the
// water keeps the opacity it has reached.
void GamePlaySceneInauguration::releaseWiper() {
    stopAllEffect();
    playEffect("whooshOut.mp3");
    pointHint("base");
    engine::logf("wiping paused at opacity %d", static_cast<int>(water_->opacity()));
    wipe_.release([this] {
        shakeNodeEase(wiper_, 0, kWiperBob, kBobSeconds);
        targetReady("wiper");
    });
}

// The hand leaves the water once the wiping is well under way (one play, not one per move).
void GamePlaySceneInauguration::wipeStep(int opacity) {
    if (opacity < kHintOffBelow && hintTimeline()->currentAnimation() != "base") hintTimeline()->play("base", false);
}

void GamePlaySceneInauguration::wipedClean() {
    progress_.wiperReady = false;
    engine::logf("water wiped clean");
    stopAllEffect();
    playPraise(Praise::SuccessAndMu);
    playEffect("treatment_board.mp3");
    fireStepBurst();
    sceneTimelineA()->play("inComing", false);  // the hose comes in
    wiper_->runAction(engine::sequence(
        {engine::moveTo(kFlyBack, kWiperParked), engine::delay(kWiperAwayWait), engine::callFunc([this] {
             progress_.hoseReady = true;
             shakeNodeEase(hose_, 0, kHoseBob, kBobSeconds);
             playEffect("fill-with-pipe.mp3");
             targetReady("hose");
         })}));
}

// --- the hose ------------------------------------------------------------------------------------

void GamePlaySceneInauguration::tapHose() {
    progress_.hoseReady = false;
    targetTapped("hose");
    hose_->stopAllActions();
    sceneTimelineA()->play("fillPool", false);
    playEffect("pick.mp3");
    playEffect("water-put.mp3", true);
    runChain(Timing::Waits, {{6.66,
                              {chain::stepBurst(), stopEffects(), playLoop(waterTimeline_.get(), "water_0"),
                               chain::praise(Praise::SuccessAndMu)}},
                             {0.3, {[this] { tools_.comeIn(); }, effect("jump_0.mp3")}},
                             {1.0, {[this] { toolReady(0); }}}});
}
