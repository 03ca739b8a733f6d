// Where a level's scene changes lead: the title, the level map, a level by number, the snapshot
// scene. Those are the shell's scenes, which the level toolkit does not know: the shell hands its
// scene table down (shell/Navigation.cpp installs it as the program starts), so nothing here
// includes shell/. A route asked for before that gives null, with a log line (the scene stays).
// Also the exit popup every scene adds on entering the stage, which needs only the bridge.
// Main thread only.
#pragma once

namespace engine {
class Node;
class Scene;
}  // namespace engine
class loadAd;

class SceneRoutes {
public:
    using Make = engine::Scene* (*)();
    using MakeLevel = engine::Scene* (*)(int level);
    struct Table {
        Make title = nullptr;
        Make map = nullptr;
        MakeLevel level = nullptr;
        Make snapshot = nullptr;
    };

    static void install(const Table& table);
    static engine::Scene* title();
    static engine::Scene* map();
    static engine::Scene* level(int level);
    static engine::Scene* snapshot();
};

// The exit popup on `scene` (global z 10, local z 30), as every scene adds it on entering the
// stage; null when it could not be built.
engine::Node* addExitPopup(loadAd* scene);
