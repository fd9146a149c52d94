/*
 * Checks the native Lua modules opened into a fresh interpreter state: their order, where they can
 * be reached, and that states share nothing. Most tests create a LuaState, call OpenLibs on it and
 * run short chunks whose result comes back as a string. Comparing strings lets a script error show
 * up in the failure text in place of the expected value.
 */
#include "luabind/modules/LuaModules.h"

#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>
#include <vector>

#include "luabind/modules/LuaState.h"

namespace {

using TvFramework::LuaState;

// Runs a chunk and gives its last result as text, "nil" for nil, or "error: " and the message.
// Chunks must return a string, number or nil: a boolean or table would make luaL_checkstring raise
// outside a protected call, hence the tostring() in the callers. The whole stack is cleared on
// success.
std::string RunString(lua_State* L, const char* code) {
    if (luaL_dostring(L, code) != 0) {
        std::string error = std::string("error: ") + lua_tostring(L, -1);
        lua_pop(L, 1);
        return error;
    }
    std::string result = lua_isnoneornil(L, -1) ? "nil" : luaL_checkstring(L, -1);
    lua_settop(L, 0);
    return result;
}

TEST(LuaModules, OpensInTheBootOrder) {
    std::vector<std::string> names;
    for (const auto& module : TvFramework::NativeLuaModules()) {
        names.emplace_back(module.name);
    }
    // Comparing whole vectors catches a changed order as well as a missing or additional module.
    EXPECT_EQ(names, (std::vector<std::string>{"pb", "lpeg", "bit", "socket.core", "cjson", "cjson.safe"}));
}

TEST(LuaModules, EachModuleIsLoadedAndTheStackIsKept) {
    LuaState L;
    ASSERT_TRUE(L);
    // Anything an opener left on the stack would raise the top above 1, and one pop too many would
    // remove this value.
    lua_pushliteral(L, "sentinel");
    TvFramework::OpenLibs(L);
    ASSERT_EQ(lua_gettop(L), 1);
    EXPECT_STREQ(lua_tostring(L, 1), "sentinel");
    lua_settop(L, 0);
    for (const auto& module : TvFramework::NativeLuaModules()) {
        const std::string code = "return type(package.loaded['" + std::string(module.name) + "'])";
        EXPECT_EQ(RunString(L, code.c_str()), "table") << module.name;
    }
}

// The openers of lpeg and bit also set globals (Debian's LuaSocket 3 opener does not); the
// JSON modules live only in package.loaded, and "pb" is reached through require.
TEST(LuaModules, GlobalsAreThoseTheOpenersSet) {
    LuaState L;
    TvFramework::OpenLibs(L);
    // Pairs of a chunk and its expected text. cjson.safe must be a table of its own, not a second
    // name for cjson.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"return tostring(lpeg == package.loaded.lpeg)", "true"},
        {"return tostring(bit == package.loaded.bit)", "true"},
        {"return tostring(socket == nil and cjson == nil and pb == nil)", "true"},
        {"return type(package.loaded['socket.core'].gettime)", "function"},
        {"return tostring(require('cjson') == package.loaded.cjson)", "true"},
        {"return tostring(require('cjson.safe') ~= require('cjson'))", "true"},
        {"return tostring(require('pb') == package.loaded.pb)", "true"},
        {"return tostring(require('socket.core') == package.loaded['socket.core'])", "true"},
    };
    for (const auto& [code, expected] : cases) {
        EXPECT_EQ(RunString(L, code), expected) << code;
    }
}

// "bit" must be LuaJIT's own library (a fast function), not a separately linked lua-bitop.
TEST(LuaModules, BitIsLuaJitsBuiltin) {
    LuaState L;
    TvFramework::OpenLibs(L);
    // The text of a function identifies it, so equal texts mean the global and the required table
    // hold the same one.
    EXPECT_EQ(RunString(L, "return tostring(bit.band)"),
              RunString(L, "return tostring(require('bit').band)"));
    EXPECT_NE(RunString(L, "return tostring(bit.band)").find("builtin"), std::string::npos);
}

TEST(LuaModules, SystemLuaDirectoriesAreNotSearched) {
    LuaState L;
    TvFramework::OpenLibs(L);
    // Both search paths are empty, which leaves just the separator.
    EXPECT_EQ(RunString(L, "return package.path .. '|' .. package.cpath"), "|");
    // ltn12 ships in the system Lua directory; it must not be found there.
    EXPECT_EQ(RunString(L, "return tostring(pcall(require, 'ltn12'))"), "false");
}

// Message A is loaded into the first state alone, so encoding it in the second yields nil.
TEST(LuaModules, StatesAreIndependent) {
    LuaState first;
    LuaState second;
    TvFramework::OpenLibs(first);
    TvFramework::OpenLibs(second);
    EXPECT_EQ(
        RunString(first,
                  "return tostring(require('pb').load('syntax = \"proto3\"; message A { int32 x = 1; }'))"),
        "true");
    EXPECT_EQ(RunString(second, "return tostring(require('pb').encode('A', {}))"), "nil");
    // The move hands over the interpreter with its loaded schema and leaves first empty.
    LuaState moved = std::move(first);
    EXPECT_FALSE(first);
    // Field 1 with value 1 takes two bytes in protobuf: the key (1 << 3 | 0 = 8) and the value.
    EXPECT_EQ(RunString(moved, "return #require('pb').encode('A', {x = 1})"), "2");
}

}  // namespace
