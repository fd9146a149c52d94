/*
 * Carries C++ callables and std::any values across to Lua. A callable is stored in a userdata that
 * is the upvalue of a C closure, so it lives as long as the closure and is released by __gc. The
 * std::any conversions pick a case by the exact stored type one way and by the Lua type the other.
 */
#include "luabind/Delegate.h"

#include <new>

namespace luabind {
namespace detail {
namespace {

// `invoke` casts the untyped pointer back to the callable's real type, so the two must always be
// set as a pair.
struct HeldFunction {
    int (*invoke)(lua_State*, const void*);
    std::shared_ptr<void> function;
};

// Runs the destructor only; Lua frees the memory of the userdata itself.
int CollectHeld(lua_State* L) {
    static_cast<HeldFunction*>(lua_touserdata(L, 1))->~HeldFunction();
    return 0;
}

int CallHeld(lua_State* L) {
    const auto* held = static_cast<const HeldFunction*>(lua_touserdata(L, lua_upvalueindex(1)));
    ResultGuard guard(L);
    return guard.Return(Protect(L, [&] { return held->invoke(L, held->function.get()); }));
}

// Only the address matters: it is a registry key that no other code can collide with.
const char kHeldMetatableKey = 0;

}  // namespace

void PushStdFunctionClosure(lua_State* L, int (*invoke)(lua_State*, const void*),
                            std::shared_ptr<void> function) {
    void* memory = lua_newuserdata(L, sizeof(HeldFunction));
    new (memory) HeldFunction{invoke, std::move(function)};
    lua_pushlightuserdata(L, const_cast<char*>(&kHeldMetatableKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    // The first call in an interpreter builds the metatable and files it in the registry; later
    // calls find it there.
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_createtable(L, 0, 1);
        lua_pushcfunction(L, CollectHeld);
        lua_setfield(L, -2, "__gc");
        lua_pushlightuserdata(L, const_cast<char*>(&kHeldMetatableKey));
        // rawset consumes the key and this copy, leaving the original table on top for
        // lua_setmetatable.
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    lua_setmetatable(L, -2);
    lua_pushcclosure(L, CallHeld, 1);
}

}  // namespace detail

// any_cast does not convert, so a type not listed, such as unsigned int, ends up as nil.
void Stack<std::any>::Push(lua_State* L, const std::any& value) {
    if (!value.has_value()) {
        lua_pushnil(L);
    } else if (const auto* text = std::any_cast<std::string>(&value)) {
        lua_pushlstring(L, text->data(), text->size());
    } else if (const auto* chars = std::any_cast<const char*>(&value)) {
        Stack<const char*>::Push(L, *chars);
    } else if (const auto* number = std::any_cast<double>(&value)) {
        lua_pushnumber(L, *number);
    } else if (const auto* single = std::any_cast<float>(&value)) {
        lua_pushnumber(L, *single);
    } else if (const auto* integer = std::any_cast<int>(&value)) {
        lua_pushnumber(L, *integer);
    } else if (const auto* wide = std::any_cast<std::int64_t>(&value)) {
        // A double is exact only up to 2^53: 9007199254740993 arrives as 9007199254740992.
        lua_pushnumber(L, static_cast<lua_Number>(*wide));
    } else if (const auto* flag = std::any_cast<bool>(&value)) {
        lua_pushboolean(L, *flag ? 1 : 0);
    } else if (const auto* ref = std::any_cast<LuaRef>(&value)) {
        ref->Push(L);
    } else if (const auto* table = std::any_cast<LuaTable>(&value)) {
        table->Push(L);
    } else if (const auto* function = std::any_cast<LuaFunction>(&value)) {
        function->Push(L);
    } else if (const auto* luaValue = std::any_cast<LuaValue>(&value)) {
        luaValue->Push(L);
    } else {
        // A C++ value the scripts have no type for.
        lua_pushnil(L);
    }
}

// Numbers come back as double whatever they were: an int 3 pushed to Lua returns as 3.0, and
// any_cast<int> on it fails.
std::any Stack<std::any>::Check(lua_State* L, int idx) {
    switch (lua_type(L, idx)) {
        case LUA_TNIL:
        case LUA_TNONE:
            return {};
        case LUA_TBOOLEAN:
            return lua_toboolean(L, idx) != 0;
        case LUA_TNUMBER:
            return static_cast<double>(lua_tonumber(L, idx));
        case LUA_TSTRING: {
            size_t size = 0;
            const char* text = lua_tolstring(L, idx, &size);
            // The explicit length keeps zero bytes inside the string.
            return std::string(text, size);
        }
        default:
            return LuaRef::FromStack(L, idx);
    }
}

}  // namespace luabind
