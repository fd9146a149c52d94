/*
 * Attaches LuaBehaviour components to script objects that log their own calls, then checks which
 * functions ran and in what order as frames are stepped. The scripts append to a global Lua list,
 * and Calls() returns that list joined by commas and empties it, so each expectation covers what
 * happened since the previous one. The fixture installs its own class binder and the GameMain
 * script before the manager starts, and reopens the static gate LuaBehaviour::initialize, which
 * outlives a single test. The later tests cover click listeners and then interpreters that are
 * restarted or closed while scripts still refer to them.
 */
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "luabind/LuaBind.h"
#include "luabridge/LuaBehaviour.h"
#include "luabridge/LuaManager.h"
#include "tests/luabridge/manager/ManagerFixture.h"

namespace manager_test {
namespace {

using TvFramework::LuaBehaviour;
using TvFramework::LuaManager;

// Every object made by MakeObject records its calls as "<name>:<function>" in `calls`.
constexpr const char* kGameMain = R"lua(
GameMain = {}
calls = {}
function GameMain.main() end
function record(text) calls[#calls + 1] = text end
function takeCalls() local text = table.concat(calls, ",") calls = {} return text end
local hooks = { "Awake", "Start", "OnEnable", "OnDisable", "OnDestroy", "Update", "FixedUpdate",
                "LateUpdate", "OnClick" }
function MakeObject(name, without)
  local o = { name = name }
  for _, hook in ipairs(hooks) do
    if not (without and ("," .. without .. ","):find("," .. hook .. ",", 1, true)) then
      o[hook] = function(self, arg) record(self.name .. ":" .. hook .. (arg and ("(" .. arg.name .. ")") or "")) end
    end
  end
  o.OnTriggerEnter = function(self, other) record(self.name .. ":OnTriggerEnter") end
  o.OnTriggerExit = function(self, other) record(self.name .. ":OnTriggerExit(" .. (other and "collider" or "nil") .. ")") end
  o.OnApplicationFocus = function(self, focused) record(self.name .. ":Focus(" .. tostring(focused) .. ")") end
  o.OnOccurCollider = function(self, a, b) record(self.name .. ":Occur(" .. a.name .. "," .. b.name .. ")") end
  return o
end
)lua";

// Nodes the scripts may destroy by name, and the node class the scripts see.
std::map<std::string, engine::WeakRef<engine::Node>>& NamedNodes() {
    // Shared by the C++ side, which adds nodes, and the script hook that destroys them by name.
    // The references are weak, and the hook tests what Get() returns before using it. TearDown
    // empties the map so that names do not carry over between tests.
    static std::map<std::string, engine::WeakRef<engine::Node>> nodes;
    return nodes;
}

// Has no content: it is the C++ type that the script class TestHooks is bound to, and that class
// has static methods alone.
struct TestHooks {};

// What scripts can use in these tests. The node class needs its name, because the recording
// functions read arg.name, a.name and go.name. The hooks let a script destroy a node, or restart,
// close or destroy the manager, while its own call is still running.
void BindForTests(luabind::Registry& registry) {
    luabind::Class<engine::Node>(registry, "GameObject").Property("name", [](const engine::Node& node) {
        return node.name();
    });
    TvFramework::RegisterLuaBehaviour(registry);
    luabind::Class<TestHooks>(registry, "TestHooks")
        .StaticMethod("DestroyImmediate",
                      [](std::string name) {
                          // Indexing with an unknown name adds an empty reference, so asking for a
                          // node that was never made does nothing.
                          if (engine::Node* node = NamedNodes()[name].Get()) {
                              engine::Object::DestroyImmediate(node);
                          }
                      })
        .StaticMethod("Restart", [] { LuaManager::Instance()->Restart(); })
        .StaticMethod("DestroyManager",
                      [] { engine::Object::DestroyImmediate(LuaManager::Instance()->node()); })
        .StaticMethod("Close", [] { LuaManager::Instance()->Close(); });
}

class LuaBehaviourTest : public ManagerFixture {
  protected:
    void SetUp() override {
        ManagerFixture::SetUp();
        // The binder is static and outlives the test, so the earlier one is kept for TearDown.
        // Binder and bundle both have to be in place before StartManager, since the scripts rely
        // on the test classes and on GameMain.
        savedBinder_ = LuaManager::GetClassBinder();
        LuaManager::SetClassBinder(BindForTests);
        WriteLuaBundle({{"GameMain", kGameMain}});
        LuaBehaviour::initialize = true;
        StartManager();
    }
    void TearDown() override {
        // The base class is torn down first, while the test binder is still installed; the earlier
        // binder comes back after that.
        ManagerFixture::TearDown();
        LuaManager::SetClassBinder(savedBinder_);
        NamedNodes().clear();
    }

