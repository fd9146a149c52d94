/*
 * Follows LuaManager through its life: creation, start, calls from C++ into Lua, restart and
 * close. The scripts act as probes: they write to Lua globals such as trace, boots and lastSum,
 * and Eval reads these back as text. Scripts are put on disk before the manager starts, because
 * InitStart is the step that loads and runs them. The manager owns an interpreter, a loader and a
 * driver component on its node, and the tests check that these three appear, get replaced and
 * vanish together.
 */
#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/scene/Node.h"
#include "luabridge/LuaManager.h"
#include "shell/AppConst.h"
#include "shell/RuntimeEnv.h"
#include "shell/Util.h"
#include "shell/XXT.h"
#include "tests/luabridge/manager/ManagerFixture.h"

namespace manager_test {
namespace {

using TvFramework::LuaManager;

// Records the order of the entry points and the script messages.
constexpr const char* kGameMain = R"(
trace = (trace or "") .. "GameMain;"
GameMain = {}
boots = 0
function GameMain.main() trace = trace .. "main;" boots = boots + 1 end
function GameMain.echo(a, b) return a, b, "third" end
function GameMain.add(a, b) lastSum = a + b end
function sendMsg(name, text) lastMsg = tostring(name) .. "|" .. tostring(text) end
)";

class LuaManagerTest : public ManagerFixture {};

TEST_F(LuaManagerTest, CreationBuildsTheInterpreterButRunsNoScript) {
    WriteLuaBundle({{"GameMain", kGameMain}});
    CreateManager();
    ASSERT_TRUE(manager->lua && manager->lua->IsOpen());
    ASSERT_TRUE(manager->loader);
    EXPECT_EQ(LuaManager::Instance(), manager);
    // An empty stack shows that opening the libraries and registering the bindings left no values
    // behind, which would otherwise shift later absolute stack indices.
    EXPECT_EQ(lua_gettop(manager->lua->state()), 0);
    EXPECT_EQ(Eval("trace"), "nil");
    EXPECT_EQ(Eval("Vector3"), "nil") << "the support scripts run only at InitStart";
    EXPECT_FALSE(manager->looper());
    // The check looks in package.loaded rather than calling require, so it proves the native
    // modules are already loaded and not merely available to load.
    for (const char* module : {"pb", "lpeg", "bit", "socket.core", "cjson", "cjson.safe"}) {
        EXPECT_EQ(Eval(std::string("type(package.loaded['") + module + "'])"), "table") << module;
    }
    EXPECT_EQ(Eval("type(LuaBehaviour)"), "table");
    EXPECT_EQ(Eval("type(coroutine.start)"), "function");
}

TEST_F(LuaManagerTest, InitStartRunsGameMainThenMainFromTheEncipheredBundleAndStartsTheDriver) {
    WriteLuaBundle({{"GameMain", kGameMain}});
    StartManager();
    // The chunk appends "GameMain;" when it runs and main appends "main;" when called, so this
    // exact string proves both the order and that each ran once.
    EXPECT_EQ(Eval("trace"), "GameMain;main;");
    EXPECT_EQ(Eval("type(Vector3)"), "table") << "support scripts come from the bundle too";
    ASSERT_NE(manager->looper(), nullptr);
    EXPECT_EQ(manager->looper()->node(), manager->node());
    EXPECT_TRUE(manager->looper()->IsBound());
    ASSERT_EQ(manager->loader->searchPaths().size(), 1u);
    // The stored entry is a pattern in the style of package.path, where the question mark stands
    // for the script name.
    EXPECT_EQ(manager->loader->searchPaths()[0], RuntimeEnv::PatchDataPath() + "lua/?.lua");
    EXPECT_NE(engine::AssetBundle::FindLoaded("lua.vexab"), nullptr);
}

TEST_F(LuaManagerTest, WithoutBundleModeScriptsComeFromTheLooseFiles) {
    AppConst::LuaBundleMode = false;
    WriteLooseScripts({{"GameMain", kGameMain}});
    StartManager();
    EXPECT_EQ(Eval("trace"), "GameMain;main;");
    // With bundle mode off, starting must not open the bundle at all, not just ignore its
    // contents.
    EXPECT_EQ(engine::AssetBundle::FindLoaded("lua.vexab"), nullptr);
}

TEST_F(LuaManagerTest, CallFunctionPassesTypedArgumentsAndReturnsResultsOfTheArrayForm) {
    WriteLuaBundle({{"GameMain", kGameMain}});
    StartManager();
    // The variadic form converts C++ arguments to Lua values and reports only success. Integer 2
    // and double 3.5 arrive as numbers, so the script stores 5.5.
    EXPECT_TRUE(manager->CallFunction("GameMain.add", 2, 3.5));
    EXPECT_EQ(Eval("lastSum"), "5.5");
    EXPECT_TRUE(manager->CallFunction("_G.sendMsg", std::string("CUTSCENE_TALK"), "hello"));
    EXPECT_EQ(Eval("lastMsg"), "CUTSCENE_TALK|hello");
    // With one argument passed, the second parameter is nil inside the script, and tostring turns
    // it into the "nil" seen in the result.
    EXPECT_TRUE(manager->CallFunction("_G.sendMsg", "CUTSCENE_START"));
    EXPECT_EQ(Eval("lastMsg"), "CUTSCENE_START|nil");

    // The braced list selects the form that returns a CallResult with every returned value in
    // order. Echo gives back its two arguments plus "third", so three values are expected, and the
    // size is asserted before they are indexed.
    luabind::CallResult result =
        manager->CallFunction("GameMain.echo", {luabind::LuaValue{std::string("a")}, luabind::LuaValue{2.0}});
    ASSERT_TRUE(result.ok);
    ASSERT_EQ(result.values.size(), 3u);
    EXPECT_EQ(*result.values[0].AsString(), "a");
    EXPECT_EQ(*result.values[1].AsNumber(), 2.0);
    EXPECT_EQ(*result.values[2].AsString(), "third");
}

TEST_F(LuaManagerTest, AMissingFunctionIsReportedAndTheGameGoesOn) {
    WriteLuaBundle({{"GameMain", kGameMain}});
    StartManager();
    EXPECT_FALSE(manager->CallFunction("GameMain.StartGame"));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "GameMain.StartGame"));
    // Here the path already breaks at its first name, not just at the last one, so the lookup must
    // stop at a nil without trying to index it.
    EXPECT_FALSE(manager->CallFunction("Nowhere.at.all", {}).ok);
    EXPECT_TRUE(manager->CallFunction("GameMain.main"));
    // InitStart ran main once and the call above ran it again, so the count is 2. The failed calls
    // before it left the interpreter usable.
    EXPECT_EQ(Eval("boots"), "2");
}

