// --level N: starting a level without walking the map. It does what a tap on the level's hut does
// (every event listener removed, sound effects stopped, "cLevel" = N − 1, the level's scene in with
// the 0.5 s fade), taking the scene from the level table of shell/LevelRegistry.hpp.
// LevelStartAfterLaunch lets the launch scenes play first: it starts the level once the title or the
// map is ready, or after kLaunchPatience of virtual time when neither has come. Main thread only.
#pragma once

#include <string>

#include "engine/base/Time.hpp"

namespace host {

constexpr engine::Micros kLaunchPatience = 12 * engine::kMicrosPerSecond;
constexpr engine::Micros kLevelFade = engine::kMicrosPerSecond / 2;

// False, with the reason, when the level is not in this build.
bool startLevel(int level, std::string* problem);

class LevelStartAfterLaunch {
public:
    explicit LevelStartAfterLaunch(int level);
    // Call before every frame step until done().
    void advance();
    bool done() const { return done_; }
    bool started() const { return started_; }
    const std::string& problem() const { return problem_; }
    int level() const { return level_; }

private:
    int level_;
    bool done_ = false;
    bool started_ = false;
    std::string problem_;
};

}  // namespace host
