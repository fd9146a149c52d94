/*
 * Converts between arrays of floats and Lua tables with named fields, driven by one table of type
 * names and field names. BindValueTypeMetatables copies the metatables from the Lua globals into
 * the registry; PushFloats then attaches them and ScoreFloats compares against them. Run it again
 * if those globals are replaced, since the cached entries do not follow them.
 */
#include "luabind/ValueTypes.h"

#include "luabind/StackGuard.h"

namespace luabind {
namespace {

struct ValueTypeInfo {
    const char* name;
    int count;
    const char* fields[4];
};

// Indexed by the numeric value of ValueType, so the order must match the enum: Color is 4 and
// selects the last row.
constexpr ValueTypeInfo kTypes[] = {
    {"Vector2", 2, {"x", "y", nullptr, nullptr}}, {"Vector3", 3, {"x", "y", "z", nullptr}},
    {"Vector4", 4, {"x", "y", "z", "w"}},         {"Quaternion", 4, {"x", "y", "z", "w"}},
    {"Color", 4, {"r", "g", "b", "a"}},
};

// Registry keys of the cached metatables, one byte each.
const char kMetatableKeys[5] = {};

const ValueTypeInfo& Info(ValueType type) {
    return kTypes[static_cast<int>(type)];
}
void* Key(ValueType type) {
    // Only the address serves as a key; the byte is never written through this pointer.
    return const_cast<char*>(&kMetatableKeys[static_cast<int>(type)]);
}

}  // namespace

void BindValueTypeMetatables(lua_State* L) {
    StackGuard guard(L);
    for (int i = 0; i < 5; ++i) {
        auto type = static_cast<ValueType>(i);
        lua_pushlightuserdata(L, Key(type));
        lua_getglobal(L, Info(type).name);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            // Storing nil clears the key, so a metatable cached by an earlier call does not linger
            // once its global is gone.
            lua_pushnil(L);
        }
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
}

namespace detail {

void PushFloats(lua_State* L, ValueType type, const float* values) {
    const ValueTypeInfo& info = Info(type);
    lua_createtable(L, 0, info.count);
    for (int i = 0; i < info.count; ++i) {
        lua_pushnumber(L, values[i]);
        lua_setfield(L, -2, info.fields[i]);
    }
    lua_pushlightuserdata(L, Key(type));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        lua_setmetatable(L, -2);
    } else {
        lua_pop(L, 1);
    }
}

void CheckFloats(lua_State* L, int idx, ValueType type, float* out) {
    const ValueTypeInfo& info = Info(type);
    // Each lua_getfield below pushes a value, which would shift a relative index. With three
    // values on the stack, -1 becomes 3; pseudo-indices stay as they are.
    if (idx < 0 && idx > LUA_REGISTRYINDEX) {
        idx = lua_gettop(L) + idx + 1;
    }
    if (!lua_istable(L, idx)) {
        ArgTypeError(L, idx, info.name);
    }
    for (int i = 0; i < info.count; ++i) {
        lua_getfield(L, idx, info.fields[i]);
        int fieldType = lua_type(L, -1);
        // The exact type is tested, so a numeric string such as "3" is an error instead of being
        // converted.
        if (fieldType == LUA_TNUMBER) {
            out[i] = static_cast<float>(lua_tonumber(L, -1));
        } else if (fieldType == LUA_TNIL) {
            out[i] = 0.0f;
        } else {
            lua_pop(L, 1);
            ArgTypeError(L, idx, info.name);
        }
        lua_pop(L, 1);
    }
}

int ScoreFloats(lua_State* L, int idx, ValueType type) {
    if (!lua_istable(L, idx)) {
        return -1;
    }
    if (lua_getmetatable(L, idx) == 0) {
        return 1;
    }
    lua_pushlightuserdata(L, Key(type));
    lua_rawget(L, LUA_REGISTRYINDEX);
    // An uncached metatable reads as nil and compares unequal, giving 1. A table carrying the
    // Vector3 metatable scores 3 for Vector3, but 1 for a type with a different metatable.
    bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return same ? 3 : 1;
}

}  // namespace detail
}  // namespace luabind
