// Script parsing with jansson: one checker per step kind, each returning what is wrong or nothing.
#include "proj.linux/ScriptSteps.hpp"

#include <jansson.h>

#include <cstdio>
#include <memory>

namespace host {
namespace {

using Json = std::unique_ptr<json_t, decltype(&json_decref)>;

// The text quoted in error messages and used for host messages. JSON_ENCODE_ANY also allows a bare
// value, so a step that is just 5 can be quoted. Escaping to ASCII means that cutting the text at
// 160 characters cannot split a multi-byte character. json_dumps() allocates the buffer, which has
// to be freed here.
std::string compact(const json_t* v) {
    char* text = json_dumps(v, JSON_COMPACT | JSON_ENSURE_ASCII | JSON_ENCODE_ANY);
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

// Refuses empty names: "a" and "a/b" pass, while "/a", "a/" and "a//b" do not. resolveNodePath()
// relies on this when it splits at the slashes.
bool validPath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.back() == '/') return false;
    return path.find("//") == std::string::npos;
}

// Like the other readers, returns an empty string on success and the problem otherwise. A missing
// key arrives as null, fails both type checks and gets the last message. `key` serves only the
// wording.
std::string readTarget(const json_t* v, ScriptTarget& out, const char* key) {
    if (json_is_string(v)) {
        out.path = json_string_value(v);
        if (!validPath(out.path)) return std::string("\"") + key + "\" is not a node path like \"a/b/c\"";
        return {};
    }
    if (json_is_array(v) && json_array_size(v) == 2 && json_is_number(json_array_get(v, 0)) &&
        json_is_number(json_array_get(v, 1))) {
        out.isPoint = true;
        out.point = {static_cast<float>(json_number_value(json_array_get(v, 0))),
                     static_cast<float>(json_number_value(json_array_get(v, 1)))};
        return {};
    }
    return std::string("\"") + key + "\" must be a node path or a point [x, y]";
}

// `out` gets the fallback when the key is missing. The lower bound matters later: touchesFor()
// divides by a drag's count and uses a rub's count minus one as an index.
std::string readCount(const json_t* step, const char* key, int fallback, int& out) {
    const json_t* v = json_object_get(step, key);
    out = fallback;
    if (!v) return {};
    if (!json_is_integer(v) || json_integer_value(v) < 1 || json_integer_value(v) > 100000)
        return std::string("\"") + key + "\" must be a whole number from 1 to 100000";
    out = static_cast<int>(json_integer_value(v));
    return {};
}

// "at": one whole frame number per touch, the first 0, never going back, at most a day.
std::string readAt(const json_t* step, std::size_t touches, ScriptStep& s) {
    const json_t* v = json_object_get(step, "at");
    // An empty `at` is what tells the runner to send the touches at its own pace.
    if (!v) return {};
    std::string rule = "\"at\" must list " + std::to_string(touches) +
                       " whole frame numbers (one per touch), from 0, never going back, at most " +
                       std::to_string(kMaxStepFrames);
    if (!json_is_array(v) || json_array_size(v) != touches) return rule;
    for (std::size_t i = 0; i < touches; ++i) {
        const json_t* f = json_array_get(v, i);
        if (!json_is_integer(f)) return rule;
        json_int_t n = json_integer_value(f);
        // For the first entry `before` is 0, which rules out negative numbers. For four touches
        // [0, 3, 3, 9] is accepted, as equal frames are allowed; [0, 5, 4, 9] is refused at the 4.
        json_int_t before = s.at.empty() ? 0 : s.at.back();
        if (n < before || n > kMaxStepFrames || (i == 0 && n != 0)) return rule;
        s.at.push_back(static_cast<int>(n));
    }
    return {};
}

std::string readPath(const json_t* v, ScriptStep& s) {
    const char* rule = "\"path\" must be a list of points [x, y] (at most 100000)";
    if (!json_is_array(v) || json_array_size(v) > static_cast<std::size_t>(kMaxPathPoints)) return rule;
    for (std::size_t i = 0; i < json_array_size(v); ++i) {
        ScriptTarget point;
        // readTarget() would also accept a node path, so the entry must be checked to be a point
        // as well.
        if (!readTarget(json_array_get(v, i), point, "path").empty() || !point.isPoint) return rule;
        s.path.push_back(point.point);
    }
    // Set even for an empty list, which is allowed: such a drag goes down and lifts with no move
    // between. The flag tells that case from a drag without "path".
    s.hasPath = true;
    return {};
}

// Names the first key outside the list, so a misspelt option is refused instead of being ignored.
// The cast is there because jansson's iteration takes a non-const object; nothing is changed.
std::string onlyKeys(const json_t* step, std::initializer_list<const char*> allowed) {
    const char* key;
    json_t* value;
    json_object_foreach(const_cast<json_t*>(step), key, value) {
        bool known = false;
        for (const char* a : allowed) known = known || std::string(key) == a;
        if (!known) return std::string("unexpected key \"") + key + "\"";
    }
    return {};
}

// Integers and reals stay apart here; sameValue() brings them together when comparing. An array,
// object or null gives an empty value, but readUntil() refuses those beforehand.
engine::Value toValue(const json_t* v) {
    if (json_is_string(v)) return engine::Value(std::string(json_string_value(v)));
    if (json_is_integer(v)) return engine::Value(static_cast<std::int64_t>(json_integer_value(v)));
    if (json_is_real(v)) return engine::Value(json_real_value(v));
    if (json_is_boolean(v)) return engine::Value(json_is_true(v));
    return {};
}

std::string readWait(const json_t* step, ScriptStep& s) {
    const json_t* v = json_object_get(step, "wait");
    if (!json_is_number(v) || !(json_number_value(v) >= 0 && json_number_value(v) <= kMaxStepSeconds))
        return "\"wait\" must be a number of seconds from 0 to 86400 (a day)";
    // Seconds become whole microseconds, so 1.5 is stored as 1500000.
    s.duration = engine::secondsToMicros(json_number_value(v));
    return onlyKeys(step, {"wait"});
}

std::string readFrames(const json_t* step, ScriptStep& s) {
    const json_t* v = json_object_get(step, "frames");
    // The range is checked on jansson's wide integer, before the value is narrowed to int.
    if (!json_is_integer(v) || json_integer_value(v) < 1 || json_integer_value(v) > kMaxStepFrames)
        return "\"frames\" must be a whole number of frames from 1 to " + std::to_string(kMaxStepFrames) + " (a day)";
    s.count = static_cast<int>(json_integer_value(v));
    return onlyKeys(step, {"frames"});
}

// Does not end with onlyKeys(), because each key besides "until" and "within" is a field to match.
// {"until": "scene_ready", "is": "Menu", "within": 5} gives the kind "scene_ready", a limit of
// 5000000 microseconds and one pair, name = "Menu".
std::string readUntil(const json_t* step, ScriptStep& s) {
    const json_t* kind = json_object_get(step, "until");
    if (!json_is_string(kind) || json_string_length(kind) == 0)
        return "\"until\" must name an event kind (or \"node\")";
    s.untilKind = json_string_value(kind);
    double within = kDefaultWithinSeconds;
    if (const json_t* w = json_object_get(step, "within")) {
        // At least a microsecond, the resolution of virtual time: less would be no time at all.
        if (!json_is_number(w) || !(json_number_value(w) >= 1e-6 && json_number_value(w) <= kMaxStepSeconds))
            return "\"within\" must be a number of seconds from 0.000001 to 86400 (a day)";
        within = json_number_value(w);
    }
    s.within = engine::secondsToMicros(within);
    const char* key;
    json_t* value;
    json_object_foreach(const_cast<json_t*>(step), key, value) {
        std::string k = key;
        if (k == "until" || k == "within") continue;
        if (!json_is_string(value) && !json_is_number(value) && !json_is_boolean(value))
            return "\"" + k + "\" must be a string, a number or a boolean";
        // "is" is short for "name", so both spellings end up under the same field.
        s.match.emplace_back(k == "is" ? "name" : k, toValue(value));
    }
    if (s.untilKind == "node") {
        // runUntil() takes the first pair as the node path without looking at its key, so there
        // must be exactly this one.
        if (s.match.size() != 1 || s.match[0].first != "name" || !validPath(s.match[0].second.asString()))
            return "\"until\": \"node\" takes exactly \"is\": a node path";
    }
    if (s.untilKind == "settled" && !s.match.empty()) return "\"until\": \"settled\" takes only \"within\"";
    return {};
}

std::string readTap(const json_t* step, ScriptStep& s) {
    if (auto e = readTarget(json_object_get(step, "tap"), s.target, "tap"); !e.empty()) return e;
    // Two touches: down and up.
    if (auto e = readAt(step, 2, s); !e.empty()) return e;
    return onlyKeys(step, {"tap", "at"});
}

std::string readDrag(const json_t* step, ScriptStep& s) {
    if (auto e = readTarget(json_object_get(step, "drag"), s.target, "drag"); !e.empty()) return e;
    if (!json_object_get(step, "to")) return "a drag needs \"to\"";
    if (auto e = readTarget(json_object_get(step, "to"), s.other, "to"); !e.empty()) return e;
    if (const json_t* path = json_object_get(step, "path")) {
        // Both would fix the number of moves, so they exclude each other.
        if (json_object_get(step, "steps")) return "a drag takes \"steps\" or \"path\", not both";
        if (auto e = readPath(path, s); !e.empty()) return e;
    } else if (auto e = readCount(step, "steps", kDefaultDragSteps, s.count); !e.empty()) {
        return e;
    }
    // `count` is read only when there is no path, so the moves must come from the path if there is
    // one. The finger going down and lifting adds two: a drag with 3 steps needs 5 numbers in
    // "at".
    std::size_t moves = s.hasPath ? s.path.size() : static_cast<std::size_t>(s.count);
    if (auto e = readAt(step, moves + 2, s); !e.empty()) return e;
    return onlyKeys(step, {"drag", "to", "steps", "path", "at"});
}

std::string readRub(const json_t* step, ScriptStep& s) {
    if (auto e = readTarget(json_object_get(step, "rub"), s.target, "rub"); !e.empty()) return e;
    if (!json_object_get(step, "from")) return "a rub needs \"from\"";
    if (auto e = readTarget(json_object_get(step, "from"), s.other, "from"); !e.empty()) return e;
    if (auto e = readCount(step, "moves", kDefaultRubMoves, s.count); !e.empty()) return e;
    // "at" is not in the list, so a rub cannot be timed and sends one touch per frame.
    return onlyKeys(step, {"rub", "from", "moves"});
}

std::string readKey(const json_t* step, ScriptStep& s) {
    const json_t* v = json_object_get(step, "key");
    if (!json_is_string(v) || std::string(json_string_value(v)) != "back") return "\"key\" must be \"back\"";
    // The two numbers are for pressing and releasing. Without them the runner does both in one
    // frame.
    if (auto e = readAt(step, 2, s); !e.empty()) return e;
    return onlyKeys(step, {"key", "at"});
}

std::string readHost(const json_t* step, ScriptStep& s) {
    const json_t* v = json_object_get(step, "host");
    // A text is passed on as written, without a check that it is JSON, whereas an object is
    // written out again in compact form.
    if (json_is_string(v))
        s.message.assign(json_string_value(v), json_string_length(v));
    else if (json_is_object(v))
        s.message = compact(v);
    else
        return "\"host\" must be a message object or a text";
    return onlyKeys(step, {"host"});
}

std::string readScreenshot(const json_t* step, ScriptStep& s) {
    const json_t* v = json_object_get(step, "screenshot");
    if (!json_is_string(v) || json_string_length(v) == 0) return "\"screenshot\" must be a non-empty name";
    // `message` holds the shot's name here; the step kind decides how the field is used.
    s.message = json_string_value(v);
    return onlyKeys(step, {"screenshot"});
}

// Ties the key that marks a step to its kind and its reader.
struct KindSpec {
    const char* key;
    ScriptStep::Kind kind;
    std::string (*read)(const json_t*, ScriptStep&);
};

// A new kind needs a row here, a case in runStep() and its name in the list in readStep()'s
// message. The row order decides which key is named first when a step has two.
constexpr KindSpec kKinds[] = {
    {"wait", ScriptStep::Kind::Wait, readWait},
    {"frames", ScriptStep::Kind::Frames, readFrames},
    {"until", ScriptStep::Kind::Until, readUntil},
    {"tap", ScriptStep::Kind::Tap, readTap},
    {"drag", ScriptStep::Kind::Drag, readDrag},
    {"rub", ScriptStep::Kind::Rub, readRub},
    {"key", ScriptStep::Kind::Key, readKey},
    {"host", ScriptStep::Kind::Host, readHost},
    {"screenshot", ScriptStep::Kind::Screenshot, readScreenshot},
};

std::string readStep(const json_t* step, ScriptStep& s) {
    if (!json_is_object(step)) return "a step must be an object";
    const KindSpec* found = nullptr;
    for (const KindSpec& k : kKinds) {
        // The whole table is searched even after a hit, to catch a step with two kinds. {"tap":
        // "a", "wait": 1} is reported as having both "wait" and "tap".
        if (!json_object_get(step, k.key)) continue;
        if (found)
            return std::string("a step does one thing; it has both \"") + found->key + "\" and \"" + k.key + "\"";
        found = &k;
    }
    if (!found) return "no step kind (wait, frames, until, tap, drag, rub, key, host, screenshot)";
    s.kind = found->kind;
    return found->read(step, s);
}

}  // namespace

