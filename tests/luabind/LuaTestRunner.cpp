/*
 * Runs test cases written in Lua as gtest cases. LuaTestCaseNames lists the cases of a script and
 * RunLuaTestCase runs one of them; each opens its own Lua state, so no globals carry over between
 * cases. Both go through LoadScript, which runs testlib.lua and then the script, and leaves the
 * script's case table on top of the stack. A failed check reaches gtest through the global
 * report_failure, and an error that ends a case through the protected call around it.
 */
#include "tests/luabind/LuaTestRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <lua.hpp>
#include <random>

#include "luabind/modules/LuaModules.h"
#include "luabind/modules/LuaState.h"

namespace TvTest {
namespace {

int ReportFailure(lua_State* L) {
    // ADD_FAILURE is not fatal, so the script goes on after a failed check and one run can report
    // several.
    ADD_FAILURE() << luaL_checkstring(L, 1);
    return 0;
}

// The message handler of the protected call. It runs before the stack is unwound, so the traceback
// still shows the failing functions; level 1 leaves out the handler itself.
int Traceback(lua_State* L) {
    const char* message = lua_tostring(L, 1);
    luaL_traceback(L, L, message != nullptr ? message : "(error object is not a string)", 1);
    return 1;
}

// Loads testlib.lua and the script; leaves the script's case table on the stack.
bool LoadScript(lua_State* L, const std::string& scriptPath, std::string& error) {
    // testlib.lua goes first so that its globals exist when the script's top level runs. Its own
    // result stays on the stack below the script's, which is harmless since only the top is used.
    for (const std::string& path : {SourcePath("tests/luabind/testlib.lua"), scriptPath}) {
        // Whichever of the two steps fails leaves its error on top of the stack. Exactly one
        // result is requested, so a script that returns nothing leaves nil and fails the table
        // check below.
        if (luaL_loadfile(L, path.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
            error = lua_tostring(L, -1);
            return false;
        }
    }
    if (!lua_istable(L, -1)) {
        error = scriptPath + " does not return a table of cases";
        return false;
    }
    return true;
}

class TempDirectory {
  public:
    TempDirectory() {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() / ("tv_lua_test_" + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    ~TempDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string String() const { return path_.string(); }

  private:
    std::filesystem::path path_;
};

}  // namespace

std::string SourcePath(const std::string& relative) {
    // An empty variable counts as unset. An empty relative path gives the root with a trailing
    // slash, which is the form TEST_SOURCE_DIR gets.
    const char* root = std::getenv("TV_SOURCE_DIR");
    return std::string(root != nullptr && *root != '\0' ? root : TV_DEFAULT_SOURCE_DIR) + "/" + relative;
}

std::vector<std::string> LuaTestCaseNames(const std::string& scriptPath) {
    TvFramework::LuaState L;
    TvFramework::OpenLibs(L);
    std::string error;
    if (!LoadScript(L, scriptPath, error)) {
        return {"script_loads"};
    }
    std::vector<std::string> names;
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        // The key's type is tested before lua_tostring, because that call would turn a numeric key
        // into a string in place and confuse lua_next.
        if (lua_type(L, -2) == LUA_TSTRING && lua_isfunction(L, -1)) {
            names.emplace_back(lua_tostring(L, -2));
        }
        // Drops the value and keeps the key, which lua_next needs to find the next entry.
        lua_pop(L, 1);
    }
    // lua_next visits keys in no particular order; sorting gives the same list on every run.
    std::sort(names.begin(), names.end());
    return names;
}

void RunLuaTestCase(const std::string& scriptPath, const std::string& caseName) {
    TvFramework::LuaState L;
    ASSERT_TRUE(L);
    TvFramework::OpenLibs(L);
    TempDirectory temp;
    // The globals are set before the script loads, so its top-level code can already use them.
    lua_pushcfunction(L, ReportFailure);
    lua_setglobal(L, "report_failure");
    lua_pushstring(L, temp.String().c_str());
    lua_setglobal(L, "TEST_TEMP_DIR");
    lua_pushstring(L, SourcePath("").c_str());
    lua_setglobal(L, "TEST_SOURCE_DIR");

    std::string error;
    ASSERT_TRUE(LoadScript(L, scriptPath, error)) << error;
    lua_pushcfunction(L, Traceback);
    // The handler now lies on top, which puts the case table at -2. After this push the order is
    // table, handler, function, so -2 in the lua_pcall below is the handler.
    lua_getfield(L, -2, caseName.c_str());
    ASSERT_TRUE(lua_isfunction(L, -1)) << "no case " << caseName;
    if (lua_pcall(L, 0, 0, -2) != 0) {
        ADD_FAILURE() << caseName << " raised: " << lua_tostring(L, -1);
    }
}

}  // namespace TvTest
