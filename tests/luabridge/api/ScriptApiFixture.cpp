/*
 * Builds a fresh engine and Lua interpreter for each test and gives the tests short ways to run
 * Lua code and read its results. Set-up opens the libraries, registers the script API and only
 * then starts the interpreter, so the support scripts find the bound classes. Values come back
 * through the global __result, which each evaluation overwrites, while expected errors go through
 * a separate protected call that does not fail the test.
 */
#include "tests/luabridge/api/ScriptApiFixture.h"

#include "engine/runtime/Runtime.h"
#include "engine/scene/Object.h"
#include "luabind/modules/LuaModules.h"
#include "luabridge/ScriptApi.h"
#include "tests/luabind/LuaTestRunner.h"

namespace api_test {

void ScriptApiFixture::SetUp() {
    engine::Runtime::Reset();
    loader = std::make_unique<luabind::LuaFileLoader>();
    loader->AddSearchPath(TvTest::SourcePath("luabind/lua"));
    interpreter = std::make_unique<luabind::Interpreter>();
    ASSERT_TRUE(interpreter->IsOpen());
    TvFramework::OpenLibs(L());
    registry = std::make_unique<luabind::Registry>(L());
    TvFramework::RegisterScriptApi(*registry, &systemClasses);
    ASSERT_TRUE(interpreter->Start()) << ::testing::PrintToString(log->Messages(engine::LogLevel::Error));
}

void ScriptApiFixture::TearDown() {
    // The interpreter is closed while the loader and the engine are still there, the reverse of
    // the order in SetUp.
    interpreter.reset();
    loader.reset();
    engine::Runtime::Reset();
}

void ScriptApiFixture::Run(const std::string& code) {
    bool ok = interpreter->DoString(code, "=test");
    EXPECT_TRUE(ok) << code << "\n" << ::testing::PrintToString(log->Messages(engine::LogLevel::Error));
}

std::string ScriptApiFixture::Error(const std::string& code) {
    luabind::StackGuard guard(L());
    if (luaL_loadstring(L(), code.c_str()) != 0) {
        std::string error = lua_tostring(L(), -1);
        lua_pop(L(), 1);
        return "syntax: " + error;
    }
    if (lua_pcall(L(), 0, 0, 0) == 0) {
        return "";
    }
    // Lua can raise any value, for example a table, and lua_tostring would then return null, which
    // std::string must not be given.
    std::string error = lua_isstring(L(), -1) ? lua_tostring(L(), -1) : "(non-string error)";
    lua_pop(L(), 1);
    return error;
}

double ScriptApiFixture::Number(const std::string& expression) {
    Run("__result = " + expression);
    lua_getglobal(L(), "__result");
    double value = lua_tonumber(L(), -1);
    lua_pop(L(), 1);
    return value;
}

std::string ScriptApiFixture::String(const std::string& expression) {
    // tostring turns every value into text, so nil reads as "nil" and not as an empty string.
    Run("__result = tostring(" + expression + ")");
    lua_getglobal(L(), "__result");
    std::string value = lua_isstring(L(), -1) ? lua_tostring(L(), -1) : "";
    lua_pop(L(), 1);
    return value;
}

bool ScriptApiFixture::Bool(const std::string& expression) {
    Run("__result = " + expression);
    lua_getglobal(L(), "__result");
    // Lua truth applies: only nil and false give false, so 0 and '' count as true.
    bool value = lua_toboolean(L(), -1) != 0;
    lua_pop(L(), 1);
    return value;
}

void ScriptApiFixture::SetGlobal(const std::string& name, engine::Object* object) {
    luabind::PushObject(L(), object, nullptr);
    lua_setglobal(L(), name.c_str());
}

}  // namespace api_test
