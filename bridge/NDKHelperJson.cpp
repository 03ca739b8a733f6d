// The bridge's conversions between jansson values and the engine's dynamic values.
//
// Both walks carry their depth and stop at kMaxValueDepth, so a hostile message nested a thousand
// levels deep costs a bounded stack; what lies deeper becomes a null value (host → game) or is left
// out (game → host), with one log line per conversion.
#include <locale>
#include <sstream>

#include "bridge/NDKHelper.hpp"
#include "engine/base/Trace.hpp"

namespace {

struct Walk {
    bool tooDeep = false;
    bool droppedKinds = false;
    bool droppedText = false;
};

// A real as a default-formatted stream writes it: six significant digits, %g style. The classic
// locale keeps the decimal point a point whatever the process locale says.
std::string realText(double value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

engine::Value fromJson(json_t* json, int depth, Walk& walk);

engine::Value objectFromJson(json_t* json, int depth, Walk& walk) {
    engine::ValueMap map;
    const char* key = nullptr;
    std::size_t keyLength = 0;
    json_t* member = nullptr;
    json_object_keylen_foreach(json, key, keyLength, member) {
        map.insert_or_assign(std::string(key, keyLength), fromJson(member, depth + 1, walk));
    }
    return engine::Value(std::move(map));
}

engine::Value arrayFromJson(json_t* json, int depth, Walk& walk) {
    engine::ValueVector vector;
    vector.reserve(json_array_size(json));
    std::size_t index = 0;
    json_t* element = nullptr;
    json_array_foreach(json, index, element) vector.push_back(fromJson(element, depth + 1, walk));
    return engine::Value(std::move(vector));
}

engine::Value fromJson(json_t* json, int depth, Walk& walk) {
    if (!json) return {};
    bool container = json_is_object(json) || json_is_array(json);
    if (container && depth > kMaxValueDepth) {
        walk.tooDeep = true;
        return {};
    }
    switch (json_typeof(json)) {
        case JSON_OBJECT:
            return objectFromJson(json, depth, walk);
        case JSON_ARRAY:
            return arrayFromJson(json, depth, walk);
        case JSON_STRING:
            return engine::Value(std::string(json_string_value(json), json_string_length(json)));
        case JSON_INTEGER:
            return engine::Value(std::to_string(json_integer_value(json)));
        case JSON_REAL:
            return engine::Value(realText(json_real_value(json)));
        case JSON_TRUE:
            return engine::Value("1");
        case JSON_FALSE:
            return engine::Value("0");
        case JSON_NULL:
            return {};
    }
    return {};
}

json_t* toJson(const engine::Value& value, int depth, Walk& walk);

json_t* objectToJson(const engine::ValueMap& map, int depth, Walk& walk) {
    json_t* object = json_object();
    for (const auto& [key, member] : map) {
        json_t* converted = toJson(member, depth + 1, walk);
        // set_new takes the reference even when it refuses the key (not UTF-8).
        if (converted && json_object_setn_new(object, key.data(), key.size(), converted) != 0) walk.droppedText = true;
    }
    return object;
}

json_t* arrayToJson(const engine::ValueVector& vector, int depth, Walk& walk) {
    json_t* array = json_array();
    for (const engine::Value& element : vector) {
        json_t* converted = toJson(element, depth + 1, walk);
        if (converted) json_array_append_new(array, converted);
    }
    return array;
}

json_t* toJson(const engine::Value& value, int depth, Walk& walk) {
    bool container = value.map() || value.vector();
    if (container && depth > kMaxValueDepth) {
        walk.tooDeep = true;
        return nullptr;
    }
    if (const engine::ValueMap* map = value.map()) return objectToJson(*map, depth, walk);
    if (const engine::ValueVector* vector = value.vector()) return arrayToJson(*vector, depth, walk);
    if (value.type() == engine::Value::Type::String) {
        std::string text = value.asString();
        json_t* string = json_stringn(text.data(), text.size());
        if (!string) walk.droppedText = true;  // not UTF-8
        return string;
    }
    if (!value.isNull()) walk.droppedKinds = true;
    return nullptr;
}

}  // namespace

engine::Value NDKHelper::GetObjectFromJson(const json_t* json) {
    Walk walk;
    // jansson's readers take non-const pointers; nothing here changes the value.
    engine::Value value = fromJson(const_cast<json_t*>(json), 1, walk);
    if (walk.tooDeep)
        engine::logf("bridge: message parameters nested deeper than %d levels; the deeper parts are left out",
                     kMaxValueDepth);
    return value;
}

json_t* NDKHelper::GetJsonFromObject(const engine::Value& object) {
    Walk walk;
    json_t* json = toJson(object, 1, walk);
    if (walk.tooDeep)
        engine::logf("bridge: parameters nested deeper than %d levels; the deeper parts are left out", kMaxValueDepth);
    if (walk.droppedKinds) engine::logf("bridge: a bool or number parameter has no message form and is left out");
    if (walk.droppedText) engine::logf("bridge: a parameter text that is not UTF-8 is left out");
    return json;
}
