/*
 * Gives each test its own engine, Lua interpreter and data directory, and runs Lua code on behalf
 * of C++ tests. SetUp and TearDown own the directory and the saved platform, while StartEngine and
 * StopEngine build and drop the rest, so Restart can repeat the inner pair and keep the files on
 * disk. Number, String and Bool evaluate an expression by storing it in the global __result and
 * reading that back. Three C functions let scripts report failures and advance frames.
 */
#include "tests/luabind/engine/EngineApiFixture.h"

#include <chrono>
#include <random>
#include <thread>

#include "engine/runtime/Runtime.h"
#include "engine/runtime/Screen.h"
#include "engine/scene/Node.h"
#include "luabind/Coroutines.h"
#include "luabind/LuaLooper.h"
#include "luabind/engine/EngineApi.h"
#include "luabind/modules/LuaModules.h"
#include "tests/luabind/BindingFixture.h"
#include "tests/luabind/LuaTestRunner.h"

namespace engine_api_test {
namespace {

// ADD_FAILURE is not fatal, so the script goes on after a failed check and can report more than
// one.
int ReportFailure(lua_State* L) {
    ADD_FAILURE() << luaL_checkstring(L, 1);
    return 0;
}

// A fractional frame count is cut to an integer, and zero or a negative count runs no frames.
int StepFrames(lua_State* L) {
    const int frames = static_cast<int>(luaL_optnumber(L, 1, 1));
    const double delta = luaL_optnumber(L, 2, 1.0 / 60.0);
    for (int i = 0; i < frames; ++i) {
        engine::Runtime::Step(delta);
    }
    return 0;
}

// The condition is tested before the first frame, so one that already holds costs no step. With
// maxFrames 2 the function is called at most three times. An error inside it passes through
// lua_call to the calling script.
int StepUntil(lua_State* L) {
    luaL_checktype(L, 1, LUA_TFUNCTION);
    const int maxFrames = static_cast<int>(luaL_optnumber(L, 2, 2000));
    for (int i = 0; i <= maxFrames; ++i) {
        // lua_call consumes the function it calls, so a copy is pushed each round and the original
        // stays at index 1.
        lua_pushvalue(L, 1);
        lua_call(L, 0, 1);
        const bool done = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
        if (done) {
            lua_pushboolean(L, 1);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        engine::Runtime::Step(1.0 / 60.0);
    }
    lua_pushboolean(L, 0);
    return 1;
}

}  // namespace

void EngineApiFixture::SetUp() {
    savedPlatform_ = engine::Platform::Current();
    std::random_device random;
    dataDir = std::filesystem::temp_directory_path() / ("tv_engine_api_" + std::to_string(random()));
    std::filesystem::create_directories(dataDir);
    StartEngine();
}

void EngineApiFixture::TearDown() {
    // The engine stops before its directory is deleted. The error_code overload keeps a failed
    // deletion from throwing out of TearDown.
    StopEngine();
    engine::Platform::SetCurrent(savedPlatform_);
    std::error_code ignored;
    std::filesystem::remove_all(dataDir, ignored);
}

void EngineApiFixture::StartEngine() {
    engine::Runtime::Reset();
    // Starts from the saved platform, not the current one, so a platform change made by a test
    // doesn't survive Restart.
    engine::Platform platform = savedPlatform_;
    platform.persistentDataPath = dataDir.string();
    engine::Platform::SetCurrent(platform);
    engine::Screen::SetResolution(800, 600);

    loader = std::make_unique<luabind::LuaFileLoader>();
    loader->AddSearchPath(TvTest::SourcePath("luabind/lua"));
    loader->AddSearchPath(TvTest::SourcePath("tests/luabind/engine"));
    interpreter = std::make_unique<luabind::Interpreter>();
    // A failed ASSERT leaves only this function. After SetUp googletest then skips the test body,
    // but a test that called Restart carries on.
    ASSERT_TRUE(interpreter->IsOpen());
    TvFramework::OpenLibs(L());
    registry = std::make_unique<luabind::Registry>(L());
    RegisterEngineApi(*registry);
    ASSERT_TRUE(interpreter->Start()) << "support scripts failed";

    engine::Node* host = engine::Node::Create("LuaHost");
    auto* looper = host->AddComponent<luabind::LuaLooper>();
    looper->SetInterpreter(*interpreter);
    luabind::RegisterCoroutines(*interpreter, looper);

    lua_pushcfunction(L(), ReportFailure);
    lua_setglobal(L(), "report_failure");
    lua_pushcfunction(L(), StepFrames);
    lua_setglobal(L(), "step_frames");
    lua_pushcfunction(L(), StepUntil);
    lua_setglobal(L(), "step_until");
    lua_pushstring(L(), dataDir.string().c_str());
    lua_setglobal(L(), "TEST_TEMP_DIR");
    ASSERT_TRUE(interpreter->DoFile("../testlib"));
}

// L() reads the interpreter pointer, so it can't be used again until StartEngine has run.
void EngineApiFixture::StopEngine() {
    interpreter.reset();
    registry.reset();
    loader.reset();
    engine::Runtime::Reset();
}

void EngineApiFixture::Restart() {
    StopEngine();
    StartEngine();
}

void EngineApiFixture::Run(const std::string& code) {
    // The leading "=" makes Lua show the chunk name as plain "test" in error messages.
    const bool ok = interpreter->DoString(code, "=test");
    EXPECT_TRUE(ok) << code << "\n" << ::testing::PrintToString(log->Messages(engine::LogLevel::Error));
}

// A result that can't be converted to a number reads as 0.
double EngineApiFixture::Number(const std::string& expression) {
    Run("__result = " + expression);
    lua_getglobal(L(), "__result");
    const double value = lua_tonumber(L(), -1);
    lua_pop(L(), 1);
    return value;
}

// Converting inside Lua gives nil and booleans a text form too. The text is copied before the pop
// because Lua owns the buffer.
std::string EngineApiFixture::String(const std::string& expression) {
    Run("__result = tostring(" + expression + ")");
    lua_getglobal(L(), "__result");
    std::string value = lua_tostring(L(), -1);
    lua_pop(L(), 1);
    return value;
}

// Follows Lua's truth rule: only nil and false are false, so the number 0 counts as true.
bool EngineApiFixture::Bool(const std::string& expression) {
    Run("__result = " + expression);
    lua_getglobal(L(), "__result");
    const bool value = lua_toboolean(L(), -1) != 0;
    lua_pop(L(), 1);
    return value;
}

void EngineApiFixture::RunCase(const std::string& relativePath, const std::string& name) {
    binding_test::RunLuaCase(*interpreter, relativePath, name);
}

std::vector<std::string> LuaCases(const std::string& relativePath) {
    return binding_test::LuaCases(relativePath);
}

}  // namespace engine_api_test