    // Builds the object in Lua. The second argument is a comma-separated list of hooks to leave
    // out, matched with a comma on both sides: "FixedUpdate" becomes ",FixedUpdate,", which does
    // not contain ",Update,", so Update stays. The trigger, focus and collider functions are not
    // in the hook list and cannot be left out. The result belongs to the manager's current
    // interpreter, so after a restart a new object is needed.
    luabind::LuaTable MakeObject(const std::string& name, const std::string& without = "") {
        luabind::CallResult result =
            manager->CallFunction("MakeObject", {luabind::LuaValue{name}, luabind::LuaValue{without}});
        EXPECT_TRUE(result.ok);
        return luabind::LuaTable(*result.values.at(0).AsRef());
    }
    // A second node of the same name takes over the name in the map; the first one lives on but
    // scripts can no longer destroy it by name.
    engine::Node* MakeNode(const std::string& name) {
        engine::Node* node = engine::Node::Create(name);
        NamedNodes()[name] = node;
        return node;
    }
    // A node with a LuaBehaviour whose script object is MakeObject(name, without).
    LuaBehaviour* Attach(const std::string& name, const std::string& without = "") {
        // The component is added, and thereby enabled, before it has a script object. That is why
        // the tests expect Awake after this call but no OnEnable.
        auto* behaviour = MakeNode(name)->AddComponent<LuaBehaviour>();
        behaviour->OnInit(MakeObject(name, without));
        return behaviour;
    }
    // Empties the list as well, so a bare call discards what the preparation recorded.
    std::string Calls() { return Eval("takeCalls()"); }

