#include <gtest/gtest.h>

#include <string>

#include "luabridge/LuaBehaviour.h"
#include "luabridge/LuaManager.h"
#include "luabridge/ScriptApi.h"
#include "tests/luabridge/manager/ManagerFixture.h"

// The engine's lifecycle as a script sees it: nodes made, deactivated and destroyed from Lua with
// the real script API, their tables' functions called through the real frame loop.
namespace manager_test {
namespace {

using TvFramework::LuaBehaviour;
using TvFramework::LuaManager;

// Behave(name) gives a new root node a LuaBehaviour whose table records "<name>:<function>";
// a table field `on<Function>` (a Lua function) runs after the record, so a test can make a hook
// change the tree.
constexpr const char* kGameMain = R"lua(
GameMain = {}
calls = {}
nodes = {}
function GameMain.main() end
function record(text) calls[#calls + 1] = text end
function takeCalls() local text = table.concat(calls, ",") calls = {} return text end
local hooks = { "Awake", "OnEnable", "Start", "FixedUpdate", "Update", "LateUpdate", "OnDisable", "OnDestroy" }
function Behave(name, parent, actions)
  local node = Node.New(name)
  if parent then node.transform:SetParent(nodes[parent].transform, false) end
  nodes[name] = node
  local t = { name = name }
  for _, hook in ipairs(hooks) do
    t[hook] = function(self)
      record(self.name .. ":" .. hook)
      local action = actions and actions[hook]
      if action then actions[hook] = nil action(self) end
    end
  end
  LuaHelper.AddLuaScript(node, t)
  return node
end
)lua";

class LifecycleLuaTest : public ManagerFixture {
  protected:
    void SetUp() override {
        ManagerFixture::SetUp();
        savedBinder_ = LuaManager::GetClassBinder();
        LuaManager::SetClassBinder(
            [](luabind::Registry& registry) { TvFramework::RegisterScriptApi(registry); });
        WriteLuaBundle({{"GameMain", kGameMain}});
        LuaBehaviour::initialize = true;
        StartManager();
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override {
        ManagerFixture::TearDown();
        LuaManager::SetClassBinder(savedBinder_);
    }
    std::string Calls() { return Eval("takeCalls()"); }
    // A frame too short for a fixed step to fall due in any of these tests.
    static void Frame() { Step(0.001); }

  private:
    LuaManager::ClassBinder savedBinder_;
};

TEST_F(LifecycleLuaTest, StartPrecedesTheFirstUpdateAndFixedStepsComeFirstInAFrame) {
    Run("Behave('a')");
    // OnEnable ran inside the add, before the table was handed over; Awake comes from OnInit.
    EXPECT_EQ(Calls(), "a:Awake");
    Step(0.025);  // one fixed step is due, but nothing steps before its Start
    EXPECT_EQ(Calls(), "a:Start,a:Update,a:LateUpdate");
    Step(0.025);
    EXPECT_EQ(Calls(), "a:FixedUpdate,a:Update,a:LateUpdate");
}

TEST_F(LifecycleLuaTest, ANodeMadeDuringUpdateStartsNextFrameBeforeItsFirstUpdate) {
    Run("Behave('a', nil, { Update = function() Behave('b') end })");
    Frame();
    EXPECT_EQ(Calls(), "a:Awake,a:Start,a:Update,b:Awake,a:LateUpdate");
    Frame();
    EXPECT_EQ(Calls(), "b:Start,a:Update,b:Update,a:LateUpdate,b:LateUpdate");
}

TEST_F(LifecycleLuaTest, DeactivatingFromLuaDisablesTheSubtreeAndPausesItsCalls) {
    Run("Behave('p') Behave('c', 'p')");
    Frame();
    Calls();
    Run("nodes.p:SetActive(false)");
    EXPECT_EQ(Calls(), "p:OnDisable,c:OnDisable");
    Frame();
    EXPECT_EQ(Calls(), "");
    Run("nodes.p:SetActive(true)");
    EXPECT_EQ(Calls(), "p:OnEnable,c:OnEnable");
    Frame();
    EXPECT_EQ(Calls(), "p:Update,c:Update,p:LateUpdate,c:LateUpdate");
}

TEST_F(LifecycleLuaTest, ANodeDeactivatedInsideTheWalkIsSkippedForTheRestOfTheFrame) {
    Run("Behave('a', nil, { Update = function() nodes.p:SetActive(false) end }) Behave('p') Behave('c', "
        "'p')");
    Frame();
    EXPECT_EQ(
        Calls(),
        "a:Awake,p:Awake,c:Awake,a:Start,p:Start,c:Start,a:Update,p:OnDisable,c:OnDisable,a:LateUpdate");
    Run("nodes.p:SetActive(true)");
    Frame();
    EXPECT_EQ(Calls(),
              "p:OnEnable,c:OnEnable,a:Update,p:Update,c:Update,a:LateUpdate,p:LateUpdate,c:LateUpdate");
}

TEST_F(LifecycleLuaTest, DestructionFromLuaRunsHooksChildrenFirstAndNothingAfter) {
    struct Case {
        const char* name;
        const char* destroy;    // run from a's Update
        const char* sameFrame;  // calls in the destroying frame
    };
    const Case cases[] = {
        // Deferred: the doomed nodes finish the frame, then go at its end.
        {"deferred", "Node.Destroy(nodes.p)",
         "a:Update,p:Update,c:Update,a:LateUpdate,p:LateUpdate,c:LateUpdate,"
         "c:OnDisable,c:OnDestroy,p:OnDisable,p:OnDestroy"},
        // Immediate: inside the call, and the rest of the walk skips them.
        {"immediate", "Node.DestroyImmediate(nodes.p)",
         "a:Update,c:OnDisable,c:OnDestroy,p:OnDisable,p:OnDestroy,a:LateUpdate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run(std::string("Behave('a', nil, { Update = function() ") + c.destroy +
            " end }) Behave('p') Behave('c', 'p')");
        Frame();  // starts them; a's Update destroys
        const std::string first = Calls();
        const std::string prefix = "a:Awake,p:Awake,c:Awake,a:Start,p:Start,c:Start,";
        EXPECT_EQ(first, prefix + c.sameFrame);
        EXPECT_EQ(Eval("IsNull(nodes.p) and IsNull(nodes.c)"), "true");
        Frame();
        EXPECT_EQ(Calls(), "a:Update,a:LateUpdate");
        Run("Node.DestroyImmediate(nodes.a)");
        Calls();
    }
}

TEST_F(LifecycleLuaTest, AHookThatDestroysItsOwnNodeIsNotCalledAgain) {
    Run("Behave('a', nil, { Update = function() Node.DestroyImmediate(nodes.a) end }) Behave('b')");
    Frame();
    EXPECT_EQ(Calls(),
              "a:Awake,b:Awake,a:Start,b:Start,a:Update,a:OnDisable,a:OnDestroy,b:Update,b:LateUpdate");
    Frame();
    EXPECT_EQ(Calls(), "b:Update,b:LateUpdate");
}

}  // namespace
}  // namespace manager_test
