/*
 * Creates and closes Lua interpreters.
 */
#include "luabind/modules/LuaState.h"

#include <lua.hpp>

#include "engine/core/Log.h"
#include "luabind/modules/LuaModules.h"

namespace TvFramework {
namespace {

int OpenStandardLibs(lua_State* L) {
    // The libraries come first, because ClearSearchPaths edits the package table they create.
    luaL_openlibs(L);
    ClearSearchPaths(L);
    return 0;
}

}  // namespace

lua_State* NewLuaState() {
    lua_State* L = luaL_newstate();
    if (L == nullptr) {
        engine::Log::Error("Lua: cannot create the interpreter state");
        return nullptr;
    }
    if (lua_cpcall(L, OpenStandardLibs, nullptr) != 0) {
        // The message belongs to the interpreter, so it is copied into the log before lua_close.
        engine::Log::Error(engine::Concat("Lua: cannot open the standard libraries: ", lua_tostring(L, -1)));
        lua_close(L);
        return nullptr;
    }
    return L;
}

void LuaState::Reset() {
    if (state_ != nullptr) {
        // state_ is nulled before closing, so a repeated Reset does nothing.
        lua_close(std::exchange(state_, nullptr));
    }
}

}  // namespace TvFramework
