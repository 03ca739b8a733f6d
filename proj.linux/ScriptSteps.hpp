// The steps of an input script, parsed from JSON and checked before anything runs, so a typo in a
// script is reported with its step number instead of surfacing half-way through a playthrough.
// The format is documented in docs/script-format.md.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/base/Geometry.hpp"
#include "engine/base/Time.hpp"
#include "engine/base/Value.hpp"

namespace host {

// A node path ("btns/grid/btn_0") or a design-space point.
struct ScriptTarget {
    bool isPoint = false;
    engine::Vec2 point;
    std::string path;
    std::string describe() const;
};

struct ScriptStep {
    enum class Kind { Wait, Frames, Until, Tap, Drag, Rub, Key, Host, Screenshot };
    Kind kind = Kind::Wait;
    std::string text;  // the step as written (compact), for messages

    engine::Micros duration = 0;  // wait
    // until: the event kind (or "node"), the fields that must match, the time limit
    std::string untilKind;
    std::vector<std::pair<std::string, engine::Value>> match;
    engine::Micros within = 0;
    ScriptTarget target;  // tap, drag (from), rub (the surface rubbed)
    ScriptTarget other;   // drag "to", rub "from"
    int count = 0;        // drag steps, rub moves, frames to let pass
    // A drag along a given path (a recording's): the moves between the down and the up.
    bool hasPath = false;
    std::vector<engine::Vec2> path;
    // "at": the frame of each touch (or key press and release), counted from the step's first frame;
    // such a step is played exactly on those frames, also while a scene change fades. Empty: one
    // touch per frame, after any fade.
    std::vector<int> at;
    std::string message;  // host text, screenshot name
};

constexpr double kDefaultWithinSeconds = 30;
// A wait or a time limit longer than a day is a mistake in the script, and far beyond it the
// conversion to whole microseconds would overflow: such steps are refused.
constexpr double kMaxStepSeconds = 24 * 3600;
constexpr int kDefaultDragSteps = 10;
constexpr int kDefaultRubMoves = 60;
// The longest {"frames": N} and the latest frame an "at" may name: a day at 30 frames a second.
constexpr int kMaxStepFrames = 24 * 3600 * 30;
constexpr int kMaxPathPoints = 100000;

struct ParsedScript {
    std::vector<ScriptStep> steps;
    std::string error;  // empty when the whole script is good
};

// `name` prefixes the messages (the file name, usually).
ParsedScript parseScript(const std::string& json, const std::string& name);

}  // namespace host
