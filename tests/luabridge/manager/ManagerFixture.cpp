/*
 * Builds the surroundings a Lua manager test runs in: a throwaway directory acting as platform
 * storage, process-wide shell state put back to defaults, and scripts placed where the manager
 * loads them. The expected order in a test is to write scripts, then create or start the manager,
 * then look into the interpreter through Eval and Run. The platform, RuntimeEnv, AppConst, the XXT
 * key and LuaBehaviour::initialize are global, so setup and teardown both reset the shell values
 * to keep one test from leaking into the next.
 */
#include "tests/luabridge/manager/ManagerFixture.h"

#include <lua.hpp>

#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "engine/assets/AssetBundleWriter.h"
#include "engine/core/Platform.h"
#include "engine/scene/Node.h"
#include "luabridge/LuaBehaviour.h"
#include "luabridge/LuaLoader.h"
#include "shell/AppConst.h"
#include "shell/RuntimeEnv.h"
#include "shell/XXT.h"
#include "tests/luabind/LuaTestRunner.h"

namespace manager_test {

// A missing file is reported as a non-fatal failure and the result is then an empty string, so the
// caller goes on and the test still ends as failed.
std::string ReadSource(const std::string& relative) {
    std::ifstream in(TvTest::SourcePath(relative), std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "missing source file " << relative;
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ManagerFixture::SetUp() {
    EngineFixture::SetUp();
    std::random_device random;
    // The random suffix gives each test its own directory, so runs side by side do not share patch
    // data.
    root_ = std::filesystem::temp_directory_path() / ("luamgr-test-" + std::to_string(random()));
    std::filesystem::create_directories(root_);
    engine::Platform platform;
    platform.kind = engine::PlatformKind::Desktop;
    platform.persistentDataPath = root_.string();
    platform.dataPath = (root_ / "app").string();
    platform.streamingAssetsPath = (root_ / "app" / "StreamingAssets").string();
    engine::Platform::SetCurrent(platform);
    RuntimeEnv::Reset();
    AppConst::Reset();
    XXT::SetKeyString(XXT::DefaultKeyString());
    TvFramework::LuaBehaviour::initialize = false;
    // PatchDir asks RuntimeEnv, so this comes after the platform is set and RuntimeEnv is reset.
    std::filesystem::create_directories(PatchDir());
}

void ManagerFixture::TearDown() {
    EngineFixture::TearDown();
    TvFramework::LuaBehaviour::initialize = false;
    XXT::SetKeyString(XXT::DefaultKeyString());
    RuntimeEnv::Reset();
    AppConst::Reset();
    // With an error_code, remove_all does not throw, so a file that cannot be deleted does not
    // fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::string ManagerFixture::PatchDir() const {
    return RuntimeEnv::PatchDataPath();
}

void ManagerFixture::WriteLuaBundle(const Scripts& scripts, bool encipher, const std::string& fileName) {
    Scripts all;
    for (const std::string& support : luabind::Interpreter::SupportScripts()) {
        all[support] = ReadSource("luabind/lua/" + support);
    }
    // The given scripts go in after the support scripts, so one with the same path replaces the
    // support script.
    for (const auto& [path, source] : scripts) {
        all[path] = source;
    }
    engine::AssetBundleWriter writer("lua.vexab");
    for (const auto& [path, source] : all) {
        std::vector<std::uint8_t> bytes(source.begin(), source.end());
        if (encipher) {
            bytes = XXT::Encrypt(bytes);
        }
        // A fatal assertion only leaves this helper; the calling test carries on and fails later
        // for lack of a bundle.
        ASSERT_TRUE(writer.AddBytes(TvFramework::LuaLoader::ScriptAssetName(path), bytes)) << writer.error();
    }
    std::filesystem::create_directories(PatchDir());
    std::string error;
    // This is plain string concatenation, so the patch path has to end with a separator. fileName
    // changes only the file on disk; the bundle inside keeps the name given to the writer.
    ASSERT_TRUE(writer.WriteToFile(PatchDir() + fileName, error)) << error;
}

void ManagerFixture::WriteLooseScripts(const Scripts& scripts) {
    Scripts all;
    for (const std::string& support : luabind::Interpreter::SupportScripts()) {
        all[support] = ReadSource("luabind/lua/" + support);
    }
    for (const auto& [path, source] : scripts) {
        all[path] = source;
    }
    for (const auto& [path, source] : all) {
        std::filesystem::path file =
            std::filesystem::path(PatchDir()) / "lua" / luabind::StripLuaExtension(path);
        // The operator += lengthens the last component, where /= would start a new one:
        // "lua/GameMain" becomes "lua/GameMain.lua".
        file += ".lua";
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream is flushed and closed at the end of the statement, so the script is
        // complete before a manager reads it.
        std::ofstream(file, std::ios::binary) << source;
    }
}

TvFramework::LuaManager* ManagerFixture::CreateManager() {
    manager = engine::Node::Create("Main")->AddComponent<TvFramework::LuaManager>();
    return manager;
}

TvFramework::LuaManager* ManagerFixture::StartManager() {
    CreateManager();
    manager->InitStart();
    return manager;
}

std::string ManagerFixture::Eval(const std::string& expression) const {
    if (manager == nullptr || !manager->lua || !manager->lua->IsOpen()) {
        return "<closed>";
    }
    lua_State* L = manager->lua->state();
    const int top = lua_gettop(L);
    // Wrapping in tostring makes nil, booleans and userdata come back as text. It looks at its
    // first argument only, so an expression with several results, such as pcall(...), yields just
    // the first.
    const std::string code = "return tostring(" + expression + ")";
    std::string result;
    // A failed load skips the call, and both failures leave their message on top of the stack,
    // which is why one branch serves syntax and runtime errors.
    if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
        result = std::string("<error: ") + lua_tostring(L, -1) + ">";
    } else {
        result = lua_tostring(L, -1);
    }
    // The result is already copied into a std::string; once the stack is cut back, Lua may collect
    // its own string.
    lua_settop(L, top);
    return result;
}

void ManagerFixture::Run(const std::string& code) const {
    ASSERT_TRUE(manager != nullptr && manager->lua && manager->lua->IsOpen());
    ASSERT_TRUE(manager->lua->DoString(code, "=test"));
}

}  // namespace manager_test