  private:
    LuaManager::ClassBinder savedBinder_;
};

TEST_F(LuaBehaviourTest, AwakeFromOnInitThenStartThenThePerFrameCallsInFrameOrder) {
    auto* behaviour = MakeNode("a")->AddComponent<LuaBehaviour>();
    EXPECT_EQ(Calls(), "") << "enabled before it had a script object: no OnEnable";
    luabind::LuaTable table = MakeObject("a");
    behaviour->OnInit(table, "ignored");
    EXPECT_EQ(Calls(), "a:Awake");
    EXPECT_NE(table.Get("gameObject").AsRef(), nullptr);
    EXPECT_NE(table.Get("transform").AsRef(), nullptr);

    // One sixtieth of a second, about 0.0167, brings no FixedUpdate; the 0.02 that follows brings
    // exactly one, ahead of Update. Start comes in the first frame alone.
    Step(1.0 / 60.0);  // no fixed step yet
    EXPECT_EQ(Calls(), "a:Start,a:Update,a:LateUpdate");
    Step(0.02);
    EXPECT_EQ(Calls(), "a:FixedUpdate,a:Update,a:LateUpdate");
    // The three are Update, FixedUpdate and LateUpdate. Functions called by name or on events,
    // such as Awake, are not counted.
    EXPECT_EQ(behaviour->boundCallCount(), 3);
}

TEST_F(LuaBehaviourTest, AClosedGateStopsEveryCallAwakeIncluded) {
    LuaBehaviour::initialize = false;
    // OnInit runs inside Attach while the gate is closed, so Awake is lost for good and no
    // function is cached.
    LuaBehaviour* closed = Attach("closed");
    StepFrames(3, 0.02);
    closed->OnApplicationFocus(true);
    closed->OnClick();
    EXPECT_EQ(Calls(), "");
    // Its functions were never cached, so opening the gate brings named calls only.
    LuaBehaviour::initialize = true;
    Step(0.02);
    EXPECT_EQ(Calls(), "");
    engine::Object::DestroyImmediate(closed->node());
    // These two are looked up by name at the moment they are needed, so they work although nothing
    // was cached.
    EXPECT_EQ(Calls(), "closed:OnDisable,closed:OnDestroy");
}

TEST_F(LuaBehaviourTest, TheGatePausesCachedCallsAndHoldsInsideTheDriversWalk) {
    // FixedUpdate is left out here so that the expected text does not depend on how many fixed
    // steps a frame contains.
    Attach("a", "FixedUpdate");
    Attach("b", "FixedUpdate");
    Step(0.02);
    Calls();
    LuaBehaviour::initialize = false;
    Step(0.02);
    EXPECT_EQ(Calls(), "");
    LuaBehaviour::initialize = true;
    // The functions cached before the pause are used again, without another OnInit.
    Step(1.0 / 60.0);
    EXPECT_EQ(Calls(), "a:Update,b:Update,a:LateUpdate,b:LateUpdate");

    // A script closing the gate in a's Update stops b's Update of the same walk.
    Run("closer = MakeObject('c') function closer:Update() record('c:Update') LuaBehaviour.initialize = "
        "false end");
    auto* c = MakeNode("c")->AddComponent<LuaBehaviour>();
    c->OnInit(manager->GetLuaTable("closer"));
    Step(1.0 / 60.0);  // c starts and joins after a and b
    // c comes last in the walk, so a and b have had their Update when c closes the gate. The
    // missing LateUpdate calls of all three show that the closed gate already holds for the rest
    // of the same frame.
    EXPECT_EQ(Calls(), "c:Awake,c:Start,a:Update,b:Update,c:Update");
    EXPECT_FALSE(LuaBehaviour::initialize);
}

TEST_F(LuaBehaviourTest, CachedFunctionsAreTheOnesOnInitFound) {
    luabind::LuaTable table = MakeObject("a", "Update,LateUpdate,FixedUpdate");
    auto* behaviour = MakeNode("a")->AddComponent<LuaBehaviour>();
    behaviour->OnInit(table);
    Step(0.02);
    EXPECT_EQ(Calls(), "a:Awake,a:Start");
    EXPECT_EQ(behaviour->boundCallCount(), 0) << "a table without Update costs no call per frame";

    Run("function lateAdded(self) record('late') end");
    table.Set("Update", manager->lua->GetFunction("lateAdded"));
    Step(0.02);
    EXPECT_EQ(Calls(), "") << "added after OnInit: not called";

    // Contrast with setLuaScript, which drops the object when given an empty table. Here the
    // object stays, Awake runs a second time, and the lookup now finds the Update added above.
    behaviour->OnInit(luabind::LuaTable());  // absent table: keeps the object, caches again
    EXPECT_EQ(Calls(), "a:Awake");
    Step(0.02);
    EXPECT_EQ(Calls(), "late");

    // Setting nil removes the key from the table, but the component still holds the function it
    // found in OnInit.
    table.Set("Update", luabind::LuaValue{});
    Step(0.02);
    EXPECT_EQ(Calls(), "late") << "removed after OnInit: still called";
}

TEST_F(LuaBehaviourTest, OnInitWithANewTableReplacesTheObjectAndItsFunctions) {
    LuaBehaviour* behaviour = Attach("old");
    Step(0.02);
    Calls();
    behaviour->OnInit(MakeObject("new"));
    EXPECT_EQ(Calls(), "new:Awake");
    // No "new:Start" is expected: the component had its Start in the step above, and a new object
    // does not bring another.
    Step(1.0 / 60.0);
    EXPECT_EQ(Calls(), "new:Update,new:LateUpdate");
}

TEST_F(LuaBehaviourTest, AFailingBehaviourIsLoggedWithItsTracebackAndTheNextStillRuns) {
    // The failing Update replaces the recording one, so "bad" leaves its trace in the log and not
    // in the list of calls.
    Run("bad = MakeObject('bad', 'LateUpdate,FixedUpdate') function bad:Update() error('broken update') end");
    auto* bad = MakeNode("bad")->AddComponent<LuaBehaviour>();
    bad->OnInit(manager->GetLuaTable("bad"));
    Attach("good", "LateUpdate,FixedUpdate");
    Calls();
    StepFrames(2, 1.0 / 60.0);
    EXPECT_EQ(Calls(), "bad:Start,good:Start,good:Update,good:Update");
    // Two frames, two entries: an error does not unregister the function, which is tried again in
    // the next frame.
    EXPECT_EQ(log->Count("broken update"), 2u);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "stack traceback"));
}

