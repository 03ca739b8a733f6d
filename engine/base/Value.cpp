// Lenient readers of the dynamic value.
#include "engine/base/Value.hpp"

namespace engine {

// Reads the variant by probing for the kinds each reader can convert, with the fallback for the
// rest. The conversions differ: asInt takes a bool but asReal does not, and asBool takes an
// integer but not a real.
bool Value::asBool(bool fallback) const {
    if (auto* b = std::get_if<bool>(&data_)) return *b;
    if (auto* i = std::get_if<std::int64_t>(&data_)) return *i != 0;
    return fallback;
}

std::int64_t Value::asInt(std::int64_t fallback) const {
    if (auto* i = std::get_if<std::int64_t>(&data_)) return *i;
    if (auto* r = std::get_if<double>(&data_)) {
        // The bounds stay inside the 64-bit range, where the cast is defined, and NaN fails both
        // tests. The cast drops the fraction: -2.9 gives -2.
        if (*r >= -9.2e18 && *r <= 9.2e18) return static_cast<std::int64_t>(*r);
        return fallback;
    }
    if (auto* b = std::get_if<bool>(&data_)) return *b ? 1 : 0;
    return fallback;
}

double Value::asReal(double fallback) const {
    if (auto* r = std::get_if<double>(&data_)) return *r;
    if (auto* i = std::get_if<std::int64_t>(&data_)) return static_cast<double>(*i);
    return fallback;
}

std::string Value::asString(const std::string& fallback) const {
    if (auto* s = std::get_if<std::string>(&data_)) return *s;
    return fallback;
}

const Value& Value::operator[](const std::string& key) const {
    static const Value null;
    if (auto* m = map()) {
        auto it = m->find(key);
        if (it != m->end()) return it->second;
    }
    return null;
}

}  // namespace engine
