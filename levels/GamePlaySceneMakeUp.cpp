// GamePlaySceneMakeUp: the level's numbers and files on the free-play pattern.
#include "levels/GamePlaySceneMakeUp.hpp"

#include "shell/LevelRegistry.hpp"

namespace {

// Nothing reads this constant: its initialiser runs the registration as the program's statics are
// set up, and the attribute silences the unused warning.
[[maybe_unused]] const bool registered = registerLevel<GamePlaySceneMakeUp>();

constexpr const char* kHead = "mainGirl/center/body/headB/";

}  // namespace

FreePlayLevel::Setup GamePlaySceneMakeUp::setup() const {
    Setup s;
    // The six slots form two rows of three, at y 160 and then y 80, with columns 120.5 apart.
    s.grid = {.categories = 6,
              .folder = "makeUp/item_",
              .slots = {{{73, 160}, {193.5f, 160}, {314, 160}, {73, 80}, {193.5f, 80}, {314, 80}}},
              .buttons = "btn/btn_",
              .buttonHit = HitRule::LayerAsGiven,
              .grid = "btn/grid",
              .pageForward = "next",
              .pageBack = "back",
              .buttonScale = 0.2f,
              .bounceScale = 0.21f};
    s.panel = "btn";
    s.panelFile = "makeUpBtn.csb";
    s.girlFile = "girl_0_makeUp.csb";
    // One path for each of the six categories, the first being
    // "mainGirl/center/body/headB/eyeBro"; std::string is needed because two C strings cannot be
    // joined with +.
    for (const char* part : {"eyeBro", "shade", "lensB/lens", "eyeCover", "eyeShade", "lips"})
        s.targets.push_back(std::string(kHead) + part);
    s.actionOffset = 0;
    s.heartsOn = {1, 3};
    return s;
}