TEST_F(LuaBehaviourTest, DisablingPausesThePerFrameCalls) {
    LuaBehaviour* behaviour = Attach("a", "LateUpdate,FixedUpdate");
    Step(1.0 / 60.0);
    Calls();
    behaviour->SetEnabled(false);
    Step(1.0 / 60.0);
    EXPECT_EQ(Calls(), "a:OnDisable");
    // The node is active already, so this adds no call; the single OnEnable below comes from
    // SetEnabled.
    behaviour->node()->SetActive(true);
    behaviour->SetEnabled(true);
    Step(1.0 / 60.0);
    EXPECT_EQ(Calls(), "a:OnEnable,a:Update");
    // Deactivating the node reaches the script as OnDisable too, although the component's own
    // enabled flag is untouched.
    behaviour->node()->SetActive(false);
    Step(1.0 / 60.0);
    EXPECT_EQ(Calls(), "a:OnDisable");
}

TEST_F(LuaBehaviourTest, DestructionCallsOnDestroyClearsClicksAndForgetsTheObject) {
    LuaBehaviour* behaviour = Attach("a", "LateUpdate,FixedUpdate");
    engine::Node* go = MakeNode("ok");
    auto* button = go->AddComponent<engine::Button>();
    behaviour->AddClick(go, manager->lua->GetFunction("record"));
    Step(1.0 / 60.0);
    Calls();
    // Destroy is deferred, unlike DestroyImmediate: the frame still runs its Update, and OnDisable
    // and OnDestroy follow.
    engine::Object::Destroy(behaviour->node());
    Step(1.0 / 60.0);
    EXPECT_EQ(Calls(), "a:Update,a:OnDisable,a:OnDestroy") << "destroyed at the end of the frame";
    // The button sits on another node that is still alive, so its listener goes because the
    // behaviour removes it, not because the button died.
    EXPECT_EQ(button->onClick().listenerCount(), 0);
    button->Press();
    Step(1.0 / 60.0);
    EXPECT_EQ(Calls(), "");
}

TEST_F(LuaBehaviourTest, ABehaviourDestroyedDuringTheWalkIsNotCalledAgain) {
    Run("killer = MakeObject('killer', 'FixedUpdate') function killer:Update() record('killer:Update') "
        "TestHooks.DestroyImmediate('victim') end");
    auto* killer = MakeNode("killer")->AddComponent<LuaBehaviour>();
    killer->OnInit(manager->GetLuaTable("killer"));
    // OnDisable and OnDestroy are left out so that the destruction records nothing. A "victim:"
    // entry after its Start could then come from the walk alone.
    Attach("victim", "LateUpdate,FixedUpdate,OnDisable,OnDestroy");
    Calls();
    Step(1.0 / 60.0);
    // Both Starts run before the first Update. The killer was attached first and destroys the
    // victim before the walk gets to it.
    EXPECT_EQ(Calls(), "killer:Start,victim:Start,killer:Update,killer:LateUpdate");
}

// The physics step's contacts reach the table: a trigger on a moving body passing a wall.
TEST_F(LuaBehaviourTest, TriggerContactsOfThePhysicsStepReachTheTable) {
    LuaBehaviour* behaviour = Attach("a", "Update,FixedUpdate,LateUpdate,Start");
    engine::Node* runner = behaviour->node();
    runner->AddComponent<engine::SphereCollider>()->SetIsTrigger(true);
    runner->AddComponent<engine::Rigidbody>()->isKinematic = true;
    // Neither node has been moved, so the colliders overlap from the first physics step. Moving
    // the runner to x = 5 later separates them and brings the exit call.
    MakeNode("wall")->AddComponent<engine::BoxCollider>();
    Calls();
    Step(0.02);
    EXPECT_EQ(Calls(), "a:OnTriggerEnter");
    Step(0.02);
    EXPECT_EQ(Calls(), "") << "once per contact";
    runner->transform()->SetPosition({5, 0, 0});
    Step(0.02);
    // "(collider)" shows that the exit function received an argument; the recorder writes "(nil)"
    // when there is none.
    EXPECT_EQ(Calls(), "a:OnTriggerExit(collider)");
}

