// The scene table of the game. Each class joins as soon as its header is in the tree; until then
// its place is held by the coming-soon scene (levels) or a log line (the title, the exit popup).
#include "shell/Navigation.hpp"

#include "bridge/loadAd.hpp"
#include "engine/base/Trace.hpp"
#include "engine/scene/Scene.hpp"
#include "shell/ComingSoon.hpp"
#include "shell/GamePlaySceneSelection.hpp"
#include "shell/GamePlaySceneSnapShot.hpp"

#if __has_include("shell/MainMenu.hpp")
#include "shell/MainMenu.hpp"
#define TESSALY_HAVE_TITLE 1
#endif
#if __has_include("bridge/exitMenu.hpp")
#include "bridge/exitMenu.hpp"
#define TESSALY_HAVE_EXIT_MENU 1
#endif
#if __has_include("levels/GamePlaySceneWakeUp.hpp")
#include "levels/GamePlaySceneWakeUp.hpp"
#define TESSALY_HAVE_LEVEL_1 1
#endif
#if __has_include("levels/GamePlaySceneEating.hpp")
#include "levels/GamePlaySceneEating.hpp"
#define TESSALY_HAVE_LEVEL_2 1
#endif
#if __has_include("levels/GamePlaySceneMeeting.hpp")
#include "levels/GamePlaySceneMeeting.hpp"
#define TESSALY_HAVE_LEVEL_3 1
#endif
#if __has_include("levels/GamePlaySceneShopping.hpp")
#include "levels/GamePlaySceneShopping.hpp"
#define TESSALY_HAVE_LEVEL_4 1
#endif
#if __has_include("levels/GamePlaySceneInauguration.hpp")
#include "levels/GamePlaySceneInauguration.hpp"
#define TESSALY_HAVE_LEVEL_5 1
#endif
#if __has_include("levels/GamePlaySceneCakeMaking.hpp")
#include "levels/GamePlaySceneCakeMaking.hpp"
#define TESSALY_HAVE_LEVEL_6 1
#endif
#if __has_include("levels/GamePlaySceneSpa.hpp")
#include "levels/GamePlaySceneSpa.hpp"
#define TESSALY_HAVE_LEVEL_7 1
#endif
#if __has_include("levels/GamePlaySceneMakeUp.hpp")
#include "levels/GamePlaySceneMakeUp.hpp"
#define TESSALY_HAVE_LEVEL_8 1
#endif
#if __has_include("levels/GamePlaySceneDressUp.hpp")
#include "levels/GamePlaySceneDressUp.hpp"
#define TESSALY_HAVE_LEVEL_9 1
#endif
#if __has_include("levels/GamePlaySceneParty.hpp")
#include "levels/GamePlaySceneParty.hpp"
#define TESSALY_HAVE_LEVEL_10 1
#endif

namespace {

using SceneFactory = engine::Scene* (*)();

// The level classes by level number; null where the class is not in this build.
constexpr SceneFactory kLevels[11] = {
    nullptr,
#ifdef TESSALY_HAVE_LEVEL_1
    &GamePlaySceneWakeUp::createScene,
#else
    nullptr,
#endif
#ifdef TESSALY_HAVE_LEVEL_2
    &GamePlaySceneEating::createScene,
#else
    nullptr,
#endif
#ifdef TESSALY_HAVE_LEVEL_3
    &GamePlaySceneMeeting::createScene,
#else
    nullptr,
#endif
#ifdef TESSALY_HAVE_LEVEL_4
    &GamePlaySceneShopping::createScene,
#else
    nullptr,
#endif
#ifdef TESSALY_HAVE_LEVEL_5
    &GamePlaySceneInauguration::createScene,
#else
    nullptr,
#endif
#ifdef TESSALY_HAVE_LEVEL_6
    &GamePlaySceneCakeMaking::createScene,
#else
    nullptr,
#endif
#ifdef TESSALY_HAVE_LEVEL_7
    &GamePlaySceneSpa::createScene,
#else
    nullptr,
#endif
#ifdef TESSALY_HAVE_LEVEL_8
    &GamePlaySceneMakeUp::createScene,
#else
    nullptr,
#endif
#ifdef TESSALY_HAVE_LEVEL_9
    &GamePlaySceneDressUp::createScene,
#else
    nullptr,
#endif
#ifdef TESSALY_HAVE_LEVEL_10
    &GamePlaySceneParty::createScene,
#else
    nullptr,
#endif
};

bool validLevel(int level) { return level >= 1 && level <= 10; }

}  // namespace

engine::Scene* createTitleScene() {
#ifdef TESSALY_HAVE_TITLE
    return MainMenu::createScene();
#else
    engine::logf("the title scene MainMenu is not in this build; the level map stands in for it");
    return GamePlaySceneSelection::createScene();
#endif
}

engine::Scene* createMapScene() { return GamePlaySceneSelection::createScene(); }

bool levelInBuild(int level) { return validLevel(level) && kLevels[level] != nullptr; }

engine::Scene* createLevelScene(int level) {
    if (!validLevel(level)) {
        engine::logf("there is no level %d (the levels are 1 … 10); the level map comes instead", level);
        return createMapScene();
    }
    if (SceneFactory factory = kLevels[level]) return factory();
    return ComingSoon::createScene(level);
}

engine::Scene* createSnapshotScene() { return GamePlaySceneSnapShot::createScene(); }

engine::Node* addExitPopup(loadAd* scene) {
    if (!scene) return nullptr;
#ifdef TESSALY_HAVE_EXIT_MENU
    engine::Node* popup = exitMenu::createExitMenu(nullptr, scene);
    if (!popup) return nullptr;
    popup->setGlobalZ(10);
    scene->addChild(popup, 30);
    return popup;
#else
    return nullptr;
#endif
}