TEST_F(LuaManagerTest, GetLuaTableFindsDottedPathsAndWarnsForMissingOnes) {
    // The extra line is appended to the chunk because it needs the GameMain table created at the
    // chunk's start.
    WriteLuaBundle({{"GameMain", kGameMain + std::string("GameMain.config = { level = 3 }\n")}});
    StartManager();
    luabind::LuaTable config = manager->GetLuaTable("GameMain.config");
    ASSERT_FALSE(config.IsEmpty());
    EXPECT_EQ(*config.Get("level").AsNumber(), 3.0);
    EXPECT_TRUE(manager->GetLuaTable("GameMain.nothing").IsEmpty());
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "GameMain.nothing"));
}

TEST_F(LuaManagerTest, LuaGCCollectsUnreachableValues) {
    WriteLuaBundle({{"GameMain", kGameMain}});
    StartManager();
    // A table with __mode 'v' does not keep its values alive. The inner table is referenced from
    // nowhere else, so a full collection clears the slot and weak[1] reads as nil.
    Run("weak = setmetatable({}, { __mode = 'v' }) weak[1] = {}");
    manager->LuaGC();
    EXPECT_EQ(Eval("weak[1]"), "nil");

    // Util.ClearMemory ends with the manager's LuaGC.
    Run("weak[1] = {}");
    TvFramework::Util::ClearMemory();
    EXPECT_EQ(Eval("weak[1]"), "nil");
}

struct BrokenScriptCase {
    const char* name;
    const char* source;
    const char* logged;  // file and line of the error
};

// Uses WithParamInterface because ManagerFixture already supplies the gtest Test base.
// TestWithParam would bring in a second one.
class BrokenScriptTest : public ManagerFixture, public ::testing::WithParamInterface<BrokenScriptCase> {};