TEST_F(LuaBehaviourTest, FocusTriggersAndMessagesReachTheirFunctions) {
    LuaBehaviour* behaviour = Attach("a");
    engine::Node* other = MakeNode("other");
    Calls();
    behaviour->OnApplicationFocus(false);
    behaviour->OnTriggerEnter(other->transform());
    behaviour->OnOccurCollider(behaviour->node(), other);
    behaviour->OnClickEvent(other);
    EXPECT_TRUE(behaviour->node()->SendMessage("OnClick"));
    // No frame is stepped, so Start and Update do not appear. OnClickEvent hands over the node,
    // hence "(other)", while the message carries no argument and is recorded bare.
    EXPECT_EQ(Calls(), "a:Focus(false),a:OnTriggerEnter,a:Occur(a,other),a:OnClick(other),a:OnClick");

    // A cached focus function without a script object calls nothing.
    behaviour->setLuaScript(luabind::LuaTable());
    behaviour->OnApplicationFocus(true);
    behaviour->OnOccurCollider(behaviour->node(), other);
    EXPECT_EQ(Calls(), "");
}

// Only focus and OnOccurCollider ask for a script object; the other cached functions are called
// once the table is gone, with nil in its place.
TEST_F(LuaBehaviourTest, CachedPerFrameAndTriggerFunctionsOutliveTheScriptObject) {
    // The functions print self and do not read fields of it, because self is nil once the object
    // is gone and indexing it would raise an error.
    Run("detached = {} "
        "function detached:Update() record('Update:' .. tostring(self)) end "
        "function detached:OnTriggerEnter() record('Enter:' .. tostring(self)) end "
        "function detached:OnApplicationFocus() record('Focus') end");
    auto* behaviour = MakeNode("d")->AddComponent<LuaBehaviour>();
    behaviour->OnInit(manager->GetLuaTable("detached"));
    Step(1.0 / 60.0);
    Calls();
    // Drops the script object but leaves the cached functions in place, which is the state this
    // test is about.
    behaviour->setLuaScript(luabind::LuaTable());
    Step(1.0 / 60.0);
    behaviour->OnTriggerEnter(MakeNode("other")->transform());
    behaviour->OnApplicationFocus(true);
    // "Focus" is absent because that call asks for a script object first.
    EXPECT_EQ(Calls(), "Update:nil,Enter:nil");
}

// Adds a panel behaviour and two buttons whose nodes share the name "ok". Listeners are registered
// by node name, so the pair serves to test duplicates.
class LuaBehaviourClickTest : public LuaBehaviourTest {
  protected:
    void SetUp() override {
        LuaBehaviourTest::SetUp();
        behaviour = Attach("panel");
        Run("function onClick(go) record('click:' .. go.name) end "
            "function onOther(go) record('other:' .. go.name) end");
        first = MakeNode("ok");
        firstButton = first->AddComponent<engine::Button>();
        second = MakeNode("ok");
        secondButton = second->AddComponent<engine::Button>();
        // Drops the panel's Awake, so the tests start from an empty list.
        Calls();
    }
    luabind::LuaFunction Function(const char* name) { return manager->lua->GetFunction(name); }

    LuaBehaviour* behaviour = nullptr;
    engine::Node* first = nullptr;
    engine::Node* second = nullptr;
    engine::Button* firstButton = nullptr;
    engine::Button* secondButton = nullptr;
};

TEST_F(LuaBehaviourClickTest, AClickCallsTheFunctionWithTheNode) {
    behaviour->AddClick(first, Function("onClick"));
    firstButton->Press();
    firstButton->Press();
    EXPECT_EQ(Calls(), "click:ok,click:ok");
    // A null node and an empty function are both ignored without an exception, and the second
    // button stays without a listener.
    behaviour->AddClick(nullptr, Function("onClick"));
    behaviour->AddClick(second, luabind::LuaFunction());
    EXPECT_EQ(secondButton->onClick().listenerCount(), 0);
}

TEST_F(LuaBehaviourClickTest, ANodeWithoutAButtonGetsAWarningNamingItAndNoEntry) {
    engine::Node* plain = MakeNode("label");
    behaviour->AddClick(plain, Function("onClick"));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "node \"label\" has no Button"));
    // No entry may remain, since a leftover "label" would make the registration below count as a
    // duplicate.
    EXPECT_FALSE(behaviour->buttons.contains("label"));
    // The name stays free for a node of that name that has a button.
    engine::Node* labelled = MakeNode("label");
    auto* button = labelled->AddComponent<engine::Button>();
    behaviour->AddClick(labelled, Function("onClick"));
    button->Press();
    EXPECT_EQ(Calls(), "click:label");
}

