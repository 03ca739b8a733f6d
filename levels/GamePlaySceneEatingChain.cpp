// GamePlaySceneEating: the task chain. Each tap's table says what happens at the tap (row 0) and at
// each time after it ("at t after the tap", Timing::FromStart), so the rows read like the station
// tables; the chain runs on the scene, so home and next (which stop the scene's actions) cut it short.
//
// Order of the whole chain (22 taps): tool 0, toaster 0 … 3, tool 1, stove 0 … 2, tool 2, tea 0 … 3,
// tool 3, sandwich 0 and 1, tool 4, phone 0 and 1, sandwich 2, phone 2, then the level end.

#include "engine/base/Misuse.hpp"
#include "engine/base/Trace.hpp"
#include "levels/GamePlaySceneEating.hpp"

using namespace chain;

namespace {

using Scene = GamePlaySceneEating;

constexpr Scene::Station T = Scene::Toaster, S = Scene::Stove, Te = Scene::Tea, Sw = Scene::Sandwich, Ph = Scene::Phone;
constexpr const char* kJump = "jump_0.mp3";
constexpr const char* kPick = "pick.mp3";
constexpr const char* kMove = "move_sound.mp3";

// Where the hint hand points when each step becomes ready.
const char* const kHints[Scene::kStations][Scene::kMostSteps] = {
    {"ani_5", "ani_5", "ani_6", "ani_7"}, {"ani_8", "ani_9", "ani_10"},   {"ani_11", "ani_12", "ani_13", "ani_14"},
    {"ani_15", "ani_16", "ani_15"},       {"ani_17", "ani_17", "ani_18"},
};

// The trace name is separate from the node and file names because they differ for some stations:
// the toaster is found under "toster" and the phone under "mobile".
struct StationInfo {
    const char* name;  // in the trace
    const char* node;
    const char* file;
};
// Indexed by the Station value, so the rows must stay in the order of the enum.
constexpr StationInfo kStationInfo[Scene::kStations] = {
    {"toaster", "toster", "toster.csb"},      {"stove", "stove", "stove.csb"},   {"tea", "tea", "tea.csb"},
    {"sandwich", "sandwich", "sandwich.csb"}, {"phone", "mobile", "mobile.csb"},
};

// A station's step that the tables have; anything else is a fault of the caller.
bool isStep(Scene::Station station, int step) {
    // The station is tested first because it guards the index into kSteps. The limit is the
    // station's own count, not kMostSteps: stove step 3 is refused although the arrays have a slot
    // for it.
    if (station < Scene::kStations && step >= 0 && step < Scene::kSteps[station]) return true;
    engine::misuse("breakfast station " + std::to_string(station) + " has no step " + std::to_string(step));
    return false;
}

}  // namespace

const char* GamePlaySceneEating::hintFor(Station station, int step) {
    // Slots of kHints past a station's last step hold null, so a step it does not have yields an
    // empty string instead.
    if (!isStep(station, step)) return "";
    return kHints[station][step];
}

// These three index the table without a check, so the station must be below kStations.
const char* GamePlaySceneEating::stationName(Station station) { return kStationInfo[station].name; }
const char* GamePlaySceneEating::stationNode(Station station) { return kStationInfo[station].node; }
const char* GamePlaySceneEating::stationFile(Station station) { return kStationInfo[station].file; }

// --- taps ----------------------------------------------------------------------------------------

// A tool pick: the strip goes out, the station comes in, and its first step is the target.
void GamePlaySceneEating::pickTool(int i) {
    tools_.pick(i);
    // The cast holds because tool i brings station i: tool 2 brings the tea.
    Station station = static_cast<Station>(i);
    runChain(Timing::FromStart, {
                                    {0, {stripOut(), effect(kJump), stationPlays(station, "inComing")}},
                                    {0.66, {stepReady(station, 0)}},
                                });
}