std::string ScriptTarget::describe() const {
    if (!isPoint) return "\"" + path + "\"";
    char buffer[64];
    // %g drops trailing zeros, so the point 120.5, 80 reads [120.5, 80].
    std::snprintf(buffer, sizeof buffer, "[%g, %g]", static_cast<double>(point.x), static_cast<double>(point.y));
    return buffer;
}

// All or nothing: the first bad step clears those already read, so a caller gets either the steps
// or an error. An empty array is valid and gives neither.
ParsedScript parseScript(const std::string& json, const std::string& name) {
    ParsedScript out;
    json_error_t error;
    // Rejecting duplicates turns a key written twice into an error instead of letting one value
    // silently win. The smart pointer releases the tree on each return path; the steps taken from
    // it below are borrowed and need no release.
    Json root(json_loadb(json.data(), json.size(), JSON_REJECT_DUPLICATES, &error), json_decref);
    if (!root) {
        out.error = name + ": not valid JSON (line " + std::to_string(error.line) + ", column " +
                    std::to_string(error.column) + "): " + error.text;
        return out;
    }
    if (!json_is_array(root.get())) {
        out.error = name + ": a script is a JSON array of steps";
        return out;
    }
    for (std::size_t i = 0; i < json_array_size(root.get()); ++i) {
        const json_t* step = json_array_get(root.get(), i);
        ScriptStep s;
        // Taken before the step is read, so the error message can quote it.
        s.text = compact(step);
        if (std::string problem = readStep(step, s); !problem.empty()) {
            out.error = name + ": step " + std::to_string(i + 1) + " " + s.text.substr(0, 160) + ": " + problem;
            out.steps.clear();
            return out;
        }
        out.steps.push_back(std::move(s));
    }
    return out;
}

}  // namespace host
