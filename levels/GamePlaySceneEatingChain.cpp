// GamePlaySceneEating: the task chain. The tables below say, for each tap, what happens at the tap
// and at each time after it (seconds from the tap); runCues() turns a table into one sequence of
// waits and call-backs on the scene, so home and next (which stop the scene's actions) cut it short.
//
// Order of the whole chain (22 taps): tool 0, toaster 0 … 3, tool 1, stove 0 … 2, tool 2, tea 0 … 3,
// tool 3, sandwich 0 and 1, tool 4, phone 0 and 1, sandwich 2, phone 2, then the level end.
#include <cassert>

#include "engine/actions/Actions.hpp"
#include "engine/base/Time.hpp"
#include "engine/base/Trace.hpp"
#include "levels/GamePlaySceneEating.hpp"

namespace {

using Scene = GamePlaySceneEating;
using Do = Scene::Do;
using Op = Scene::Op;
using Cue = Scene::Cue;
using TapScript = Scene::TapScript;

// --- the words of the tables ---
Op effect(const char* file) { return {Do::Effect, file}; }
Op effectLoop(const char* file) { return {Do::EffectLoop, file}; }
Op success() { return {Do::Success}; }
Op stopEffects() { return {Do::StopEffects}; }
Op burst() { return {Do::Burst}; }
Op ready(Scene::Station station, int step) { return {Do::StepReady, nullptr, station, step}; }
Op tool(int i) { return {Do::ToolReady, nullptr, -1, i}; }
Op play(Scene::Station station, const char* animation) { return {Do::Play, animation, station}; }
Op playLoop(Scene::Station station, const char* animation) { return {Do::PlayLoop, animation, station}; }
Op girl(const char* animation) { return {Do::Girl, animation}; }
Op stripIn() { return {Do::StripIn}; }
Op stripOut() { return {Do::StripOut}; }
Op arrival() { return {Do::Arrival}; }
Op stripBack() { return {Do::StripBack}; }
Op walkOn() { return {Do::WalkOn}; }
Op levelEnd() { return {Do::LevelEnd}; }

constexpr Scene::Station T = Scene::Toaster, S = Scene::Stove, Te = Scene::Tea, Sw = Scene::Sandwich, Ph = Scene::Phone;
constexpr const char* kJump = "jump_0.mp3";
constexpr const char* kPick = "pick.mp3";
constexpr const char* kMove = "move_sound.mp3";

// The opening, from the end of the entry transition: two chains at once.
const std::vector<Cue> kEntrySounds = {
    {1.33, {effect(kMove)}},
    {1.66, {effect(kMove)}},
    {1.99, {effect(kMove)}},
};
const std::vector<Cue> kEntryStrip = {
    {1.0, {stripIn()}},
    {2.0, {tool(0), walkOn()}},
};

// A tool pick: the strip goes out, the station comes in, and its first step is the target.
TapScript toolPick(Scene::Station station) {
    return {{effect(kPick), stripOut(), effect(kJump), play(station, "inComing")}, {{0.66, {ready(station, 0)}}}};
}
const std::vector<TapScript> kTools = {toolPick(T), toolPick(S), toolPick(Te), toolPick(Sw), toolPick(Ph)};

const std::vector<TapScript> kToaster = {
    {{effect(kJump)}, {{0.667, {ready(T, 1), burst()}}}},
    {{effect(kJump)}, {{0.667, {success(), ready(T, 2), burst()}}}},
    {{effect(kPick)}, {{1.0, {effectLoop("toast-maker.mp3")}}, {4.0, {stopEffects(), ready(T, 3), burst()}}}},
    {{},
     {{0.66, {effect(kMove), success()}},
      {1.66, {play(T, "outGoing"), effect(kMove), stripBack(), effect("toast-button-clicked.mp3"), effect(kJump)}},
      {2.66, {tool(1), effect("fry-egg-clicked.mp3")}}}},
};

const std::vector<TapScript> kStove = {
    {{}, {{0.66, {effectLoop("oil-drop.mp3"), success()}}, {2.994, {stopEffects(), ready(S, 1), burst()}}}},
    {{},
     {{0.66, {effect("egg-crack.mp3")}}, {0.99, {effect("oil-drop.mp3")}}, {2.99, {success(), ready(S, 2), burst()}}}},
    {{effectLoop("stove-2.mp3")},
     {{2.994, {play(S, "outGoing"), stopEffects(), stripBack(), success(), effect(kJump)}},
      {3.994, {effect("tea-button-clicked.mp3"), tool(2)}}}},
};

const std::vector<TapScript> kTea = {
    {{}, {{0.66, {effect("pouring-liquid.mp3")}}, {2.85, {ready(Te, 1), burst()}}}},
    {{}, {{0.66, {effect("pouring-liquid.mp3")}}, {2.85, {ready(Te, 2), burst()}}}},
    {{effect(kJump), effect(kPick)}, {{0.66, {effect("ice-cube.mp3")}}, {2.85, {success(), ready(Te, 3), burst()}}}},
    {{effect(kJump), effect(kPick)},
     {{4.33, {play(Te, "outGoing"), success(), stripIn(), effect(kJump), arrival()}}, {5.33, {tool(3)}}}},
};

const std::vector<TapScript> kSandwich = {
    {{effect(kPick)},
     {{0.66, {girl("eating"), effect("eat_1.mp3")}}, {1.32, {girl("breathing"), ready(Sw, 1), burst()}}}},
    {{effect(kPick)},
     {{1.0, {girl("drinking"), effect("drink.mp3")}},
      {3.0, {girl("breathing"), burst(), stripBack(), effect(kJump)}},
      {4.0, {tool(4)}}}},
    {{effect(kPick)},
     {{0.66, {girl("eating"), effect("eat_1.mp3"), effect("while-eating (2).mp3")}},
      {1.32, {girl("breathing"), playLoop(Ph, "vibrate"), ready(Ph, 2), burst()}}}},
};

const std::vector<TapScript> kPhone = {
    {{effect(kPick)}, {{0.33, {effect("cell-phone-1.mp3")}}, {0.99, {ready(Ph, 1), burst()}}}},
    {{effect(kPick)}, {{0.66, {effect(kJump)}}, {1.17, {burst(), ready(Sw, 2)}}}},
    {{}, {{0.66, {effect("cell-phone-2.mp3")}}, {3.83, {burst()}}, {4.83, {levelEnd()}}}},
};

const std::vector<TapScript>* const kStationScripts[Scene::kStations] = {&kToaster, &kStove, &kTea, &kSandwich,
                                                                         &kPhone};

// Where the hint hand points when each step becomes ready.
const char* const kHints[Scene::kStations][Scene::kMostSteps] = {
    {"ani_5", "ani_5", "ani_6", "ani_7"}, {"ani_8", "ani_9", "ani_10"},   {"ani_11", "ani_12", "ani_13", "ani_14"},
    {"ani_15", "ani_16", "ani_15"},       {"ani_17", "ani_17", "ani_18"},
};

struct StationInfo {
    const char* name;  // in the trace
    const char* node;
    const char* file;
};
constexpr StationInfo kStationInfo[Scene::kStations] = {
    {"toaster", "toster", "toster.csb"},      {"stove", "stove", "stove.csb"},   {"tea", "tea", "tea.csb"},
    {"sandwich", "sandwich", "sandwich.csb"}, {"phone", "mobile", "mobile.csb"},
};

constexpr float kPulseSeconds = 0.5f;
constexpr float kToolBig = 1.0f;
constexpr float kToolSmall = 0.9f;

}  // namespace