void GamePlaySceneEating::tapStation(Station station, int step) {
    // Cleared before the chain starts, so the touch walk finds no ready step until a later row
    // sets one. After toaster 0 that is 0.667 s, and a second tap in between does nothing.
    stepReady_[station][step] = false;
    targetTapped(std::string(stationName(station)) + " " + std::to_string(step));
    // The hand rests until makeStepReady points it at the next spot.
    pointHint("base");
    // The clip is named after the step, "click_0" to "click_3". A later row may use the same
    // timeline, as "outGoing" does 1.66 s after toaster 3.
    stationTimelines_[station]->play("click_" + std::to_string(step), false);
    runChain(Timing::FromStart, stationChain(station, step));
}

Chain GamePlaySceneEating::stationChain(Station station, int step) {
    // An empty chain has no row that sets a next target, so a refused step leads nowhere.
    if (!isStep(station, step)) return {};
    switch (station) {
        case Toaster:
            return toasterChain(step);
        case Stove:
            return stoveChain(step);
        case Tea:
            return teaChain(step);
        case Sandwich:
            return sandwichChain(step);
        case Phone:
            return phoneChain(step);
    }
    // Not reached for a station that passed isStep, as the switch covers all five.
    return {};
}

// --- the tables: seconds from the tap --------------------------------------------------------------

Chain GamePlaySceneEating::toasterChain(int step) {
    // In each of these tables the default case is the station's last step, since isStep has
    // already refused higher ones: 3 for toaster and tea, 2 for the others.
    switch (step) {
        case 0:
            return {{0, {effect(kJump)}}, {0.667, {stepReady(T, 1), stepBurst()}}};
        case 1:
            return {{0, {effect(kJump)}}, {0.667, {praise(), stepReady(T, 2), stepBurst()}}};
        case 2:
            // The loop sounds for three seconds, from 1.0 to 4.0, and needs the explicit stop
            // before the next step is offered.
            return {{0, {effect(kPick)}},
                    {1.0, {effectLoop("toast-maker.mp3")}},
                    {4.0, {stopEffects(), stepReady(T, 3), stepBurst()}}};
        default:
            return {{0.66, {effect(kMove), praise()}},
                    {1.66,
                     {stationPlays(T, "outGoing"), effect(kMove), stripBack(), effect("toast-button-clicked.mp3"),
                      effect(kJump)}},
                    {2.66, {toolReady(1), effect("fry-egg-clicked.mp3")}}};
    }
}

Chain GamePlaySceneEating::stoveChain(int step) {
    switch (step) {
        case 0:
            return {{0.66, {effectLoop("oil-drop.mp3"), praise()}},
                    {2.994, {stopEffects(), stepReady(S, 1), stepBurst()}}};
        case 1:
            return {{0.66, {effect("egg-crack.mp3")}},
                    {0.99, {effect("oil-drop.mp3")}},
                    {2.99, {praise(), stepReady(S, 2), stepBurst()}}};
        default:
            // The stop names no particular sound, so keep it listed ahead of the praise and the
            // jump sound of the same row.
            return {{0, {effectLoop("stove-2.mp3")}},
                    {2.994, {stationPlays(S, "outGoing"), stopEffects(), stripBack(), praise(), effect(kJump)}},
                    {3.994, {effect("tea-button-clicked.mp3"), toolReady(2)}}};
    }
}

Chain GamePlaySceneEating::teaChain(int step) {
    switch (step) {
        // Both pours share one table; step + 1 makes tea 0 lead to tea 1 and tea 1 to tea 2.
        case 0:
        case 1:
            return {{0.66, {effect("pouring-liquid.mp3")}}, {2.85, {stepReady(Te, step + 1), stepBurst()}}};
        case 2:
            return {{0, {effect(kJump), effect(kPick)}},
                    {0.66, {effect("ice-cube.mp3")}},
                    {2.85, {praise(), stepReady(Te, 3), stepBurst()}}};
        default:
            // The strip and the burst are listed apart here, with the jump sound between them,
            // where the other tables use stripBack.
            return {{0, {effect(kJump), effect(kPick)}},
                    {4.33, {stationPlays(Te, "outGoing"), praise(), stripIn(), effect(kJump), burst(Fx::ArrivalBurst)}},
                    {5.33, {toolReady(3)}}};
    }
}