TEST_F(LuaBehaviourClickTest, ASecondButtonOfTheSameNameIsAnErrorAndGetsNoListener) {
    behaviour->AddClick(first, Function("onClick"));
    // The name decides, not the node: first and second are different nodes both called "ok". The
    // exception leaves the first registration as it was.
    EXPECT_THROW(behaviour->AddClick(second, Function("onOther")), std::invalid_argument);
    EXPECT_EQ(firstButton->onClick().listenerCount(), 1);
    EXPECT_EQ(secondButton->onClick().listenerCount(), 0);
    secondButton->Press();
    firstButton->Press();
    EXPECT_EQ(Calls(), "click:ok");
}

TEST_F(LuaBehaviourClickTest, ReleasedFunctionsAreNeverCalled) {
    behaviour->AddClick(first, Function("onClick"));
    // A copy of the button's event keeps the listener beyond RemoveClick's reach.
    engine::Button::ButtonClickedEvent copy = firstButton->onClick();
    behaviour->RemoveClick(first);
    EXPECT_EQ(firstButton->onClick().listenerCount(), 0);
    firstButton->Press();
    copy.Invoke();
    EXPECT_EQ(Calls(), "");

    // A new function under the same name is not reached through the stale listener either.
    behaviour->AddClick(first, Function("onOther"));
    // The stale listener stays silent although "ok" is registered again, which shows that it does
    // not simply look up the function by name.
    copy.Invoke();
    EXPECT_EQ(Calls(), "");
    firstButton->Press();
    EXPECT_EQ(Calls(), "other:ok");

    behaviour->ClearClick();
    EXPECT_TRUE(behaviour->buttons.empty());
    firstButton->Press();
    EXPECT_EQ(Calls(), "");
}

TEST_F(LuaBehaviourClickTest, ScriptsReachTheMembersAndSeeTheDuplicateAsAnError) {
    Run(R"(
      function useBehaviour(b, go, twin)
        local t = MakeObject("s")
        b:OnInit(t)
        record(tostring(b:getLuaScript() == t) .. "," .. tostring(b.luaTableObject == t))
        b:AddClick(go, function(g) record("script-click:" .. g.name) end)
        local ok, err = pcall(b.AddClick, b, twin, function() end)
        record(tostring(ok))
        duplicateError = tostring(err)
        LuaBehaviour.initialize = false
        record(tostring(LuaBehaviour.initialize))
        LuaBehaviour.initialize = true
      end)");
    auto* other = MakeNode("other")->AddComponent<LuaBehaviour>();
    // A different behaviour from the panel, so "ok" is still free for first; second, passed as
    // twin, then collides with it.
    ASSERT_TRUE(manager->lua->CallFunction("useBehaviour", other, first, second));
    luabind::CallResult done = manager->CallFunction("takeCalls", {});
    ASSERT_TRUE(done.ok);
    // In order: Awake from OnInit, one record holding two comparisons of the script object, the
    // failed pcall for the twin, and the closed gate as read back by the script.
    EXPECT_EQ(*done.values[0].AsString(), "s:Awake,true,true,false,false");
    EXPECT_NE(Eval("duplicateError").find("already registered"), std::string::npos) << Eval("duplicateError");
    firstButton->Press();
    EXPECT_EQ(Calls(), "script-click:ok");
    // The listener was added while the gate was open, so the gate is consulted at the time of the
    // click.
    LuaBehaviour::initialize = false;
    firstButton->Press();
    EXPECT_EQ(Calls(), "") << "clicks are gated too";
}

TEST_F(LuaBehaviourTest, BehavioursFromBeforeARebootStaySilent) {
    LuaBehaviour* old = Attach("old");
    engine::Node* go = MakeNode("ok");
    auto* button = go->AddComponent<engine::Button>();
    old->AddClick(go, manager->lua->GetFunction("record"));
    Step(0.02);
    manager->Restart();
    // Cleared after the restart, so the check below sees just what the old behaviour causes from
    // here on.
    log->Clear();

    StepFrames(3, 0.02);
    old->OnApplicationFocus(true);
    old->OnTriggerEnter(go->transform());
    old->OnClick();
    button->Press();
    old->SetEnabled(false);
    engine::Object::DestroyImmediate(old->node());
    // Calls() reads the list of the new interpreter. A call that still reached the closed one
    // would not show up there, which is why the log is checked as well.
    EXPECT_EQ(Calls(), "") << "nothing ran in the new interpreter";
    EXPECT_TRUE(log->Entries().empty()) << "and nothing was logged about the closed one";

    // A behaviour handed a table of the new interpreter works as any other.
    LuaBehaviour* fresh = Attach("fresh", "LateUpdate,FixedUpdate");
    Step(1.0 / 60.0);
    EXPECT_EQ(Calls(), "fresh:Awake,fresh:Start,fresh:Update");
    // Update alone is counted, the other two per-frame functions having been left out.
    EXPECT_EQ(fresh->boundCallCount(), 1);
}

