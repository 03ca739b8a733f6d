// The game's random source: lrand48, and the start state kept for resetGameRandom.
#include "services/GameRandom.hpp"

#include <array>
#include <cstdlib>

#include "engine/base/Misuse.hpp"

namespace {
bool drawn = false;
bool captured = false;
std::array<unsigned short, 3> startState{};
}  // namespace

long gameRandom() {
    drawn = true;
    return lrand48();
}

void resetGameRandom() {
    if (!captured) {
        if (drawn)
            engine::misuse("resetGameRandom first called after a draw: the start state it keeps is not the run's");
        // seed48 hands back the state it replaces: read it, and it becomes the state to return to.
        std::array<unsigned short, 3> probe{};
        const unsigned short* was = seed48(probe.data());
        startState = {was[0], was[1], was[2]};
        captured = true;
    }
    std::array<unsigned short, 3> state = startState;
    seed48(state.data());
}
