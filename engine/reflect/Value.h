#pragma once

#include "engine/math/Glm.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class Object;
struct Value;

// The elements of a list field, in order.
struct ValueList {
    std::vector<Value> items;
};

// The fields of a nested struct, in the order its type declares them (base fields first).
struct ValueStruct {
    std::vector<Value> fields;
};

// A field value with its C++ type erased. The field's FieldType says how to read it: integers and
// enums travel as int64, float and double as double, strings and asset names as std::string,
// colours and rects as vec4 (r,g,b,a and x,y,width,height), object references as an Object pointer
// that is null for an empty reference. Numbers and vectors never allocate, so a property read
// from Lua costs one indirect call and a small copy.
struct Value {
    using Storage = std::variant<std::monostate, bool, std::int64_t, double, std::string, glm::vec2,
                                 glm::vec3, glm::vec4, glm::quat, Object*, ValueList, ValueStruct>;
    Storage data;

    Value() = default;
    Value(bool v) : data(v) {}
    Value(int v) : data(std::int64_t{v}) {}
    Value(std::int64_t v) : data(v) {}
    Value(float v) : data(double{v}) {}
    Value(double v) : data(v) {}
    Value(const char* v) : data(std::string(v)) {}
    Value(std::string v) : data(std::move(v)) {}
    Value(glm::vec2 v) : data(v) {}
    Value(glm::vec3 v) : data(v) {}
    Value(glm::vec4 v) : data(v) {}
    Value(glm::quat v) : data(v) {}
    Value(Object* v) : data(v) {}
    Value(ValueList v) : data(std::move(v)) {}
    Value(ValueStruct v) : data(std::move(v)) {}

    bool IsEmpty() const { return std::holds_alternative<std::monostate>(data); }
    template <typename T>
    bool Is() const {
        return std::holds_alternative<T>(data);
    }
    template <typename T>
    const T* As() const {
        return std::get_if<T>(&data);
    }
    template <typename T>
    T* As() {
        return std::get_if<T>(&data);
    }
    // Numbers read either way: Lua has only doubles, JSON keeps integers apart.
    bool AsNumber(double& out) const;

    // What the value holds, for error messages: "bool", "integer", "number", "string", ...
    const char* HoldsName() const;

    friend bool operator==(const Value& a, const Value& b);
};

inline bool operator==(const ValueList& a, const ValueList& b) {
    return a.items == b.items;
}
inline bool operator==(const ValueStruct& a, const ValueStruct& b) {
    return a.fields == b.fields;
}
inline bool operator==(const Value& a, const Value& b) {
    return a.data == b.data;
}

}  // namespace engine
