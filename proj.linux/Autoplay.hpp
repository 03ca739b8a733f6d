// --autoplay: plays the day from launch with the built-in playthrough scripts.
//
// The plan, made before the first frame from what this build and the source tree hold:
//   1. proj.linux/scripts/launch.json: from launch to the ready level map (title, play button, map);
//      without the map, a short built-in stand-in waits for the title; without the title, autoplay
//      lets the launch scenes play and stops there.
//   2. the first level (level 1, or --level N): its hut is tapped when the map is there, otherwise
//      it is started through the level table (see LevelStart.hpp);
//   3. for each level from there on that has a script levels/<ClassName>.play.json: the script, then
//      the overlay's next button ("next_btn" once "levelUp" is up and has settled, with a screenshot
//      of the overlay; the level's own "nextButton" where it has no overlay); a level with no
//      script is skipped by starting the next level that has one through the level table;
//   4. after the last level played, the overlay's home button (or the level's own) back to the map,
//      and a screenshot of it; the party level ends on the snapshot scene by its own script.
// Autoplay ends cleanly (exit 0) where the build or the scripts end, and the summary says where;
// a script step that fails ends it with exit 1. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "proj.linux/ScriptRunner.hpp"

namespace host {

struct AutoplayConfig {
    std::string sourceRoot;  // where proj.linux/scripts/ and levels/ are
    int firstLevel = 1;
    bool haveTitle = true;  // the build has MainMenu
    bool haveMap = true;    // the build has GamePlaySceneSelection
    // For tests: level n exists in this build (default: the level table).
    bool (*levelExists)(int level) = nullptr;
};

// What this build holds, for the default plan.
AutoplayConfig defaultAutoplayConfig(const std::string& sourceRoot, int firstLevel);

class Autoplay {
public:
    explicit Autoplay(AutoplayConfig config);

    // Call before every frame step.
    void advance();
    bool finished() const { return finished_; }
    bool failed() const { return failed_; }
    // One line: what was played and where it stopped (or why it failed).
    std::string result() const;
    ScriptRunner& runner() { return runner_; }
    // The plan as labels, in order (for the summary and the tests).
    std::vector<std::string> planLabels() const;
    // Each level played so far: when its script began (the level's scene running) and how long it
    // ran, in virtual time.
    struct LevelRun {
        int level = 0;
        double reachedAt = 0;
        double seconds = 0;
    };
    const std::vector<LevelRun>& levelRuns() const { return levelRuns_; }
    // One line per level played: "level 3 GamePlaySceneMeeting: reached at 95.300 s, played in 61.200 s".
    std::vector<std::string> levelLines() const;

private:
    struct Segment {
        enum class Kind { File, Text, Jump, Stop } kind;
        std::string label;
        std::string payload;  // file path, script text, or the reason to stop
        int level = 0;        // the level this segment plays or starts
    };
    void plan();
    void planLevels(int from);
    void addEnterLevel(int level, bool byHut);
    void addBackToMap(int level);
    void addOnByNext(int level);
    bool hasScript(int level) const;
    bool exists(int level) const;
    std::string scriptPath(int level) const;
    bool startSegment();

    AutoplayConfig config_;
    std::vector<Segment> segments_;
    std::size_t current_ = 0;
    bool segmentRunning_ = false;
    bool finished_ = false;
    bool failed_ = false;
    std::string stopReason_;
    std::vector<int> played_;
    std::vector<LevelRun> levelRuns_;
    double segmentStartedAt_ = 0;
    ScriptRunner runner_;
};

}  // namespace host
