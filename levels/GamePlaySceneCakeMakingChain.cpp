// GamePlaySceneCakeMaking: the tool bar and the first three stages (mixing, cream, baking). Each
// tap's rows read "wait x then …" (Timing::Waits): row 0 is the tap itself, each later row counts
// from the one before. The chains run on the scene, so home and next cut them short.
//
// Order: tool 0, mix 0 … 6, tool 1, cream 0 … 2, tool 2, oven 0 and 1, tool 3 (decorating, in
// GamePlaySceneCakeMakingDecor.cpp).

#include "engine/base/Misuse.hpp"
#include "levels/GamePlaySceneCakeMaking.hpp"

using namespace chain;

namespace {

constexpr const char* kJump = "jump_0.mp3";
constexpr const char* kPick = "pick.mp3";
constexpr const char* kBoard = "treatment_board.mp3";

// The ".wav" and ".mp3" pouring sounds are different files, named as the recipe names them.
constexpr const char* kIngredientSounds[GamePlaySceneCakeMaking::kMixTaps - 1] = {
    "pouring-sounds_0.wav", "pouring-sounds_0.wav", "pouring-sounds_1.wav",
    "pouring-sounds_2.wav", "pouring-sounds_1.wav", "cream-pour.mp3",
};
constexpr const char* kCreamSound = "pouring-sounds_2.mp3";

}  // namespace

const char* GamePlaySceneCakeMaking::ingredientSound(int n) {
    if (n < 0 || n >= kMixTaps - 1) {
        engine::misuse("ingredientSound(" + std::to_string(n) + "): ingredients 0 … " + std::to_string(kMixTaps - 2));
        n = 0;
    }
    return kIngredientSounds[n];
}

// --- the verbs of the rows -------------------------------------------------------------------------

ChainStep GamePlaySceneCakeMaking::toolReady(int k) {
    return call([this, k] { tools_.ready(k); });
}

// The tool bar comes back with the celebration.
ChainStep GamePlaySceneCakeMaking::toolBarBack() {
    return call([this] {
        tools_.comeIn();
        fire(Fx::ArrivalBurst);
    });
}

ChainStep GamePlaySceneCakeMaking::plateLoops(std::string animation) {
    return playLoop(plateTimeline_.get(), std::move(animation));
}

ChainStep GamePlaySceneCakeMaking::mixReady(int n) {
    return call([this, n] {
        mixReady_[n] = true;
        targetReady("mix " + std::to_string(n));
    });
}

ChainStep GamePlaySceneCakeMaking::creamReady(int n) {
    return call([this, n] {
        creamReady_[n] = true;
        targetReady("cream " + std::to_string(n));
    });
}

ChainStep GamePlaySceneCakeMaking::ovenReady(int n) {
    return call([this, n] {
        ovenReady_[n] = true;
        targetReady("oven " + std::to_string(n));
    });
}

// --- the tool bar ----------------------------------------------------------------------------------

void GamePlaySceneCakeMaking::pickTool(int k) {
    tools_.pick(k);  // "pick.mp3", the pulse ends at scale 0.9, the sparkle stops
    tools_.goOut();
    playEffect(kJump);
    engine::Timeline* plate = plateTimeline_.get();
    switch (k) {
        case 0:
            runChain(Timing::Waits, {{0, {play(plate, "inComing")}}, {0.66, {plateLoops("ready_0"), mixReady(0)}}});
            break;
        case 1:
            runChain(Timing::Waits, {{0, {play(plate, "inComing1")}}, {0.66, {plateLoops("cReady_0"), creamReady(0)}}});
            break;
        case 2:
            runChain(Timing::Waits, {{0, {play(plate, "inComing2")}}, {0.66, {plateLoops("oReady_0"), ovenReady(0)}}});
            break;
        case 3:
            openDecoration();
            break;
        default:
            openFruit();
            break;
    }
}

// --- mixing: seven taps on the plate, one ingredient each, the seventh stirs -------------------------

void GamePlaySceneCakeMaking::tapMix(int n) {
    mixReady_[n] = false;
    targetTapped("mix " + std::to_string(n));
    plateTimeline_->play("click_" + std::to_string(n), false);
    playEffect(kPick);
    runChain(Timing::Waits, mixChain(n));
}

Chain GamePlaySceneCakeMaking::mixChain(int n) {
    if (n == kMixTaps - 1)
        return {{0.33, {effectLoop("spoon-mixing.mp3")}},
                {4.0, {stopEffects(), toolBarBack(), effect(kJump), praise(Praise::SuccessAndMu), effect(kBoard)}},
                {1.0, {toolReady(1)}}};
    std::vector<ChainStep> done = {mixReady(n + 1), stopEffects(), praise(),
                                   plateLoops("ready_" + std::to_string(n + 1))};
    if (n == 5) done.push_back(effect("mixing-with-spoon.mp3"));
    if (n % 2 == 1) done.push_back(stepBurst());
    return {{0.67, {effectLoop(ingredientSound(n))}}, {3.0, std::move(done)}};
}

// --- cream: three taps on the plate ----------------------------------------------------------------

void GamePlaySceneCakeMaking::tapCream(int n) {
    creamReady_[n] = false;
    targetTapped("cream " + std::to_string(n));
    plateTimeline_->play("cClick_" + std::to_string(n), false);
    playEffect(kPick);
    runChain(Timing::Waits, creamChain(n));
}

Chain GamePlaySceneCakeMaking::creamChain(int n) {
    if (n == kCreamTaps - 1)
        return {{0.33, {effectLoop(kCreamSound)}},
                {3.0, {toolBarBack(), stopEffects(), praise(Praise::SuccessAndMu), effect(kBoard)}},
                {1.0, {toolReady(2)}}};
    std::vector<ChainStep> done = {creamReady(n + 1), stopEffects(), praise(),
                                   plateLoops("cReady_" + std::to_string(n + 1))};
    if (n == 1) done.push_back(stepBurst());
    return {{0.33, {effectLoop(kCreamSound)}}, {2.0, std::move(done)}};
}

// --- baking: into the oven, then its run -----------------------------------------------------------

void GamePlaySceneCakeMaking::tapOven(int n) {
    ovenReady_[n] = false;
    targetTapped("oven " + std::to_string(n));
    plateTimeline_->play("oClick_" + std::to_string(n), false);
    playEffect(kPick);
    runChain(Timing::Waits, ovenChain(n));
}

Chain GamePlaySceneCakeMaking::ovenChain(int n) {
    if (n == 0) return {{0.33, {effect("while-placing.mp3")}}, {1.33, {ovenReady(1), plateLoops("oReady_1")}}};
    return {{0.33, {effectLoop("microwave.mp3")}},
            {6.0, {toolBarBack(), stopEffects(), praise(Praise::SuccessAndMu), effect(kBoard)}},
            {1.0, {toolReady(3), effect("cup-cakes-done.mp3")}}};
}
