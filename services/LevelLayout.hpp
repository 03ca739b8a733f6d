// The departures table: what sets the level scenes and the level map apart on the shared skeleton
// (services/LevelScene.hpp). One row per scene, read by the skeleton as it builds the scene, enters
// the stage and handles home and next, so a level's own code holds only what is its own.
// The rows are in services/LevelLayout.cpp and read like the table they come from; docs/
// level-skeleton.md explains each column.
#pragma once

#include <cstdint>

#include "engine/base/Geometry.hpp"

// The seven particle systems the skeleton can build, in build order. A level's row says which of
// them it has; its own further systems it builds itself.
enum class Fx : std::uint8_t { MoveTrail, StarTrail, ArrivalBurst, StepBurst, TapBurst, HeartRain, ChangeBurst };
constexpr int kFxCount = 7;
// The particle file of each shared system.
const char* fxFile(Fx fx);

using FxSet = std::uint8_t;
constexpr FxSet fxBit(Fx fx) { return static_cast<FxSet>(1u << static_cast<unsigned>(fx)); }
constexpr FxSet kAllSevenFx = 0x7f;

enum class NextLook : std::uint8_t {
    Shown,         // at its place, usable
    ScaledToZero,  // on stage at scale 0, never usable
    Hidden,        // invisible and at scale 0
};

// How a level ends.
enum class LevelEnd : std::uint8_t {
    Overlay,  // LevelScene::endWithOverlay: LevelUp with overlayLevel, then showLevelEnd()
    DayEnd,   // the same, then showGameEnd(): the end of the day (the last level)
    OwnEnd,   // the level's own end (free play); endWithOverlay is not used
};

// Defaults are the standard level; a row states only where its scene departs from them.
struct LevelLayout {
    // The class, exactly: the registry, the trace's scene name, the hosts and the playthrough script
    // (levels/<className>.play.json) all take it from here.
    const char* className = "";
    int number = 0;              // 1 … 10; 0 is the level map
    const char* sceneFile = "";  // the main scene file (sceneRoot and its two timelines)

    // --- the departures table ---
    engine::Vec2 home{60, 540};
    bool hasCapture = true;  // false: no capture button and no photo frame
    engine::Vec2 capture{60, 460};
    engine::Vec2 sound{150, 540};
    bool soundOnEnter = true;  // false: the scene adds the sound button itself, later
    engine::Vec2 next{900, 540};
    NextLook nextLook = NextLook::Shown;
    int nextStores = 1;              // "cLevel" written by the next button
    int nextLevel = 0;               // the level the next button starts; 0 is the level map
    const char* hintFile = nullptr;  // the hint hand's timeline; null: no hint hand
    int overlayLevel = 0;            // the number the end-of-level overlay gets; 0: the level ends without it
    LevelEnd ending = LevelEnd::Overlay;

    // --- the other departures the scenes state ---
    bool homeRestartsMusic = false;  // home starts "bg.mp3" again
    bool nextRestartsMusic = false;  // next starts "bg.mp3" again
    bool homeToTitle = false;        // home leads to the title scene instead of the level map
    bool interstitial = true;        // the ad-loading overlay starts over the scene while it is built
    FxSet fx = kAllSevenFx;          // the shared particle systems built
    // The touch handlers fire the tap burst and the finger trail, which follows the finger and stops
    // when it lifts. false: none of it (the move trail is then left to the level's own flights).
    bool tapEffects = true;
    Fx fingerTrail = Fx::StarTrail;  // the system that follows the finger
};

constexpr int kMapRow = 0;
// The row of a level (1 … 10) or of the map (kMapRow). Asserts on any other number.
const LevelLayout& levelLayout(int number);
