// The scene table of the game: the title, the map, the levels (through the level registry, which
// each level fills in itself), the snapshot scene and the exit popup.
#include "shell/Navigation.hpp"

#include "engine/base/Trace.hpp"
#include "engine/scene/Scene.hpp"
#include "shell/GamePlaySceneSelection.hpp"
#include "shell/GamePlaySceneSnapShot.hpp"
#include "shell/LevelRegistry.hpp"
#include "shell/MainMenu.hpp"

engine::Scene* createTitleScene() { return MainMenu::createScene(); }

engine::Scene* createMapScene() { return GamePlaySceneSelection::createScene(); }

bool levelInBuild(int level) { return findLevel(level) != nullptr; }

engine::Scene* createLevelScene(int level) {
    if (level < 1 || level > kLevelCount) {
        engine::logf("there is no level %d (the levels are 1 … 10); the level map comes instead", level);
        return createMapScene();
    }
    if (const LevelEntry* entry = findLevel(level)) return entry->create();
    // Every level registers itself; only a build that leaves a level's files out gets here.
    engine::logf("level %d (%s) is not in this build; the level map comes instead", level, levelClassName(level));
    return createMapScene();
}

engine::Scene* createSnapshotScene() { return GamePlaySceneSnapShot::createScene(); }

namespace {

// The level toolkit (services/) reaches these scenes through its routes, installed before main()
// runs: the game library is linked whole, as for the level registry.
[[maybe_unused]] const bool routesInstalled =
    (SceneRoutes::install({createTitleScene, createMapScene, createLevelScene, createSnapshotScene}), true);

}  // namespace