Chain GamePlaySceneEating::sandwichChain(int step) {
    switch (step) {
        case 0:
            // The girl's animations loop, so "eating" at 0.66 lasts until the "breathing" row at
            // 1.32 replaces it.
            return {{0, {effect(kPick)}},
                    {0.66, {girl("eating"), effect("eat_1.mp3")}},
                    {1.32, {girl("breathing"), stepReady(Sw, 1), stepBurst()}}};
        case 1:
            // No "outGoing" here, unlike the toaster, stove and tea: the sandwich is needed again
            // after phone 1.
            return {{0, {effect(kPick)}},
                    {1.0, {girl("drinking"), effect("drink.mp3")}},
                    {3.0, {girl("breathing"), stepBurst(), stripBack(), effect(kJump)}},
                    {4.0, {toolReady(4)}}};
        default:
            // The next target is on the other station: the phone vibrates in a loop and waits for
            // its last tap.
            return {{0, {effect(kPick)}},
                    {0.66, {girl("eating"), effect("eat_1.mp3"), effect("while-eating (2).mp3")}},
                    {1.32, {girl("breathing"), stationLoops(Ph, "vibrate"), stepReady(Ph, 2), stepBurst()}}};
    }
}

Chain GamePlaySceneEating::phoneChain(int step) {
    switch (step) {
        case 0:
            return {
                {0, {effect(kPick)}}, {0.33, {effect("cell-phone-1.mp3")}}, {0.99, {stepReady(Ph, 1), stepBurst()}}};
        case 1:
            // Hands the turn back to the sandwich, whose step 2 then readies phone 2.
            return {{0, {effect(kPick)}}, {0.66, {effect(kJump)}}, {1.17, {stepBurst(), stepReady(Sw, 2)}}};
        default:
            // The last tap sets no ready flag; the level ends one second after the burst, at 4.83.
            return {{0.66, {effect("cell-phone-2.mp3")}}, {3.83, {stepBurst()}}, {4.83, {levelEnd()}}};
    }
}

// --- the level's verbs -----------------------------------------------------------------------------

void GamePlaySceneEating::makeStepReady(Station station, int step) {
    // The one place that sets a step's flag, together with its hint and trace line. The step must
    // be one the station has, because the flag is written before hintFor checks it.
    stepReady_[station][step] = true;
    pointHint(hintFor(station, step));
    targetReady(std::string(stationName(station)) + " " + std::to_string(step));
}

ChainStep GamePlaySceneEating::stepReady(Station station, int step) {
    // Station and step are captured by value, as the row runs long after the table was built.
    return call([this, station, step] { makeStepReady(station, step); });
}

ChainStep GamePlaySceneEating::toolReady(int tool) {
    // A tool's flag lives in the strip, not in stepReady_.
    return call([this, tool] { tools_.ready(tool); });
}

// The timeline is looked up when the table is built, so findGirl must have run by then.
ChainStep GamePlaySceneEating::girl(const char* animation) { return playLoop(girlTimelineB_.get(), animation); }

ChainStep GamePlaySceneEating::stationPlays(Station station, const char* animation) {
    return play(stationTimelines_[station].get(), animation);
}

ChainStep GamePlaySceneEating::stationLoops(Station station, const char* animation) {
    return playLoop(stationTimelines_[station].get(), animation);
}

ChainStep GamePlaySceneEating::stripIn() {
    return call([this] { tools_.comeIn(); });
}

ChainStep GamePlaySceneEating::stripOut() {
    return call([this] { tools_.goOut(); });
}

ChainStep GamePlaySceneEating::stripBack() {
    return call([this] {
        tools_.comeIn();
        fire(Fx::ArrivalBurst);
    });
}

ChainStep GamePlaySceneEating::walkOn() {
    // Until this row of the opening runs, touches are accepted but tested against nothing. The
    // class does not switch it off again; between steps the cleared flags alone hold taps back.
    return call([this] { taskWalkOn_ = true; });
}

ChainStep GamePlaySceneEating::levelEnd() {
    return call([this] {
        engine::logf("level end: %d", layout().overlayLevel);
        endWithOverlay();
    });
}