// --- the tables ----------------------------------------------------------------------------------

const GamePlaySceneEating::TapScript& GamePlaySceneEating::stationScript(Station station, int step) {
    assert(station < kStations && step >= 0 && step < kSteps[station]);
    return (*kStationScripts[station])[static_cast<std::size_t>(step)];
}

const GamePlaySceneEating::TapScript& GamePlaySceneEating::toolScript(int i) {
    assert(i >= 0 && i < kStations);
    return kTools[static_cast<std::size_t>(i)];
}

const std::vector<GamePlaySceneEating::Cue>& GamePlaySceneEating::entrySounds() { return kEntrySounds; }
const std::vector<GamePlaySceneEating::Cue>& GamePlaySceneEating::entryStrip() { return kEntryStrip; }

const char* GamePlaySceneEating::hintFor(Station station, int step) {
    assert(station < kStations && step >= 0 && step < kSteps[station]);
    return kHints[station][step];
}

const char* GamePlaySceneEating::stationName(Station station) { return kStationInfo[station].name; }
const char* GamePlaySceneEating::stationNode(Station station) { return kStationInfo[station].node; }
const char* GamePlaySceneEating::stationFile(Station station) { return kStationInfo[station].file; }

// --- taps ----------------------------------------------------------------------------------------

void GamePlaySceneEating::pickTool(int i) {
    progress_.toolReady[i] = false;
    engine::logf("target tapped: tool %d", i);
    toolButtons_[i]->stopAllActions();  // ends its pulse
    toolButtons_[i]->setScale(kToolSmall);
    toolSparkles_[i]->stopSystem();
    const TapScript& script = toolScript(i);
    run(script.atTap);
    runCues(script.cues);
}

