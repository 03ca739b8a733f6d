// Level start through the level table, as the map's hut tap would do it.
#include "proj.linux/LevelStart.hpp"

#include <cstdio>

#include "engine/audio/AudioEngine.hpp"
#include "engine/input/EventDispatcher.hpp"
#include "engine/scene/Director.hpp"
#include "services/SettingsKeys.hpp"
#include "shell/LevelRegistry.hpp"

namespace host {

bool startLevel(int level, std::string* problem) {
    const LevelEntry* entry = findLevel(level);
    if (!entry) {
        if (problem)
            *problem = "level " + std::to_string(level) + " (" + levelClassName(level) + ") is not in this build";
        return false;
    }
    // As a hut tap does: the leaving scene's listeners go first, then the level is built (it adds
    // its own listener while it is built).
    engine::Director& director = engine::Director::instance();
    engine::EventDispatcher::instance().removeAllListeners();
    engine::AudioEngine::instance().stopAllEffects();
    setting::cLevel.set(level - 1);
    engine::Scene* scene = entry->create();
    if (!scene) {
        if (problem) *problem = "level " + std::to_string(level) + " (" + entry->className + ") could not be built";
        return false;
    }
    director.replaceScene(scene, kLevelFade);
    std::fprintf(stderr, "tessaly: starting level %d (%s)\n", level, entry->className);
    return true;
}

LevelStartAfterLaunch::LevelStartAfterLaunch(int level) : level_(level) {}

void LevelStartAfterLaunch::advance() {
    if (done_) return;
    engine::Director& d = engine::Director::instance();
    engine::Scene* scene = d.runningScene();
    bool launchOver = scene && !d.inTransition() &&
                      (scene->className() == "MainMenu" || scene->className() == "GamePlaySceneSelection");
    if (!launchOver && d.time() < kLaunchPatience) return;
    done_ = true;
    started_ = startLevel(level_, &problem_);
    if (!started_)
        std::fprintf(stderr, "tessaly: --level %d: %s; the game goes on where it is\n", level_, problem_.c_str());
}

}  // namespace host
