#pragma once

#include <span>
#include <string_view>

struct lua_State;

extern "C" {
// Openers of the native modules. Debian's headers for LuaSocket and lua-cjson cannot be
// included on their own (and lack the safe opener), so the signatures are declared here.
int luaopen_pb(lua_State* L);
int luaopen_lpeg(lua_State* L);
int luaopen_bit(lua_State* L);  // LuaJIT's own BitOp, compiled into libluajit
int luaopen_socket_core(lua_State* L);
int luaopen_cjson(lua_State* L);
int luaopen_cjson_safe(lua_State* L);
}

namespace TvFramework {

using LuaOpener = int (*)(lua_State*);

struct NativeLuaModule {
    std::string_view name;
    LuaOpener opener;
    // True for modules that OpenLibs stores itself in the table of loaded modules; the others
    // register themselves from their opener (and so may also set a global, as the Lua 5.1
    // builds of lpeg, bit and socket.core do).
    bool storedInLoaded;
};

// The native modules in the order OpenLibs opens them: "pb", "lpeg", "bit", "socket.core",
// then "cjson" and "cjson.safe".
std::span<const NativeLuaModule> NativeLuaModules();

// Opens the native modules in the interpreter. Each self-registering module is opened the way
// `require` would open it (its name is the opener's argument, and package.loaded[name] ends up
// holding the module even if the opener only registered it under another name); "cjson" and
// "cjson.safe" are stored in package.loaded only and set no global. The Lua stack is left as it
// was. A failing opener (only out of memory in practice) is logged as an error and the rest
// are still opened.
void OpenLibs(lua_State* L);

// Empties package.path and package.cpath, so that nothing is found in the system's Lua
// directories; the script loader installs its own search list.
void ClearSearchPaths(lua_State* L);

}  // namespace TvFramework