void GamePlaySceneEating::tapStation(Station station, int step) {
    progress_.stepReady[station][step] = false;
    engine::logf("target tapped: %s %d", stationName(station), step);
    pointHint("base");
    stationTimelines_[station]->play("click_" + std::to_string(step), false);
    const TapScript& script = stationScript(station, step);
    run(script.atTap);
    runCues(script.cues);
}

// --- running a table -----------------------------------------------------------------------------

void GamePlaySceneEating::run(const std::vector<Op>& ops) {
    for (const Op& op : ops) perform(op);
}

// Times are taken to whole microseconds before they are subtracted, so each cue falls due exactly
// at its time from the start of the chain.
void GamePlaySceneEating::runCues(const std::vector<Cue>& cues) {
    if (cues.empty()) return;
    std::vector<engine::Action*> steps;
    engine::Micros previous = 0;
    for (const Cue& cue : cues) {
        engine::Micros at = engine::secondsToMicros(cue.at);
        assert(at >= previous && "cues in time order");
        if (at > previous) steps.push_back(engine::delay(engine::microsToSeconds(at - previous)));
        previous = at;
        const std::vector<Op>* ops = &cue.ops;  // the tables live as long as the program
        steps.push_back(engine::callFunc([this, ops] { run(*ops); }));
    }
    runAction(engine::sequence(steps));
}

void GamePlaySceneEating::perform(const Op& op) {
    switch (op.what) {
        case Do::Effect:
            playEffect(op.name);
            break;
        case Do::EffectLoop:
            playEffect(op.name, true);
            break;
        case Do::Success:
            playEffect("sounds/success_" + std::to_string(random() % 3) + ".mp3");
            break;
        case Do::StopEffects:
            stopAllEffect();
            break;
        case Do::Burst:
            fire(Fx::StepBurst);
            fire(Fx::ChangeBurst);
            break;
        case Do::StepReady:
            makeStepReady(static_cast<Station>(op.station), op.index);
            break;
        case Do::ToolReady:
            makeToolReady(op.index);
            break;
        case Do::Play:
            stationTimelines_[op.station]->play(op.name, false);
            break;
        case Do::PlayLoop:
            stationTimelines_[op.station]->play(op.name, true);
            break;
        case Do::Girl:
            girlTimelineB_->play(op.name, true);
            break;
        case Do::StripIn:
            stripTimeline_->play("inComing", false);
            break;
        case Do::StripOut:
            stripTimeline_->play("outGoing", false);
            break;
        case Do::Arrival:
            fire(Fx::ArrivalBurst);
            break;
        case Do::StripBack:
            stripTimeline_->play("inComing", false);
            fire(Fx::ArrivalBurst);
            break;
        case Do::WalkOn:
            progress_.taskWalkOn = true;
            break;
        case Do::LevelEnd:
            engine::logf("level end: %d", layout().overlayLevel);
            endWithOverlay();
            break;
    }
}

void GamePlaySceneEating::makeToolReady(int i) {
    progress_.toolReady[i] = true;
    scaleUpDown(toolButtons_[i], kPulseSeconds, kToolBig, kToolSmall);
    toolSparkles_[i]->resetSystem();
    engine::logf("target ready: tool %d", i);
}

void GamePlaySceneEating::makeStepReady(Station station, int step) {
    progress_.stepReady[station][step] = true;
    pointHint(hintFor(station, step));
    engine::logf("target ready: %s %d", stationName(station), step);
}
