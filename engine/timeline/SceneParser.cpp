// Scene-file parsing with jansson. Each reader takes the JSON value and a "where" label used in
// log lines (root/btns/grid, tracks[3].keys[1]); a wrong value is reported and skipped, so one bad
// field never costs the rest of the file.
#include "engine/timeline/SceneParser.hpp"

#include <jansson.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/base/Trace.hpp"

namespace engine::scenefile {
namespace {

// Stands in only for an "fps" that is present but rejected; a file without the key keeps the value
// SceneFileData starts with.
constexpr int kDefaultFps = 60;
constexpr int kMaxFps = 1000;
constexpr double kMaxFrame = 10'000'000;  // about 46 hours at 60 fps: anything larger is a typo

// Dropping the last reference to the document frees every value inside it. The pointers the
// readers get from json_object_get and json_array_get are borrowed from it, which is why strings
// are copied into the parsed data and no json_t* is kept there.
struct JsonDeleter {
    void operator()(json_t* j) const { json_decref(j); }
};
using JsonPtr = std::unique_ptr<json_t, JsonDeleter>;

// The value must not be null, because json_typeof reads through the pointer. Callers that report a
// missing field pass json_null() instead.
const char* typeName(const json_t* v) {
    switch (json_typeof(v)) {
        case JSON_OBJECT:
            return "an object";
        case JSON_ARRAY:
            return "an array";
        case JSON_STRING:
            return "a string";
        case JSON_INTEGER:
        case JSON_REAL:
            return "a number";
        case JSON_TRUE:
        case JSON_FALSE:
            return "a boolean";
        case JSON_NULL:
            return "null";
    }
    return "a value";
}

struct NamedEase {
    const char* name;
    Ease ease;
};
// Names are matched exactly, including case, by a linear search in parseKey.
constexpr NamedEase kEases[] = {
    {"linear", Ease::Linear},           {"hold", Ease::Hold},
    {"cubicInOut", Ease::CubicInOut},   {"exponentialInOut", Ease::ExponentialInOut},
    {"bounceInOut", Ease::BounceInOut}, {"sineInOut", Ease::SineInOut},
    {"backOut", Ease::BackOut},
};

struct NamedProperty {
    const char* name;
    Property property;
};
constexpr NamedProperty kProperties[] = {
    {"position", Property::Position}, {"scale", Property::Scale},     {"rotation", Property::Rotation},
    {"opacity", Property::Opacity},   {"visible", Property::Visible}, {"picture", Property::Picture},
    {"color", Property::Color},
};

// Fills one SceneFileData in place and counts what it had to report. The value readers return true
// only when they have written their output; on false the problem is already logged, so callers
// just skip the field.
class Parser {
public:
    explicit Parser(SceneFileData& out) : out_(out) {}

    void parseDocument(json_t* doc);
    int problems() const { return problems_; }

private:
    // Every reported problem goes through here, so the count decides whether parseSceneText ends
    // with a warning for the file.
    void problem(const std::string& where, const std::string& what) {
        ++problems_;
        logf("scene file %s: %s: %s", out_.name.c_str(), where.c_str(), what.c_str());
    }
    void wrongType(const std::string& where, const char* expected, const json_t* got) {
        problem(where, std::string("expected ") + expected + ", got " + typeName(got));
    }

    bool number(json_t* v, const std::string& where, float& out);
    bool integer(json_t* v, const std::string& where, int& out, double lo, double hi);
    bool pair(json_t* v, const std::string& where, Vec2& out);
    bool scale(json_t* v, const std::string& where, Vec2& out);
    bool color(json_t* v, const std::string& where, Color3B& out);
    bool opacity(json_t* v, const std::string& where, std::uint8_t& out);

    void parseNode(json_t* v, const std::string& where, NodeDef& out);
    bool parseNodeField(const char* key, json_t* v, const std::string& where, NodeDef& out);
    void parseChildren(json_t* v, const std::string& where, NodeDef& out);
    void parseAnimations(json_t* v);
    void parseTracks(json_t* v);
    bool parseTrack(json_t* v, const std::string& where, Track& out);
    bool parseKey(json_t* v, const std::string& where, Property property, Key& out);
    bool keyValue(json_t* v, const std::string& where, Property property, Key& out);
    void buildSlices();

