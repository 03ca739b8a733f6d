// ItemFlight: the fly-to-target of the levels that move a chosen item onto its place (the cake's
// designs onto their preview frames, make-up onto the face, clothes onto the girl). A copy of the
// item's picture flies from where it was chosen to its target, with the move trail travelling
// along and a burst waiting where it lands; on landing the target shows the picture and the level
// reacts. What differs between the levels is data, an ItemFlightStyle: the copy's start and end
// scale, what the touch gate does during the flight, which burst waits at the landing point and
// whether it fires.
//
// The landing is scheduled on the scene layer itself, not on the flying copy: leaving the scene
// (home and next stop the scene's actions) cancels it, so no praise plays after the player left.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/Geometry.hpp"

namespace engine {
class ParticleSystem;
class Sprite;
}  // namespace engine
class LevelScene;

// What the touch gate does while an item flies.
enum class FlightGate : std::uint8_t {
    Open,               // left as it is: touches go on during the flight
    ClosedTillLanding,  // closed at take-off, opened again as the item lands
    ClosedTillLevel,    // closed at take-off; the level's own arrival opens it
};

// How one flight looks. The defaults are the skeleton's standard flight.
struct ItemFlightStyle {
    float startScale = 0.3f;  // the flying copy's scale at take-off …
    float endScale = 0.6f;    // … and as it lands, reached together with the move
    FlightGate gate = FlightGate::ClosedTillLevel;
    // The burst placed where the item lands; null: the scene's arrival burst, where its row has one.
    engine::ParticleSystem* arrivalBurst = nullptr;
    // true: the burst restarts as the trail arrives; false: it is only moved to the landing point.
    // Either way it is stopped a second after the trail arrives.
    bool firesArrivalBurst = true;
};

namespace itemflight {
constexpr double kFlightSeconds = 0.7;
constexpr double kBurstSeconds = 1.0;  // from the trail's arrival to the burst's stop
constexpr int kFlyingZ = 5;
constexpr const char* kFlyingName = "flyingItem";  // the copy, as scripts and tests find it
}  // namespace itemflight

// One flight over `scene` from `from` to `to`, points in the scene layer's space. On landing: a
// voice "nEx_" + (0 … 5) + ".mp3" and a praise "sounds/success_" + (0 … 2) + ".mp3", `target`
// shown with `picture`, the gate opened where the style says so, the copy removed, then
// `landed(target)` (null when the target died meanwhile).
void flyItem(LevelScene& scene, engine::Vec2 from, engine::Vec2 to, const std::string& picture, engine::Sprite* target,
             const ItemFlightStyle& style, std::function<void(engine::Sprite*)> landed);
