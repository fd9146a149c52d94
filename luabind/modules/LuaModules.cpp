/*
 * Opens the native Lua modules in an interpreter and clears its search paths. OpenLibs walks the
 * kModules table and runs OpenOne on each entry in a protected call, so one failing module does
 * not stop the others. package.loaded must exist by then, as it does after NewLuaState.
 */
#include "luabind/modules/LuaModules.h"

#include <array>
#include <lua.hpp>

#include "engine/core/Log.h"

namespace TvFramework {
namespace {

constexpr std::array<NativeLuaModule, 6> kModules{{
    {"pb", luaopen_pb, false},
    {"lpeg", luaopen_lpeg, false},
    {"bit", luaopen_bit, false},
    {"socket.core", luaopen_socket_core, false},
    {"cjson", luaopen_cjson, true},
    {"cjson.safe", luaopen_cjson_safe, true},
}};

// Runs under lua_cpcall so that an error inside an opener cannot reach the panic handler.
// Expects the module as a light userdata argument.
int OpenOne(lua_State* L) {
    // The argument is read before the stack is cleared, so that the fixed slots 1 and 2 below
    // hold.
    const auto* module = static_cast<const NativeLuaModule*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");  // 1: package.loaded
    lua_pushcfunction(L, module->opener);
    lua_pushlstring(L, module->name.data(), module->name.size());
    lua_call(L, 1, 1);  // 2: the module
    lua_pushlstring(L, module->name.data(), module->name.size());
    if (module->storedInLoaded) {
        lua_pushvalue(L, 2);
        lua_rawset(L, 1);
        return 0;
    }
    // As require does: keep what the opener registered, otherwise record its result.
    lua_rawget(L, 1);
    // lua_rawget has replaced the name with package.loaded[name]; nil there means the opener did
    // not register under this name.
    if (lua_isnil(L, -1) && !lua_isnil(L, 2)) {
        lua_pushlstring(L, module->name.data(), module->name.size());
        lua_pushvalue(L, 2);
        lua_rawset(L, 1);
    }
    return 0;
}

}  // namespace

// The span views a constant with static storage, so it stays valid for the whole run.
std::span<const NativeLuaModule> NativeLuaModules() {
    return kModules;
}

void OpenLibs(lua_State* L) {
    const int top = lua_gettop(L);
    for (const NativeLuaModule& module : kModules) {
        if (lua_cpcall(L, OpenOne, const_cast<NativeLuaModule*>(&module)) != 0) {
            const char* message = lua_tostring(L, -1);
            engine::Log::Error(engine::Concat("Lua: cannot open module \"", module.name,
                                              "\": ", message != nullptr ? message : "(no message)"));
        }
        // Drops the error value that a failed lua_cpcall leaves.
        lua_settop(L, top);
    }
}

void ClearSearchPaths(lua_State* L) {
    const int top = lua_gettop(L);
    lua_getglobal(L, "package");
    if (lua_istable(L, -1)) {
        lua_pushliteral(L, "");
        lua_setfield(L, -2, "path");
        lua_pushliteral(L, "");
        lua_setfield(L, -2, "cpath");
    }
    lua_settop(L, top);
}

}  // namespace TvFramework