TEST_P(BrokenScriptTest, IsLoggedWithFileAndLineAndTheBootGoesOn) {
    WriteLuaBundle({{"GameMain", GetParam().source}});
    StartManager();
    const std::vector<std::string> errors = log->Messages(engine::LogLevel::Error);
    // One matching message is enough, so further errors caused by the same broken script do not
    // fail the test.
    bool found = false;
    for (const std::string& error : errors) {
        found = found || error.find(GetParam().logged) != std::string::npos;
    }
    EXPECT_TRUE(found) << GetParam().logged << " not in the errors";
    EXPECT_NE(manager->looper(), nullptr) << "the driver still starts";
    EXPECT_TRUE(manager->lua->IsOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, BrokenScriptTest,
    ::testing::Values(
        BrokenScriptCase{"Syntax", "GameMain = {}\nlocal x = = 1\n", "GameMain.lua:2:"},
        BrokenScriptCase{"LoadTime", "GameMain = {}\n\nerror('bad start')\n", "GameMain.lua:3: bad start"},
        BrokenScriptCase{"InMain",
                         "GameMain = {}\nfunction GameMain.main()\n  local t = nil\n  return t.x\nend\n",
                         "GameMain.lua:4:"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LuaManagerTest, AMissingBundleReportsTheMissingScriptsOnly) {
    // No bundle is written, so the only sign of trouble is the error about the script itself. The
    // driver is still expected to start.
    CreateManager();
    manager->InitStart();
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "GameMain"));
    EXPECT_FALSE(log->Contains("Can't Find Lua Bundle"));
    EXPECT_NE(manager->looper(), nullptr);
}

TEST_F(LuaManagerTest, RestartRunsMainInAFreshInterpreterWithTheBundleLoadedAgain) {
    WriteLuaBundle({{"GameMain", kGameMain}});
    StartManager();
    Run("leftover = 'old'");
    // The function, the weak looper reference and the token are all taken before the restart, so
    // that afterwards they can show what happened to the old interpreter and its driver.
    luabind::LuaFunction oldMain = manager->lua->GetFunction("GameMain.main");
    engine::WeakRef<luabind::LuaLooper> oldLooper = manager->looper();
    auto oldToken = manager->lua->token();

    manager->Restart();
    EXPECT_FALSE(oldToken->alive);
    EXPECT_EQ(Eval("leftover"), "nil");
    EXPECT_EQ(Eval("trace"), "GameMain;main;");
    // The count starts again from 0 in the new state, so 1 means main ran once after the restart.
    // A surviving old state would show 2.
    EXPECT_EQ(Eval("boots"), "1");
    EXPECT_NE(manager->looper(), nullptr);
    EXPECT_EQ(oldLooper.Get(), nullptr) << "the old driver is destroyed";
    // Exactly one driver must remain on the node, or the interpreter would be driven twice per
    // frame.
    EXPECT_EQ(manager->node()->GetComponents<luabind::LuaLooper>().size(), 1u);
    EXPECT_FALSE(oldMain.Invoke()) << "the old interpreter's functions do nothing";
    EXPECT_NE(engine::AssetBundle::FindLoaded("lua.vexab"), nullptr);
    // Stepping frames shows that the new driver runs without calling main again.
    StepFrames(2);
    EXPECT_EQ(Eval("boots"), "1");
}

TEST_F(LuaManagerTest, AfterCloseEveryCallDoesNothing) {
    WriteLuaBundle({{"GameMain", kGameMain}});
    StartManager();
    // Held across Close to check that a function handle outliving its interpreter fails to invoke
    // instead of touching the closed state.
    luabind::LuaFunction main = manager->lua->GetFunction("GameMain.main");
    manager->Close();
    EXPECT_FALSE(manager->lua);
    EXPECT_FALSE(manager->loader);
    EXPECT_EQ(manager->looper(), nullptr);
    EXPECT_TRUE(manager->node()->GetComponents<luabind::LuaLooper>().empty());
    EXPECT_EQ(engine::AssetBundle::FindLoaded("lua.vexab"), nullptr) << "closing unloads the Lua bundle";
    // From here on the manager has neither interpreter nor loader, so each entry point has to
    // check for that itself. Calls answer with their failure value: false, a result that is not
    // ok, or an empty table.
    EXPECT_FALSE(manager->CallFunction("GameMain.main"));
    EXPECT_FALSE(manager->CallFunction("GameMain.echo", {luabind::LuaValue{1.0}}).ok);
    EXPECT_TRUE(manager->GetLuaTable("GameMain").IsEmpty());
    EXPECT_FALSE(manager->DoFile("GameMain"));
    // These three return nothing to compare, so the test is simply that they come back without
    // crashing.
    manager->LuaGC();
    manager->UnloadLuaBundle();
    manager->ResetLuaBundle();
    EXPECT_FALSE(main.Invoke());
    StepFrames(2);
}

TEST_F(LuaManagerTest, ResetLuaBundleUnloadsAndLoadsItAgain) {
    WriteLuaBundle({{"GameMain", kGameMain}});
    StartManager();
    engine::AssetBundle* first = engine::AssetBundle::FindLoaded("lua.vexab");
    ASSERT_NE(first, nullptr);
    // The file is rewritten while the first bundle is still loaded. The script "extra" exists only
    // in the new version, so running it proves the contents were read from disk again. Comparing
    // bundle pointers would not, since a new object may reuse the old address.
    WriteLuaBundle({{"GameMain", kGameMain}, {"extra", "extraLoaded = true"}});
    manager->ResetLuaBundle();
    EXPECT_NE(engine::AssetBundle::FindLoaded("lua.vexab"), nullptr);
    EXPECT_TRUE(manager->DoFile("extra"));
    EXPECT_EQ(Eval("extraLoaded"), "true");
}

}  // namespace
}  // namespace manager_test
