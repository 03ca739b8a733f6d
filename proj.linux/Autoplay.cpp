// The autoplay plan and its execution, one segment (a script or a level start) at a time.
#include "proj.linux/Autoplay.hpp"

#include <cstdio>
#include <filesystem>

#include "engine/scene/Director.hpp"
#include "proj.linux/LevelStart.hpp"
#include "services/LevelLayout.hpp"
#include "shell/LevelRegistry.hpp"

#if __has_include("shell/MainMenu.hpp")
#define TESSALY_HOST_HAVE_TITLE true
#else
#define TESSALY_HOST_HAVE_TITLE false
#endif
#if __has_include("shell/GamePlaySceneSelection.hpp")
#define TESSALY_HOST_HAVE_MAP true
#else
#define TESSALY_HOST_HAVE_MAP false
#endif

namespace host {
namespace {

bool registered(int level) { return findLevel(level) != nullptr; }

double now() { return engine::microsToSeconds(engine::Director::instance().time()); }

std::string untilScene(int level, int within) {
    return std::string("{\"until\": \"scene\", \"is\": \"") + levelClassName(level) +
           "\", \"within\": " + std::to_string(within) + "}";
}

// Before the map exists: wait for the title and let its intro settle.
const char* kTitleOnly = R"([{"until": "scene_ready", "is": "MainMenu", "within": 15}, {"wait": 3.0}])";
// Without a title scene the launch scenes are all there is.
const char* kLaunchOnly = R"([{"wait": 8.0}])";
// The end-of-level overlay accepts taps a little over 2.3 s after it appears; its screenshot is
// taken then. Levels without the overlay (make-up, dress-up) are left by their own buttons.
std::string leaveLevel(int level, const char* overlayButton, const char* levelButton) {
    if (levelLayout(level).overlayLevel == 0) return std::string(R"([{"tap": ")") + levelButton + R"("}, )";
    return R"([{"until": "node", "is": "levelUp", "within": 60}, {"wait": 2.5}, {"screenshot": "overlay-level-)" +
           std::to_string(level) + R"("}, {"tap": "levelUp/sceneEnd/)" + overlayButton + R"("}, )";
}

}  // namespace

AutoplayConfig defaultAutoplayConfig(const std::string& sourceRoot, int firstLevel) {
    AutoplayConfig c;
    c.sourceRoot = sourceRoot;
    c.firstLevel = firstLevel;
    c.haveTitle = TESSALY_HOST_HAVE_TITLE;
    c.haveMap = TESSALY_HOST_HAVE_MAP;
    return c;
}

Autoplay::Autoplay(AutoplayConfig config) : config_(std::move(config)) {
    if (!config_.levelExists) config_.levelExists = registered;
    plan();
}

std::string Autoplay::scriptPath(int level) const {
    return config_.sourceRoot + "/levels/" + levelClassName(level) + ".play.json";
}

bool Autoplay::hasScript(int level) const { return std::filesystem::is_regular_file(scriptPath(level)); }
bool Autoplay::exists(int level) const { return config_.levelExists(level); }

void Autoplay::plan() {
    if (!config_.haveTitle) {
        segments_.push_back({Segment::Kind::Text, "launch scenes", kLaunchOnly});
        segments_.push_back(
            {Segment::Kind::Stop, "", "after the launch scenes: the title scene MainMenu is not in this build"});
        return;
    }
    if (config_.haveMap)
        segments_.push_back({Segment::Kind::File, "launch", config_.sourceRoot + "/proj.linux/scripts/launch.json"});
    else
        segments_.push_back({Segment::Kind::Text, "launch to the title", kTitleOnly});
    planLevels(config_.firstLevel);
}

void Autoplay::addEnterLevel(int level, bool byHut) {
    std::string label = "enter level " + std::to_string(level);
    if (byHut) {
        std::string text = "[{\"tap\": \"bg/hut_" + std::to_string(level - 1) + "\"}, " + untilScene(level, 5) + "]";
        segments_.push_back({Segment::Kind::Text, label + " by its hut", text, level});
    } else {
        segments_.push_back({Segment::Kind::Jump, label + " through the level table", "", level});
        segments_.push_back(
            {Segment::Kind::Text, "wait for level " + std::to_string(level), "[" + untilScene(level, 5) + "]", level});
    }
}

// The run ends on the map, reached from the last level played by its overlay's home button.
void Autoplay::addBackToMap(int level) {
    std::string text = leaveLevel(level, "home", "homeButton") +
                       R"({"until": "scene_ready", "is": "GamePlaySceneSelection", "within": 5}, {"wait": 4.0}, )" +
                       R"({"screenshot": "map-after-level-)" + std::to_string(level) + R"("}])";
    segments_.push_back({Segment::Kind::Text, "back to the map", text, level});
}

