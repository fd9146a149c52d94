/*
 * Builds a fresh engine, script loader, interpreter and class registry for each binding test, then
 * evaluates Lua snippets and script cases in that state. SetUp has to finish first, because the
 * helpers all work on the interpreter it creates. Run reports script errors as non-fatal test
 * failures, and the value helpers go through Run and a Lua global to bring results back to C++.
 * RunLuaCase instead loads a script file and calls one named function from the table it returns.
 */
#include "tests/luabind/BindingFixture.h"

#include <algorithm>

#include "luabind/modules/LuaModules.h"
#include "tests/luabind/LuaTestRunner.h"
#include "tests/luabind/TestClasses.h"

namespace binding_test {
namespace {

// Adds a non-fatal failure and returns normally, so the calling script carries on after it.
int ReportFailure(lua_State* L) {
    ADD_FAILURE() << luaL_checkstring(L, 1);
    return 0;
}

}  // namespace

void BindingFixture::SetUp() {
    engine::Runtime::Reset();
    loader = std::make_unique<luabind::LuaFileLoader>();
    // The search paths must be in place before Start and DoFile, which load scripts by name.
    loader->AddSearchPath(TvTest::SourcePath("luabind/lua"));
    loader->AddSearchPath(TvTest::SourcePath("tests/luabind"));
    interpreter = std::make_unique<luabind::Interpreter>();
    ASSERT_TRUE(interpreter->IsOpen());
    TvFramework::OpenLibs(L());
    registry = std::make_unique<luabind::Registry>(L());
    RegisterTestClasses(*registry);
    ASSERT_TRUE(interpreter->Start()) << "support scripts failed";
    lua_pushcfunction(L(), ReportFailure);
    lua_setglobal(L(), "report_failure");
    ASSERT_TRUE(interpreter->DoFile("testlib"));
}

void BindingFixture::TearDown() {
    // Teardown runs against the setup order: the interpreter goes while the loader and the engine
    // state still exist.
    interpreter.reset();
    loader.reset();
    engine::Runtime::Reset();
}

void BindingFixture::Run(const std::string& code) {
    bool ok = interpreter->DoString(code, "=test");
    EXPECT_TRUE(ok) << code << "\n" << ::testing::PrintToString(log->Messages(engine::LogLevel::Error));
}

double BindingFixture::Number(const std::string& expression) {
    Run("__result = " + expression);
    lua_getglobal(L(), "__result");
    double value = lua_tonumber(L(), -1);
    lua_pop(L(), 1);
    return value;
}

// Going through Lua's tostring means nil or a boolean also comes back as text, for example "nil".
// The characters are copied before the pop, while Lua still keeps them alive.
std::string BindingFixture::String(const std::string& expression) {
    Run("__result = tostring(" + expression + ")");
    lua_getglobal(L(), "__result");
    std::string value = lua_tostring(L(), -1);
    lua_pop(L(), 1);
    return value;
}

// Follows Lua truth: only nil and false give false, so an expression yielding 0 is true.
bool BindingFixture::Bool(const std::string& expression) {
    Run("__result = " + expression);
    lua_getglobal(L(), "__result");
    bool value = lua_toboolean(L(), -1) != 0;
    lua_pop(L(), 1);
    return value;
}

std::vector<std::string> LuaCases(const std::string& relativePath) {
    return TvTest::LuaTestCaseNames(TvTest::SourcePath(relativePath));
}

void RunLuaCase(luabind::Interpreter& interpreter, const std::string& relativePath, const std::string& name) {
    lua_State* L = interpreter.state();
    luabind::StackGuard guard(L);
    const std::string path = TvTest::SourcePath(relativePath);
    luabind::BindingState::Get(L).PushTraceback(L);
    // The traceback handler stays at this index for both protected calls. Cutting the stack to
    // handler - 1 therefore drops it with everything pushed after it.
    int handler = lua_gettop(L);
    if (luaL_loadfile(L, path.c_str()) != 0 || lua_pcall(L, 0, 1, handler) != 0) {
        ADD_FAILURE() << lua_tostring(L, -1);
        lua_settop(L, handler - 1);
        return;
    }
    lua_getfield(L, -1, name.c_str());
    if (!lua_isfunction(L, -1)) {
        ADD_FAILURE() << "no case " << name;
        lua_settop(L, handler - 1);
        return;
    }
    if (lua_pcall(L, 0, 0, handler) != 0) {
        ADD_FAILURE() << name << " raised: " << lua_tostring(L, -1);
    }
    lua_settop(L, handler - 1);
}

}  // namespace binding_test
