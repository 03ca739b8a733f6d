// A dynamic value: null, bool, integer, real, string, array or dictionary. Used where the engine
// or the game handles data whose shape comes from outside (host messages, trace fields).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;

class Value {
public:
    enum class Type { Null, Bool, Int, Real, String, Vector, Map };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool v) : data_(v) {}
    Value(int v) : data_(static_cast<std::int64_t>(v)) {}
    Value(std::int64_t v) : data_(v) {}
    Value(double v) : data_(v) {}
    Value(const char* v) : data_(std::string(v)) {}
    Value(std::string v) : data_(std::move(v)) {}
    Value(ValueVector v) : data_(std::move(v)) {}
    Value(ValueMap v) : data_(std::move(v)) {}

    Type type() const { return static_cast<Type>(data_.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isNumber() const { return type() == Type::Int || type() == Type::Real; }

    // Lenient readers: a value of another kind gives the fallback.
    bool asBool(bool fallback = false) const;
    std::int64_t asInt(std::int64_t fallback = 0) const;
    double asReal(double fallback = 0) const;
    std::string asString(const std::string& fallback = {}) const;

    const ValueVector* vector() const { return std::get_if<ValueVector>(&data_); }
    const ValueMap* map() const { return std::get_if<ValueMap>(&data_); }
    ValueVector* vector() { return std::get_if<ValueVector>(&data_); }
    ValueMap* map() { return std::get_if<ValueMap>(&data_); }
    // The member of a dictionary, or null.
    const Value& operator[](const std::string& key) const;

    bool operator==(const Value& o) const { return data_ == o.data_; }

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, ValueVector, ValueMap> data_;
};

}  // namespace engine
