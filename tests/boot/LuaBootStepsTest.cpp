/*
 * Calls the Lua boot steps one by one, without running a boot, and reads the effect back from
 * globals of a real interpreter. InstallLuaBootSteps fills in the steps, then addManagers creates
 * the LuaManager that the others reach through Main::luaMgr, so it has to run before them. The
 * class binder and Main's state are shared by the whole process, so the fixture puts them back
 * around each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boot/BootSteps.h"
#include "boot/Main.h"
#include "engine/scene/Node.h"
#include "luabridge/LuaBehaviour.h"
#include "luabridge/LuaManager.h"
#include "tests/luabridge/manager/ManagerFixture.h"

namespace manager_test {
namespace {

using TvFramework::LuaManager;

class LuaBootStepsTest : public ManagerFixture {
  protected:
    void SetUp() override {
        ManagerFixture::SetUp();
        savedBinder_ = LuaManager::GetClassBinder();
        TvFramework::Main::ResetForTests();
    }
    void TearDown() override {
        ManagerFixture::TearDown();
        LuaManager::SetClassBinder(savedBinder_);
        TvFramework::Main::ResetForTests();
    }

  private:
    LuaManager::ClassBinder savedBinder_;
};

TEST_F(LuaBootStepsTest, TheBootReachesTheManagerThroughItsSteps) {
    WriteLuaBundle({{"GameMain",
                     "GameMain = {} boots = (boots or 0) + 1\n"
                     "function GameMain.main() mainRan = true end\n"
                     "function GameMain.StartGame() started = true end\n"}});
    TvFramework::BootSteps steps;
    std::vector<std::string> order;
    // Set before the install, which has to keep it and run it once the LuaManager is on the node.
    steps.addManagers = [&order](engine::Node& node) {
        order.push_back(node.GetComponent<LuaManager>() != nullptr ? "others after LuaManager"
                                                                   : "others first");
    };
    TvFramework::InstallLuaBootSteps(steps);
    ASSERT_TRUE(steps.addManagers && steps.startLua && steps.restartLua && steps.callLuaFunction &&
                steps.hasLuaManager && steps.setLuaBehaviourInitialize);
    EXPECT_FALSE(steps.hasLuaManager());

    engine::Node* startup = engine::Node::Create("Main");
    steps.addManagers(*startup);
    EXPECT_EQ(order, std::vector<std::string>{"others after LuaManager"});
    manager = dynamic_cast<LuaManager*>(TvFramework::Main::luaMgr.Get());
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->node(), startup);
    EXPECT_TRUE(steps.hasLuaManager());
    EXPECT_EQ(Eval("type(LuaHelper)"), "table") << "the player's interpreters bind the whole script API";

    steps.setLuaBehaviourInitialize(true);
    EXPECT_TRUE(TvFramework::LuaBehaviour::initialize);
    steps.startLua();
    EXPECT_EQ(Eval("mainRan"), "true");
    steps.callLuaFunction("GameMain.StartGame");
    EXPECT_EQ(Eval("started"), "true");

    steps.restartLua();
    // The script adds one to boots each time it is loaded, so a second load in the same
    // interpreter would give 2. The value 1, with started gone, shows a new interpreter, and
    // mainRan shows that GameMain.main ran again in it.
    EXPECT_EQ(Eval("boots"), "1");
    EXPECT_EQ(Eval("started"), "nil");
    EXPECT_EQ(Eval("mainRan"), "true");

    engine::Object::DestroyImmediate(startup);
    // DestroyImmediate needs no frame, so the handle in Main is empty at once.
    EXPECT_FALSE(steps.hasLuaManager());
    steps.callLuaFunction("GameMain.StartGame");  // nothing to call, nothing breaks
}

}  // namespace
}  // namespace manager_test
