#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct lua_State;

namespace luabind {

// The named values of a bound enum. Scripts see a global table of the enum's name mapping each
// name to its number; arguments accept either form.
struct EnumTag {
    struct Entry {
        std::string name;
        std::int64_t value;
    };
    std::string name;
    std::vector<Entry> entries;

    const Entry* FindValue(std::int64_t value) const;
    const Entry* FindName(std::string_view name) const;
    // "A, B, C", for errors.
    std::string ValidNames() const;
};

template <typename E>
EnumTag& EnumTagOf() {
    static EnumTag tag;
    return tag;
}

// An argument of the enum: a number that is one of its values or one of its names. An enum that
// was never registered accepts any integral number.
std::int64_t CheckEnum(lua_State* L, int idx, const EnumTag& tag);
int ScoreEnum(lua_State* L, int idx, const EnumTag& tag);

}  // namespace luabind