TEST_F(LuaBehaviourTest, ARebootAskedForFromInsideLuaHappensAtTheEndOfTheFrame) {
    // boots is a marker: GameMain itself does not define it, so reading nil later proves that the
    // interpreter was replaced.
    Run("GameMain.boots = 0 function rebootNow() TestHooks.Restart() record('still running') end");
    // The token is held separately from the manager, so it can still tell whether the old
    // interpreter is alive after the manager has let go of it.
    auto oldToken = manager->lua->token();
    EXPECT_TRUE(manager->CallFunction("rebootNow"));
    EXPECT_TRUE(oldToken->alive) << "the running script keeps its interpreter";
    EXPECT_EQ(Calls(), "still running");
    Step(1.0 / 60.0);
    EXPECT_FALSE(oldToken->alive);
    EXPECT_TRUE(manager->lua && manager->lua->IsOpen());
    EXPECT_NE(manager->looper(), nullptr);
    EXPECT_EQ(Eval("GameMain.boots"), "nil") << "a fresh interpreter";

    Run("function closeNow() TestHooks.Close() end");
    EXPECT_TRUE(manager->CallFunction("closeNow"));
    Step(1.0 / 60.0);
    // Close waits for the end of the frame just as Restart does, but no new interpreter takes the
    // old one's place.
    EXPECT_FALSE(manager->lua);
}

// A script coroutine is resumed from its stepped task, not from a Lua call: the reboot it asks
// for must still wait until it has yielded.
TEST_F(LuaBehaviourTest, ARebootAskedForFromAScriptCoroutineWaitsForTheEndOfTheFrame) {
    // The first coroutine.step() makes the request happen in a later frame, outside the Run call.
    // 'never' would be recorded if the coroutine were resumed once more after asking for the
    // restart.
    Run("coroutine.start(function() coroutine.step() TestHooks.Restart() record('still running') "
        "coroutine.step() record('never') end)");
    auto oldToken = manager->lua->token();
    Step(1.0 / 60.0);
    EXPECT_FALSE(oldToken->alive);
    ASSERT_TRUE(manager->lua && manager->lua->IsOpen());
    EXPECT_EQ(Eval("GameMain.boots"), "nil") << "a fresh interpreter";
    // Two more frames give a surviving coroutine the chance to run, and the new interpreter's list
    // must still be empty.
    StepFrames(2, 1.0 / 60.0);
    EXPECT_EQ(Eval("takeCalls()"), "");
}

// The manager destroyed at once from inside a script: the state outlives the running call and is
// closed at the end of the frame.
TEST_F(LuaBehaviourTest, AManagerDestroyedFromInsideLuaClosesItsInterpreterAfterTheCall) {
    Run("function killNow() TestHooks.DestroyManager() lastWords = 'still running' end");
    // Interpreter and token are fetched beforehand because the manager will be gone by the time
    // the call returns.
    luabind::Interpreter* interpreter = manager->lua.get();
    auto token = interpreter->token();
    // The script destroys the manager, so the fixture's pointer is cleared first and the call goes
    // straight to the interpreter.
    manager = nullptr;
    EXPECT_TRUE(interpreter->CallFunction("killNow"));
    EXPECT_EQ(LuaManager::Instance(), nullptr);
    // The token dies at once while the running call is allowed to finish; the loader stays until
    // the state is closed at the end of the frame.
    EXPECT_FALSE(token->alive) << "no further call may start";
    EXPECT_NE(luabind::LuaFileLoader::Instance(), nullptr);
    Step(1.0 / 60.0);
    EXPECT_EQ(luabind::LuaFileLoader::Instance(), nullptr) << "closed, with its loader";
}

}  // namespace
}  // namespace manager_test
