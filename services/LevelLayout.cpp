// The departures table, one row per scene. Unstated columns keep the standard level's values
// (services/LevelLayout.hpp): home (60, 540), capture (60, 460), sound (150, 540), next (900, 540),
// the seven shared particle systems, the interstitial, the tap burst and the star trail.
#include "services/LevelLayout.hpp"

#include <array>
#include <string>

#include "engine/base/Misuse.hpp"

namespace {

// Bits follow the order of Fx, so StarTrail is bit 1 and this is 0x7f & ~0x02 = 0x7d. A row that
// drops StarTrail must also name another fingerTrail, as row 0 does with MoveTrail, because the
// default is the system left out here.
constexpr FxSet kNoStarTrail = kAllSevenFx & ~fxBit(Fx::StarTrail);
// Bit 4 | bit 0 = 0x11. The mask only decides which systems buildParticles() creates; whether
// touches fire them is the separate tapEffects column, so the two are set side by side in the
// rows.
constexpr FxSet kItemGridFx = fxBit(Fx::TapBurst) | fxBit(Fx::MoveTrail);
// The item grid's pair plus ArrivalBurst (bit 2): 0x15. For a system outside the mask the scene's
// slot stays empty.
constexpr FxSet kShoppingFx = fxBit(Fx::TapBurst) | fxBit(Fx::MoveTrail) | fxBit(Fx::ArrivalBurst);

// Row 0 is the level map; rows 1 … 10 are the levels. Laid out by hand to read as a table.
// clang-format off
constexpr std::array<LevelLayout, 11> kRows = {{
    {.className = "GamePlaySceneSelection", .number = 0, .sceneFile = "selection.csb",
     .home = {60, 140}, .sound = {60, 60}, .soundOnEnter = false, .nextLook = NextLook::Hidden,
     .nextStores = 0, .nextLevel = 0, .hintFile = "indication.csb",
     .ending = LevelEnd::OwnEnd, .homeToTitle = true, .interstitial = false, .fx = kNoStarTrail,
     .fingerTrail = Fx::MoveTrail},
    {.className = "GamePlaySceneWakeUp", .number = 1, .sceneFile = "wakeUp.csb",
     .nextStores = 1, .nextLevel = 2, .hintFile = "indication.csb", .overlayLevel = 1},
    {.className = "GamePlaySceneEating", .number = 2, .sceneFile = "eating.csb",
     .nextStores = 1, .nextLevel = 3, .hintFile = "indication.csb", .overlayLevel = 2,
     .homeRestartsMusic = true, .nextRestartsMusic = true},
    {.className = "GamePlaySceneMeeting", .number = 3, .sceneFile = "meeting.csb",
     .nextStores = 1, .nextLevel = 4, .hintFile = "indication.csb", .overlayLevel = 3,
     .homeRestartsMusic = true, .nextRestartsMusic = true},
    {.className = "GamePlaySceneShopping", .number = 4, .sceneFile = "shopping.csb", .hasCapture = false,
     .nextStores = 2, .nextLevel = 5, .hintFile = "indication_0.csb", .overlayLevel = 4,
     .fx = kShoppingFx, .tapEffects = false},
    {.className = "GamePlaySceneInauguration", .number = 5, .sceneFile = "inauguration.csb",
     .nextStores = 1, .nextLevel = 6, .hintFile = "indication_0.csb", .overlayLevel = 5,
     .homeRestartsMusic = true, .nextRestartsMusic = true},
    {.className = "GamePlaySceneCakeMaking", .number = 6, .sceneFile = "cakeMaking.csb",
     .nextStores = 1, .nextLevel = 7, .hintFile = "indication_0.csb", .overlayLevel = 6,
     .homeRestartsMusic = true, .nextRestartsMusic = true},
    // Next does the same clean-up as home, music included.
    {.className = "GamePlaySceneSpa", .number = 7, .sceneFile = "spa.csb",
     .sound = {60, 460}, .next = {900, 60},
     .nextStores = 1, .nextLevel = 8, .hintFile = "indication_0.csb", .overlayLevel = 7,
     .homeRestartsMusic = true, .nextRestartsMusic = true},
    {.className = "GamePlaySceneMakeUp", .number = 8, .sceneFile = "makeUp.csb",
     .capture = {900, 460},
     .nextStores = 8, .nextLevel = 9, .ending = LevelEnd::OwnEnd,
     .fx = kItemGridFx, .tapEffects = false},
    {.className = "GamePlaySceneDressUp", .number = 9, .sceneFile = "dressUp.csb",
     .capture = {810, 540},
     .nextStores = 8, .nextLevel = 10, .ending = LevelEnd::OwnEnd,
     .fx = kItemGridFx, .tapEffects = false},
    // Only home starts the music again; next (at scale 0 all level) stores 1 and restarts the party.
    {.className = "GamePlaySceneParty", .number = 10, .sceneFile = "party.csb",
     .sound = {140, 540}, .next = {900, 60}, .nextLook = NextLook::ScaledToZero,
     .nextStores = 1, .nextLevel = 10, .hintFile = "indication_0.csb", .overlayLevel = 10,
     .ending = LevelEnd::DayEnd, .homeRestartsMusic = true},
}};
// clang-format on

}  // namespace

// buildParticles() casts each index from 0 to kFxCount - 1 to Fx and asks here for the file of
// those in the row's mask. A new system therefore needs its enumerator, a case here, a larger
// kFxCount and its bit in kAllSevenFx; FxSet has one bit left. The results are string literals, so
// callers may keep the pointer.
const char* fxFile(Fx fx) {
    switch (fx) {
        case Fx::MoveTrail:
            return "particles/moveParticle.plist";
        case Fx::StarTrail:
            return "particles/effect_touxiang_star.plist";
        case Fx::ArrivalBurst:
            return "particles/endScene.plist";
        case Fx::StepBurst:
            return "particles/sceneEndMini.plist";
        case Fx::TapBurst:
            return "particles/click.plist";
        case Fx::HeartRain:
            return "particles/heartFall.plist";
        case Fx::ChangeBurst:
            return "particles/change.plist";
    }
    // Reached only by a value cast to Fx that matches no enumerator. With no default label above,
    // a compiler can still warn about an enumerator without a case.
    return "";
}

// The number is used directly as the index into kRows, so each row must stand at the position its
// .number states; nothing checks this. The reference points into the constant table and stays
// valid for the whole run, which lets LevelScene keep its address.
const LevelLayout& levelLayout(int number) {
    // With 11 rows, 10 passes while 11 and -1 are caught.
    if (number < 0 || number >= static_cast<int>(kRows.size())) {
        engine::misuse("levelLayout(" + std::to_string(number) + "): a level number 1 … 10, or the map's row 0");
        // If misuse() returns, the caller gets the map's row instead of a read outside the table.
        number = 0;
    }
    return kRows[static_cast<std::size_t>(number)];
}