    SceneFileData& out_;
    int problems_ = 0;
};

// Accepts integers and reals alike. The limit of 1e9 either way is inclusive, and the result is
// narrowed to float, so large whole numbers may lose their last digits.
bool Parser::number(json_t* v, const std::string& where, float& out) {
    if (!json_is_number(v)) {
        wrongType(where, "a number", v);
        return false;
    }
    double d = json_number_value(v);
    // The finite test is needed on its own: a NaN compares false with 1e9 and would pass the
    // second test.
    if (!std::isfinite(d) || std::fabs(d) > 1e9) {
        problem(where, "number out of range");
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

bool Parser::integer(json_t* v, const std::string& where, int& out, double lo, double hi) {
    if (!json_is_number(v)) {
        wrongType(where, "a whole number", v);
        return false;
    }
    double d = std::round(json_number_value(v));
    // Written as a negated "inside" test so that a NaN, which fails both comparisons, is rejected
    // too.
    if (!(d >= lo && d <= hi)) {
        problem(where, "number out of range");
        return false;
    }
    out = static_cast<int>(d);
    return true;
}

bool Parser::pair(json_t* v, const std::string& where, Vec2& out) {
    if (!json_is_array(v) || json_array_size(v) != 2) {
        wrongType(where, "[x, y]", v);
        return false;
    }
    json_t* x = json_array_get(v, 0);
    json_t* y = json_array_get(v, 1);
    if (!json_is_number(x) || !json_is_number(y)) {
        wrongType(where, "[x, y] of numbers", v);
        return false;
    }
    // Read into a local first, so that a good x followed by an out-of-range y leaves the caller's
    // value whole.
    Vec2 p;
    if (!number(x, where, p.x) || !number(y, where, p.y)) return false;
    out = p;
    return true;
}

// A single number scales both axes: 1.5 gives {1.5, 1.5}. An array goes through pair and must hold
// exactly two numbers.
bool Parser::scale(json_t* v, const std::string& where, Vec2& out) {
    float s = 1;
    if (json_is_number(v)) {
        if (!number(v, where, s)) return false;
        out = {s, s};
        return true;
    }
    if (json_is_array(v)) return pair(v, where, out);
    wrongType(where, "a number or [sx, sy]", v);
    return false;
}

bool Parser::color(json_t* v, const std::string& where, Color3B& out) {
    if (!json_is_array(v) || json_array_size(v) != 3) {
        wrongType(where, "[r, g, b]", v);
        return false;
    }
    // The channels are collected here and copied out together, so a bad third channel does not
    // leave a half-changed colour.
    std::uint8_t c[3];
    for (std::size_t i = 0; i < 3; ++i) {
        int channel = 0;
        // The wide bounds let values outside a byte through to the clamp: 300 becomes 255 and -5
        // becomes 0, without a log line. Only something beyond 1e9, or not a number, is rejected.
        if (!integer(json_array_get(v, i), where, channel, -1e9, 1e9)) return false;
        c[i] = static_cast<std::uint8_t>(std::clamp(channel, 0, 255));
    }
    out = {c[0], c[1], c[2]};
    return true;
}

// Clamps like a colour channel: 260 is stored as 255 and nothing is reported.
bool Parser::opacity(json_t* v, const std::string& where, std::uint8_t& out) {
    int o = 0;
    if (!integer(v, where, o, -1e9, 1e9)) return false;
    out = static_cast<std::uint8_t>(std::clamp(o, 0, 255));
    return true;
}

// --- nodes ---

NodeType nodeTypeOf(const char* name, bool& known) {
    std::string_view t(name);
    known = true;
    if (t == "node") return NodeType::Node;
    if (t == "sprite") return NodeType::Sprite;
    if (t == "particle") return NodeType::Particle;
    if (t == "file") return NodeType::File;
    // The caller needs the flag because the fallback type is also a valid answer for "node".
    known = false;
    return NodeType::Node;
}

// Expects a freshly constructed NodeDef; anything not read keeps its default. The name and type
// are read ahead of the other keys, since JSON keys may come in any order and parseNodeField
// checks the type before it takes "picture", "plist" or "file".
void Parser::parseNode(json_t* v, const std::string& where, NodeDef& out) {
    if (!json_is_object(v)) {
        wrongType(where, "a node object", v);
        return;
    }
    json_t* name = json_object_get(v, "name");
    if (json_is_string(name)) {
        out.name = json_string_value(name);
    } else if (name) {
        wrongType(where + ".name", "a string", name);
    }

    json_t* type = json_object_get(v, "type");
    if (type && !json_is_string(type)) {
        wrongType(where + ".type", "a string", type);
    } else if (type) {
        bool known = false;
        out.type = nodeTypeOf(json_string_value(type), known);
        if (!known) {
            problem(where + ".type",
                    std::string("unknown node type \"") + json_string_value(type) + "\", made a plain node");
        }
    }

    const char* key = nullptr;
    json_t* value = nullptr;
    // Each remaining key stands alone: the result is ignored because a rejected field is already
    // logged and the others must still be read.
    json_object_foreach(v, key, value) {
        std::string_view k(key);
        if (k == "name" || k == "type" || k == "comment") continue;
        parseNodeField(key, value, where + "." + key, out);
    }
    // Checked after the loop, when the resource is final; it is empty if the key was absent or its
    // value was rejected. Turning the node into a plain one keeps TreeBuilder from trying to load
    // a file with no name. A sprite needs no such check, as it may be built without a picture.
    if (out.type == NodeType::File && out.resource.empty()) {
        problem(where, "a \"file\" node needs \"file\": the name of the scene file; made a plain node");
        out.type = NodeType::Node;
    }
    if (out.type == NodeType::Particle && out.resource.empty()) {
        problem(where, "a \"particle\" node needs \"plist\"; made a plain node");
        out.type = NodeType::Node;
    }
}

// Returns false for a field that is not taken (reported).
bool Parser::parseNodeField(const char* key, json_t* v, const std::string& where, NodeDef& out) {
    std::string_view k(key);
    // Marks a field as given only when its reader succeeded. applyFields copies just the marked
    // fields, so on a "file" instance a rejected value leaves the instantiated root's own value in
    // place instead of overwriting it with a default.
    auto set = [&](bool ok, Field f) {
        if (ok) out.fields |= f;
        return ok;
    };
    // Takes the name of the outside file a node is built from. It sets no field bit, as createNode
    // uses the resource directly. An empty string is refused as well, so a non-empty resource
    // means one was really given.
    auto resource = [&](NodeType only, const char* what) {
        if (out.type != only) {
            problem(where, std::string("\"") + key + "\" applies to " + what + " only");
            return false;
        }
        if (!json_is_string(v) || json_string_length(v) == 0) {
            wrongType(where, "a file name", v);
            return false;
        }
        out.resource = json_string_value(v);
        return true;
    };
    if (k == "position") return set(pair(v, where, out.position), kPosition);
    if (k == "anchor") return set(pair(v, where, out.anchor), kAnchor);
    if (k == "scale") return set(scale(v, where, out.scale), kScale);
    if (k == "rotation") return set(number(v, where, out.rotation), kRotation);
    if (k == "opacity") return set(opacity(v, where, out.opacity), kOpacity);
    if (k == "z") return set(integer(v, where, out.z, -1e9, 1e9), kZ);
    if (k == "color") return set(color(v, where, out.color), kColor);
    if (k == "size") {
        // Goes through a Vec2 because pair writes one, and is copied over only on success.
        Vec2 s;
        bool ok = pair(v, where, s);
        if (ok) out.size = {s.x, s.y};
        return set(ok, kSize);
    }
    if (k == "visible") {
        if (!json_is_boolean(v)) {
            wrongType(where, "true or false", v);
            return false;
        }
        out.visible = json_is_true(v);
        return set(true, kVisible);
    }
    if (k == "picture") return resource(NodeType::Sprite, "sprites");
    if (k == "plist") return resource(NodeType::Particle, "particle nodes");
    if (k == "file") return resource(NodeType::File, "\"file\" nodes");
    // Problems inside the children are reported by the nested calls, so this counts as taken even
    // if some of them are skipped.
    if (k == "children") {
        parseChildren(v, where, out);
        return true;
    }
    problem(where, "unknown key");
    return false;
}

// Recurses through parseNode for each child, appending to the node in file order. An entry that is
// not an object is skipped and adds no node.
void Parser::parseChildren(json_t* v, const std::string& where, NodeDef& out) {
    if (!json_is_array(v)) {
        wrongType(where, "an array of nodes", v);
        return;
    }
    // Children are labelled by name where they have one: "root/btns/grid", else by index: "root/#2".
    out.children.reserve(json_array_size(v));
    // Relies on parseNode having built the label as the node's own plus ".children":
    // "root/btns.children" is cut back to "root/btns". A caller passing any other ending would get
    // a wrong label, or an exception from substr if it is too short.
    std::string parent = where.substr(0, where.size() - std::string_view(".children").size());
    for (std::size_t i = 0; i < json_array_size(v); ++i) {
        json_t* child = json_array_get(v, i);
        if (!json_is_object(child)) {
            wrongType(where + "[" + std::to_string(i) + "]", "a node object", child);
            continue;
        }
        json_t* name = json_object_get(child, "name");
        // The index counts entries of the JSON array, including skipped ones, so "#2" is the third
        // entry in the file even if an earlier one was dropped.
        std::string label =
            json_is_string(name) && json_string_length(name) > 0 ? json_string_value(name) : "#" + std::to_string(i);
        // The slot is added first and filled in place. The recursion grows only that child's own
        // list, so the reference to it stays valid.
        out.children.emplace_back();
        parseNode(child, parent + "/" + label, out.children.back());
    }
}

// --- animations and tracks ---

void Parser::parseAnimations(json_t* v) {
    if (!json_is_object(v)) {
        wrongType("animations", "an object of {\"name\": {\"start\": frame, \"end\": frame}}", v);
        return;
    }
    const char* name = nullptr;
    json_t* range = nullptr;
    json_object_foreach(v, name, range) {
        std::string where = std::string("animations.") + name;
        if (!json_is_object(range)) {
            wrongType(where, "{\"start\": frame, \"end\": frame}", range);
            continue;
        }
        Animation a;
        a.name = name;
        json_t* start = json_object_get(range, "start");
        json_t* end = json_object_get(range, "end");
        if (!start || !end) {
            problem(where, "needs both \"start\" and \"end\"");
            continue;
        }
        // Counts keys instead of naming them: start, end and comment make 3 and pass, while start,
        // end and a stray key also make 3 but 2 were expected, so that is reported. The range is
        // still used.
        std::size_t expected = json_object_get(range, "comment") ? 3 : 2;  // a comment is welcome anywhere
        if (json_object_size(range) != expected) problem(where, "only \"start\" and \"end\" are read");
        if (!integer(start, where + ".start", a.start, 0, kMaxFrame) ||
            !integer(end, where + ".end", a.end, 0, kMaxFrame))
            continue;
        // Slices and the timeline's length both need start <= end: 40 to 10 is stored as 10 to 40.
        // Equal frames are allowed and give an animation of length zero.
        if (a.end < a.start) {
            problem(where, "\"end\" is before \"start\"; swapped");
            std::swap(a.start, a.end);
        }
        out_.animations.push_back(std::move(a));
    }
}

void Parser::parseTracks(json_t* v) {
    if (!json_is_array(v)) {
        wrongType("tracks", "an array of tracks", v);
        return;
    }
    out_.tracks.reserve(json_array_size(v));
    for (std::size_t i = 0; i < json_array_size(v); ++i) {
        Track t;
        // Only usable tracks are stored, so positions in the vector can differ from the file: if
        // tracks[0] is rejected, tracks[1] lands at index 0. Log labels use the file's index,
        // slices the stored one.
        if (parseTrack(json_array_get(v, i), "tracks[" + std::to_string(i) + "]", t))
            out_.tracks.push_back(std::move(t));
    }
}

// Returns false when the track cannot be used at all. Unknown keys are reported but do not cost
// the track.
bool Parser::parseTrack(json_t* v, const std::string& where, Track& out) {
    if (!json_is_object(v)) {
        wrongType(where, "a track object", v);
        return false;
    }
    json_t* path = json_object_get(v, "path");
    json_t* property = json_object_get(v, "property");
    json_t* keys = json_object_get(v, "keys");
    const char* key = nullptr;
    json_t* value = nullptr;
    json_object_foreach(v, key, value) {
        std::string_view k(key);
        if (k != "path" && k != "property" && k != "keys" && k != "comment") problem(where + "." + key, "unknown key");
    }
    if (path && !json_is_string(path)) {
        wrongType(where + ".path", "a string", path);
        return false;
    }
    // A missing path is the same as an empty one, which Timeline::resolve takes as the node
    // running the timeline itself.
    out.path = path ? json_string_value(path) : "";
    std::string here = where + " (\"" + out.path + "\")";
    if (!json_is_string(property)) {
        // json_null() stands in for a missing property, since typeName cannot take a null pointer;
        // the log then reads "got null".
        wrongType(here + ".property", "a property name", property ? property : json_null());
        return false;
    }
    auto named = std::find_if(std::begin(kProperties), std::end(kProperties), [&](const NamedProperty& p) {
        return std::string_view(p.name) == json_string_value(property);
    });
    if (named == std::end(kProperties)) {
        problem(here + ".property", std::string("unknown property \"") + json_string_value(property) + "\"");
        return false;
    }
    // Must be known before the keys are read, because it decides what form each key's value has.
    out.property = named->property;
    if (!json_is_array(keys)) {
        wrongType(here + ".keys", "an array of keys", keys ? keys : json_null());
        return false;
    }
    for (std::size_t i = 0; i < json_array_size(keys); ++i) {
        Key k;
        if (parseKey(json_array_get(keys, i), here + ".keys[" + std::to_string(i) + "]", out.property, k))
            out.keys.push_back(std::move(k));
    }
    // Both buildSlices and the timeline's sampling use binary searches that need keys in frame
    // order. The sort is stable, so among keys on the same frame the one written last in the file
    // stays last, and that is the one shown at that frame.
    std::stable_sort(out.keys.begin(), out.keys.end(), [](const Key& a, const Key& b) { return a.frame < b.frame; });
    // A track left with no keys is dropped; if its "keys" array was simply empty, that happens
    // without a log line.
    return !out.keys.empty();
}

// A key without a usable frame or value is rejected, while a bad ease only costs the ease.
bool Parser::parseKey(json_t* v, const std::string& where, Property property, Key& out) {
    if (!json_is_object(v)) {
        wrongType(where, "a key object", v);
        return false;
    }
    const char* key = nullptr;
    json_t* value = nullptr;
    json_object_foreach(v, key, value) {
        std::string_view k(key);
        if (k != "frame" && k != "value" && k != "ease" && k != "comment") problem(where + "." + key, "unknown key");
    }
    json_t* frame = json_object_get(v, "frame");
    json_t* val = json_object_get(v, "value");
    if (!frame || !val) {
        problem(where, "a key needs \"frame\" and \"value\"");
        return false;
    }
    if (!integer(frame, where + ".frame", out.frame, 0, kMaxFrame)) return false;
    if (!keyValue(val, where + ".value", property, out)) return false;
    if (json_t* ease = json_object_get(v, "ease")) {
        auto named = std::find_if(std::begin(kEases), std::end(kEases), [&](const NamedEase& e) {
            // The type test comes first because json_string_value gives null for anything but a
            // string, which must not reach the comparison. An ease of the wrong type therefore
            // ends up as an unknown one.
            return json_is_string(ease) && std::string_view(e.name) == json_string_value(ease);
        });
        if (named == std::end(kEases))
            problem(where + ".ease", "unknown ease, linear used");
        else
            out.ease = named->ease;
    }
    return true;
}

// Packs every property except the picture into the key's three floats, so the timeline can
// interpolate them all with one loop. On failure the caller discards the key.
bool Parser::keyValue(json_t* v, const std::string& where, Property property, Key& out) {
    Vec2 p;
    Color3B c;
    std::uint8_t o = 0;
    switch (property) {
        case Property::Position:
            if (!pair(v, where, p)) return false;
            // The unused third component is set to zero because sampling blends all three.
            out.value = {p.x, p.y, 0};
            return true;
        case Property::Scale:
            if (!scale(v, where, p)) return false;
            out.value = {p.x, p.y, 0};
            return true;
        case Property::Rotation:
            return number(v, where, out.value[0]);
        case Property::Opacity:
            if (!opacity(v, where, o)) return false;
            out.value[0] = o;
            return true;
        case Property::Visible:
            if (!json_is_boolean(v)) {
                wrongType(where, "true or false", v);
                return false;
            }
            // Matches Timeline::show, which treats any non-zero value as visible.
            out.value[0] = json_is_true(v) ? 1.0f : 0.0f;
            return true;
        case Property::Picture:
            if (!json_is_string(v)) {
                wrongType(where, "a picture name", v);
                return false;
            }
            // Kept as a string beside the floats, as pictures switch at a key and are never
            // blended. Unlike a sprite's "picture" field, an empty name is accepted here.
            out.picture = json_string_value(v);
            return true;
        case Property::Color:
            if (!color(v, where, c)) return false;
            // Held as floats so that blends between two colours keep their fractions; the timeline
            // rounds back to bytes when it sets the colour.
            out.value = {static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b)};
            return true;
    }
    return false;
}

// Works out, for each animation, which keys of which tracks lie inside its frames, so that
// playback visits only those. Needs the tracks complete and their keys sorted.
void Parser::buildSlices() {
    // Timeline::gotoFrameAndPause takes the first animation containing a frame, so this order
    // settles which one wins when ranges overlap. The name breaks ties and makes the result
    // independent of the order in the file.
    std::sort(out_.animations.begin(), out_.animations.end(), [](const Animation& a, const Animation& b) {
        return a.start != b.start ? a.start < b.start : a.name < b.name;
    });
    for (Animation& a : out_.animations) {
        for (std::size_t t = 0; t < out_.tracks.size(); ++t) {
            const auto& keys = out_.tracks[t].keys;
            // The two searches give a half-open range that includes keys on both the start and end
            // frames. With keys at 0, 10, 20 and 30 and an animation from 10 to 20, begin is index
            // 1 and end is index 3, so the slice holds the keys at 10 and 20.
            auto begin =
                std::lower_bound(keys.begin(), keys.end(), a.start, [](const Key& k, int f) { return k.frame < f; });
            auto end =
                std::upper_bound(keys.begin(), keys.end(), a.end, [](int f, const Key& k) { return f < k.frame; });
            // With no key inside the range the track gets no slice, so this animation leaves that
            // property alone. It also means a slice is never empty, which sampling depends on when
            // it reads the first key.
            if (begin == end) continue;
            a.slices.push_back({static_cast<std::uint32_t>(t), static_cast<std::uint32_t>(begin - keys.begin()),
                                static_cast<std::uint32_t>(end - keys.begin())});
        }
    }
}

// The caller has checked that the document is an object. Sections are handled in whatever order
// they come, and none may rely on another having been read.
void Parser::parseDocument(json_t* doc) {
    const char* key = nullptr;
    json_t* v = nullptr;
    json_object_foreach(doc, key, v) {
        std::string_view k(key);
        if (k == "version") {
            int version = 0;
            // Another version number is only reported; the rest is read in the same way.
            if (integer(v, "version", version, -1e9, 1e9) && version != 1)
                problem("version", "version " + std::to_string(version) + " is not known; read as version 1");
        } else if (k == "fps") {
            if (!integer(v, "fps", out_.fps, 1, kMaxFps)) out_.fps = kDefaultFps;
        } else if (k == "size") {
            Vec2 s;
            // hasSize guards the size: TreeBuilder uses it only when this is true and the root
            // gives no size of its own.
            out_.hasSize = pair(v, "size", s);
            out_.size = {s.x, s.y};
        } else if (k == "root") {
            parseNode(v, "root", out_.root);
        } else if (k == "animations") {
            parseAnimations(v);
        } else if (k == "tracks") {
            parseTracks(v);
        } else if (k != "comment") {
            problem(key, "unknown key");
        }
    }
    // Has to wait until the loop is over, since "animations" may come before "tracks" in the file.
    buildSlices();
}

}  // namespace

// Callers get an object, not null, for a file that failed, so they can test loaded and still have
// the name for messages. The cache stores it like any other, so the failure is not retried until
// the cache is cleared.
SceneFileDataPtr unloadedSceneData(const std::string& name) {
    auto data = std::make_shared<SceneFileData>();
    data->name = name;
    return data;
}

SceneFileDataPtr parseSceneText(const std::string& name, std::string_view text) {
    json_error_t error;
    // The length is passed along, so the text need not end in a zero byte. Rejecting duplicates
    // makes a repeated key a syntax error instead of letting the later value replace the earlier
    // one, and so guarantees that animation names are unique.
    JsonPtr doc(json_loadb(text.data(), text.size(), JSON_REJECT_DUPLICATES, &error));
    if (!doc) {
        logf("scene file %s: syntax error at line %d, column %d: %s", name.c_str(), error.line, error.column,
             error.text);
        // Logs but does not warn: loadSceneFile, Timeline::load and TreeBuilder each warn when
        // they find data that is not loaded.
        return unloadedSceneData(name);
    }
    if (!json_is_object(doc.get())) {
        logf("scene file %s: the top level must be an object, got %s", name.c_str(), typeName(doc.get()));
        return unloadedSceneData(name);
    }
    auto data = std::make_shared<SceneFileData>();
    // Set before the parser runs, because its log lines take the file name from this object.
    data->name = name;
    // Stays true however many problems follow, so even an empty object {} counts as a loaded file
    // with a plain root node.
    data->loaded = true;
    Parser parser(*data);
    parser.parseDocument(doc.get());
    // Each problem has its own log line, but the file gets a single warning for all of them.
    if (parser.problems() > 0) {
        logf("scene file %s: %d problem(s); the rest of the file is used", name.c_str(), parser.problems());
        warn("scene file", name);
    }
    return data;
}

}  // namespace engine::scenefile
