/*
 * Converts Lua arguments to enum values, rates arguments for overload choice and publishes enums
 * as global tables of numbers. CheckEnum and ScoreEnum apply the same rules, one raising an error
 * where the other returns -1, so a change to what one accepts belongs in both.
 */
#include "luabind/Enum.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "engine/core/Log.h"
#include "luabind/Registry.h"
#include "luabind/Stack.h"

namespace luabind {

namespace {
[[noreturn]] void EnumError(lua_State* L, int idx, const EnumTag& tag, const std::string& got) {
    detail::ArgError(L, idx,
                     (tag.Name().empty() ? std::string("enum") : std::string(tag.Name())) +
                         " expected, got " + got + " (valid: " + tag.NameList() + ")");
}
}  // namespace

// A number must be whole, so 2.5 is an error and not cut to 2. A string is only looked up as a
// name: "2" is not read as the number 2.
std::int64_t CheckEnum(lua_State* L, int idx, const EnumTag& tag) {
    if (lua_type(L, idx) == LUA_TNUMBER) {
        lua_Number n = lua_tonumber(L, idx);
        if (!detail::IsIntegral(n)) {
            EnumError(L, idx, tag, lua_tostring(L, idx));
        }
        auto value = static_cast<std::int64_t>(n);
        // A tag without entries has nothing to check against and lets any whole number through.
        if (!tag.Entries().empty() && !tag.Admits(value)) {
            EnumError(L, idx, tag, std::to_string(value));
        }
        return value;
    }
    if (lua_type(L, idx) == LUA_TSTRING) {
        const char* name = lua_tostring(L, idx);
        if (const engine::EnumInfo::Entry* entry = tag.FindByName(name)) {
            return entry->value;
        }
        EnumError(L, idx, tag, std::string("'") + name + "'");
    }
    EnumError(L, idx, tag, luaL_typename(L, idx));
}

// Rates a fitting number 3, a known name 2 and anything else -1, which rules the overload out.
int ScoreEnum(lua_State* L, int idx, const EnumTag& tag) {
    if (lua_type(L, idx) == LUA_TNUMBER) {
        lua_Number n = lua_tonumber(L, idx);
        if (!detail::IsIntegral(n)) {
            return -1;
        }
        return tag.Entries().empty() || tag.Admits(static_cast<std::int64_t>(n)) ? 3 : -1;
    }
    if (lua_type(L, idx) == LUA_TSTRING) {
        return tag.FindByName(lua_tostring(L, idx)) != nullptr ? 2 : -1;
    }
    return -1;
}

namespace detail {

// luaL_argerror does not return; the abort only makes that plain to the compiler.
void ArgError(lua_State* L, int idx, const std::string& message) {
    luaL_argerror(L, idx, message.c_str());
    std::abort();
}

// For 4 an integer parameter scores 3 and a float one 2; for 4.5 it is 0 against 2. A numeric
// string scores 0 for both, and other values -1.
int ScoreNumber(lua_State* L, int idx, bool integral) {
    int type = lua_type(L, idx);
    if (type == LUA_TNUMBER) {
        if (!integral) {
            return 2;
        }
        // A fraction still converts (cut towards zero) but loses to a float overload.
        return IsIntegral(lua_tonumber(L, idx)) ? 3 : 0;
    }
    return type == LUA_TSTRING && lua_isnumber(L, idx) ? 0 : -1;
}

// Lua turns numbers into strings on demand, so they are accepted at 0, below the 2 or 3 a numeric
// parameter gives.
int ScoreString(lua_State* L, int idx) {
    int type = lua_type(L, idx);
    return type == LUA_TSTRING ? 3 : type == LUA_TNUMBER ? 0 : -1;
}

}  // namespace detail
}  // namespace luabind

namespace luabind::detail {

void BindEnumTable(Registry& registry, EnumTag& tag, const std::string& name,
                   std::vector<EnumTag::Entry> entries, engine::EnumValues values) {
    registry.Record(name, "", ApiKind::Class, ApiAccess::None);
    // Replaces only the EnumInfo part of the tag. `entries` is moved from here, so the loop below
    // reads the tag's own list.
    static_cast<engine::EnumInfo&>(tag) = engine::EnumInfo(name, std::move(entries), values);
    lua_State* L = registry.state();
    lua_createtable(L, 0, static_cast<int>(tag.Entries().size()));
    for (const EnumTag::Entry& entry : tag.Entries()) {
        lua_pushnumber(L, static_cast<lua_Number>(entry.value));
        lua_setfield(L, -2, entry.name.c_str());
        registry.Record(name, entry.name, ApiKind::Enum, ApiAccess::ReadOnly, true);
        registry.SetValueType(ApiType{nullptr, name});
    }
    // Replaces any global that already has this name.
    lua_setglobal(L, name.c_str());
}

// Logs and returns, so the caller carries on without a description.
void UnreflectedEnum(const char* typeName) {
    engine::Log::Error(engine::Concat("Lua: enum ", typeName, " has no reflected description"));
}

}  // namespace luabind::detail
