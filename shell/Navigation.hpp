// Where the game's scene changes lead, in one place: the title, the level map, the ten levels, the
// snapshot scene, and the exit popup every scene adds when it enters the stage.
//
// The levels are started through the level registry (shell/LevelRegistry.hpp); a level left out of
// a build leads back to the level map, with a log line. Main thread only.
#pragma once

#include "services/SceneRoutes.hpp"  // addExitPopup, and the routes the shell installs

engine::Scene* createTitleScene();
engine::Scene* createMapScene();
// Level 1 … 10. Any other number asks for a level that does not exist: logged, and the level map
// comes instead (the day is over).
engine::Scene* createLevelScene(int level);
engine::Scene* createSnapshotScene();
// True when the level's class is in this build.
bool levelInBuild(int level);
