// The table of level scenes by level number (1 … 10): how the game and the hosts start a level
// without knowing the level classes. A level's identity is its row of services/LevelLayout.cpp
// (class name, number, how it ends); the only line a level adds for itself is its registrar, at
// namespace scope in its .cpp:
//     [[maybe_unused]] const bool registered = registerLevel<GamePlaySceneSpa>();
// which records GamePlaySceneSpa::createScene for row GamePlaySceneSpa::kLayoutRow.
//
// The game library is linked whole into every program (CMakeLists.txt), so every registrar runs
// before main(), whether or not anything else refers to its level. Main thread only.
#pragma once

#include <array>

#include "services/LevelLayout.hpp"

namespace engine {
class Scene;
}

using LevelFactory = engine::Scene* (*)();

struct LevelEntry {
    const char* className = "";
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
inline bool registerLevel(int level, LevelFactory factory) {
    if (level < 1 || level > kLevelCount || !factory) return false;
    level_registry_detail::table()[static_cast<std::size_t>(level - 1)] = {levelLayout(level).className, factory};
    return true;
}

template <class Level>
bool registerLevel() {
    return registerLevel(Level::kLayoutRow, &Level::createScene);
}

// The entry of a level, or null when that level is not in this build.
inline const LevelEntry* findLevel(int level) {
    if (level < 1 || level > kLevelCount) return nullptr;
    const LevelEntry& e = level_registry_detail::table()[static_cast<std::size_t>(level - 1)];
    return e.create ? &e : nullptr;
}

// The class name of a level (1 … 10) from its row, whether or not it is in this build (the hosts
// name the playthrough script files after it); "" for any other number.
inline const char* levelClassName(int level) {
    return level >= 1 && level <= kLevelCount ? levelLayout(level).className : "";
}
