#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/reflect/FieldType.h"

struct lua_State;

namespace luabind {

// The named values of a bound enum: the reflection's own enum description, so a reflected enum and
// its Lua table share one lookup. Scripts see a global table of the enum's name mapping each name
// to its number; arguments accept either form. Empty until the enum is bound.
struct EnumTag : engine::EnumInfo {
    EnumTag() : engine::EnumInfo({}, {}) {}
    EnumTag(std::string name, std::vector<Entry> entries)
        : engine::EnumInfo(std::move(name), std::move(entries)) {}
};

template <typename E>
EnumTag& EnumTagOf() {
    static EnumTag tag;
    return tag;
}

// An argument of the enum: a number that is one of its values (any integral number when the enum
// admits every integer) or one of its names. An enum that was never registered accepts any
// integral number.
std::int64_t CheckEnum(lua_State* L, int idx, const EnumTag& tag);
int ScoreEnum(lua_State* L, int idx, const EnumTag& tag);

}  // namespace luabind