// A level without the overlay (make-up, dress-up) is left by its next button even where no script
// follows: into the next level, where the run stops, or, in a build without that level, to the
// level map, where the game sends a button that leads to a missing level.
void Autoplay::addOnByNext(int level) {
    int following = levelLayout(level).nextLevel;
    std::string text = leaveLevel(level, "next_btn", "nextButton");
    if (exists(following)) {
        text += untilScene(following, 5) + "]";
        segments_.push_back(
            {Segment::Kind::Text, "next button to level " + std::to_string(following), text, following});
        return;
    }
    text += R"({"until": "scene_ready", "is": "GamePlaySceneSelection", "within": 5}, {"wait": 1.0}, )"
            R"({"screenshot": "map-after-level-)" +
            std::to_string(level) + R"("}])";
    segments_.push_back({Segment::Kind::Text,
                         "next button to the map (level " + std::to_string(following) + " is not in this build)", text,
                         level});
}

void Autoplay::planLevels(int from) {
    bool onMap = true;
    for (int level = from; level <= kLevelCount;) {
        // From the map any hut will do; after a level its next button leads to the following one,
        // and any later level can only be started through the level table.
        auto reachable = [&](int n) {
            if (!hasScript(n)) return false;
            if (onMap) return config_.haveMap || exists(n);
            return n == level || exists(n);
        };
        int next = level;
        while (next <= kLevelCount && !reachable(next)) ++next;
        if (next > kLevelCount) {
            if (!onMap && levelLayout(level - 1).overlayLevel == 0)
                addOnByNext(level - 1);
            else if (!onMap && config_.haveMap)
                addBackToMap(level - 1);
            std::string where = !onMap            ? "after level " + std::to_string(level - 1)
                                : config_.haveMap ? std::string("at the map")
                                                  : std::string("at the title");
            segments_.push_back({Segment::Kind::Stop, "",
                                 where + ": no playthrough script (levels/<ClassName>.play.json) for level " +
                                     std::to_string(level) + (level < kLevelCount ? " or later" : "")});
            return;
        }
        bool consecutive = next == level;
        if (onMap) {
            addEnterLevel(next, config_.haveMap);
        } else if (consecutive) {
            std::string text = leaveLevel(level - 1, "next_btn", "nextButton") + untilScene(next, 5) + "]";
            segments_.push_back({Segment::Kind::Text, "next button to level " + std::to_string(next), text, next});
        } else {
            addEnterLevel(next, false);
        }
        segments_.push_back({Segment::Kind::File, "level " + std::to_string(next), scriptPath(next), next});
        onMap = false;
        level = next + 1;
    }
    segments_.push_back({Segment::Kind::Stop, "", "the day was played to the end"});
}

std::vector<std::string> Autoplay::planLabels() const {
    std::vector<std::string> out;
    for (const Segment& s : segments_) out.push_back(s.kind == Segment::Kind::Stop ? "stop: " + s.payload : s.label);
    return out;
}

// Starts the current segment; false when it ended the run (a stop, or a failure to start).
bool Autoplay::startSegment() {
    const Segment& s = segments_[current_];
    switch (s.kind) {
        case Segment::Kind::Stop:
            stopReason_ = s.payload;
            finished_ = true;
            return false;
        case Segment::Kind::Jump: {
            std::string problem;
            if (!startLevel(s.level, &problem)) {
                stopReason_ = problem;
                finished_ = true;
                return false;
            }
            ++current_;
            return true;
        }
        case Segment::Kind::File:
            runner_.loadFile(s.payload);
            segmentStartedAt_ = now();
            break;
        case Segment::Kind::Text:
            runner_.loadText(s.payload, "autoplay (" + s.label + ")");
            break;
    }
    segmentRunning_ = true;
    return true;
}

void Autoplay::advance() {
    while (!finished_ && current_ < segments_.size()) {
        if (!segmentRunning_) {
            if (!startSegment()) return;
            if (!segmentRunning_) continue;  // a level start: straight on to the next segment
        }
        runner_.advance();
        if (runner_.state() == ScriptRunner::State::Running) return;
        segmentRunning_ = false;
        if (runner_.state() == ScriptRunner::State::Failed) {
            failed_ = true;
            finished_ = true;
            return;
        }
        const Segment& done = segments_[current_];
        if (done.kind == Segment::Kind::File && done.level > 0) {
            played_.push_back(done.level);
            levelRuns_.push_back({done.level, segmentStartedAt_, now() - segmentStartedAt_});
        }
        ++current_;
    }
    finished_ = true;
}

std::vector<std::string> Autoplay::levelLines() const {
    std::vector<std::string> out;
    for (const LevelRun& run : levelRuns_) {
        char line[160];
        std::snprintf(line, sizeof line, "level %d %s: reached at %.3f s, played in %.3f s", run.level,
                      levelClassName(run.level), run.reachedAt, run.seconds);
        out.emplace_back(line);
    }
    return out;
}

std::string Autoplay::result() const {
    std::string played = "launch";
    for (int level : played_) played += ", level " + std::to_string(level);
    if (failed_) return "failed (" + played + " played): " + runner_.error();
    if (!finished_) return "running (" + played + " played so far)";
    return "played " + played + "; stopped " + stopReason_;
}

}  // namespace host
