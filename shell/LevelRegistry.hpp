// The table of level scenes by level number (1 … 10), for the hosts: the desktop host's --level N
// and its autoplay start a level through it without knowing the level classes.
//
// Each level fills in its own entry with a static registrar in its .cpp:
//     static const bool registered = registerLevel(7, "GamePlaySceneSpa", &GamePlaySceneSpa::createScene);
// The level map and the end-of-level overlay keep calling the level classes directly; this table
// is only a way in for hosts and tests.
//
// Note on static libraries: a registrar runs only if the linker keeps its object file, which it
// does as soon as anything else in the program refers to that level (the map and the overlay refer
// to every level). Main thread only; registrars run before main().
#pragma once

#include <array>
#include <string>

namespace engine {
class Scene;
}

using LevelFactory = engine::Scene* (*)();

struct LevelEntry {
    std::string className;
    LevelFactory create = nullptr;
};

constexpr int kLevelCount = 10;

namespace level_registry_detail {
inline std::array<LevelEntry, kLevelCount>& table() {
    static std::array<LevelEntry, kLevelCount> levels;
    return levels;
}
}  // namespace level_registry_detail

// Returns true so it can initialise a static; a number outside 1 … 10 is refused (false).
inline bool registerLevel(int level, std::string className, LevelFactory factory) {
    if (level < 1 || level > kLevelCount || !factory) return false;
    level_registry_detail::table()[static_cast<std::size_t>(level - 1)] = {std::move(className), factory};
    return true;
}

// The entry of a level, or null when that level is not in this build.
inline const LevelEntry* findLevel(int level) {
    if (level < 1 || level > kLevelCount) return nullptr;
    const LevelEntry& e = level_registry_detail::table()[static_cast<std::size_t>(level - 1)];
    return e.create ? &e : nullptr;
}

// The class names of the ten levels, in level order, whether or not they are in this build
// (the hosts name the playthrough script files after them).
inline const char* levelClassName(int level) {
    static const char* const names[kLevelCount] = {
        "GamePlaySceneWakeUp",       "GamePlaySceneEating",     "GamePlaySceneMeeting", "GamePlaySceneShopping",
        "GamePlaySceneInauguration", "GamePlaySceneCakeMaking", "GamePlaySceneSpa",     "GamePlaySceneMakeUp",
        "GamePlaySceneDressUp",      "GamePlaySceneParty"};
    return level >= 1 && level <= kLevelCount ? names[level - 1] : "";
}
