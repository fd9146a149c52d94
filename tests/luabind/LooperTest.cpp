// The per-frame driver: event beats and batched behaviour calls through real frames.
#include <gtest/gtest.h>

#include "engine/scene/Node.h"
#include "luabind/LuaLooper.h"
#include "tests/luabind/BindingFixture.h"

namespace binding_test {
namespace {

// A minimal behaviour on the batched API: what LuaBehaviour does with its cached functions.
class ScriptedBehaviour final : public engine::Behaviour {
    ENGINE_COMPONENT(ScriptedBehaviour)
  public:
    // Registers one call per phase and hands over the table as the argument the Lua functions
    // receive as self. A table need not define all three: many scripts below have only Update.
    void Bind(luabind::LuaLooper* looper, const luabind::LuaTable& table) {
        update = looper->AddBehaviourCall(engine::UpdatePhase::Update, table.GetFunction("Update"), table);
        late =
            looper->AddBehaviourCall(engine::UpdatePhase::LateUpdate, table.GetFunction("LateUpdate"), table);
        fixed = looper->AddBehaviourCall(engine::UpdatePhase::FixedUpdate, table.GetFunction("FixedUpdate"),
                                         table);
    }
    void OnEnable() override { SetCallsEnabled(true); }
    void OnDisable() override { SetCallsEnabled(false); }

    luabind::BehaviourCall update;
    luabind::BehaviourCall late;
    luabind::BehaviourCall fixed;

  private:
    // Switches all three phases together through their handles. The entries stay registered, so a
    // behaviour that is enabled again keeps its place in the order.
    void SetCallsEnabled(bool enabled) {
        update.SetEnabled(enabled);
        late.SetEnabled(enabled);
        fixed.SetEnabled(enabled);
    }
};

// The Spawn lambda captures nothing, so it reaches the fixture's looper through this global. SetUp
// fills it and TearDown clears it, so it is valid only while a test runs.
luabind::LuaLooper* g_looper = nullptr;
struct Spawner {};

class Looper : public BindingFixture {
  protected:
    void SetUp() override {
        BindingFixture::SetUp();
        looper = engine::Node::Create("LuaManager")->AddComponent<luabind::LuaLooper>();
        // The looper needs its interpreter before Spawn registers any Lua functions with it.
        looper->SetInterpreter(*interpreter);
        g_looper = looper;
        luabind::Class<ScriptedBehaviour>(*registry, "ScriptedBehaviour");
        luabind::Class<Spawner>(*registry, "Spawner")
            .StaticMethod("Spawn",
                          [](std::string name, luabind::LuaTable table) {
                              // The component is added first and bound to its table second. Spawn
                              // returns the node, not the component, because DestroyNow and
                              // SetActive take a node.
                              auto* behaviour =
                                  engine::Node::Create(std::move(name))->AddComponent<ScriptedBehaviour>();
                              behaviour->Bind(g_looper, table);
                              return behaviour->node();
                          })
            .StaticMethod("DestroyNow", [](engine::Node* node) { engine::Object::DestroyImmediate(node); })
            .StaticMethod("SetActive", [](engine::Node* node, bool active) { node->SetActive(active); });
        // Scripts note each call through record, so the order of entries in calls is the order in
        // which the driver ran them.
        Run("calls = {}; function record(x) calls[#calls + 1] = x end");
    }
    void TearDown() override {
        g_looper = nullptr;
        BindingFixture::TearDown();
    }
    // Reads the record and then empties it, so each expectation covers only the frames since the
    // previous call. Entries a, b and c read as "a b c".
    std::string Calls() {
        std::string text = String("table.concat(calls, ' ')");
        Run("calls = {}");
        return text;
    }
    luabind::LuaLooper* looper = nullptr;
};

TEST_F(Looper, FailingEntryIsLoggedAndTheWalkGoesOn) {
    Run(R"(
        local function behaviour(name, fails)
            return Spawner.Spawn(name, { name = name, Update = function(self)
                record(self.name)
                if fails then error("update of " .. self.name .. " failed") end
            end })
        end
        behaviour("a") behaviour("b", true) behaviour("c")
    )");
    log->Clear();
    // The entry b records its name before it raises, so it appears in the list even though its
    // call fails, and c after it shows that the walk went on.
    Step();
    EXPECT_EQ(Calls(), "a b c");
    auto errors = log->Messages(engine::LogLevel::Error);
    // Three entries ran and one failed, so exactly one error is expected, with the script's
    // message and a traceback in it.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("update of b failed"), std::string::npos);
    EXPECT_NE(errors[0].find("stack traceback"), std::string::npos);
    // A second frame gives the same list: an entry that failed is not dropped.
    Step();
    EXPECT_EQ(Calls(), "a b c");
}

TEST_F(Looper, PhasesAndBeatsRunInFrameOrder) {
    Run(R"(
        Spawner.Spawn("n", {
            Update = function() record("update") end,
            LateUpdate = function() record("late") end,
            FixedUpdate = function() record("fixed") end,
        })
        UpdateBeat:Add(function(_, dt) record("beat") end)
        local listener = { tag = "owned" }
        function listener:OnLate() record(self.tag) end
        LateUpdateBeat:Add(listener.OnLate, listener)
        removeLate = function() LateUpdateBeat:Remove(listener.OnLate, listener) end
    )");
    Step(0.02);  // new components join the lists after the fixed steps of their first frame
    // Within a phase the beat's listeners run before the behaviours: "beat" before "update", and
    // "owned" before "late". The word "owned" also proves that the listener received its table as
    // self.
    EXPECT_EQ(Calls(), "beat update owned late");
    Step(0.02);
    // Now that the behaviour is in the lists, one frame of 0.02 runs one fixed step, and it comes
    // before both other phases.
    EXPECT_EQ(Calls(), "fixed beat update owned late");
    // Removal names the same function and the same owner as the Add did. Only "owned" vanishes
    // from the next frame; the behaviour's own LateUpdate stays.
    Run("removeLate()");
    Step(0.02);
    EXPECT_EQ(Calls(), "fixed beat update late");
}

TEST_F(Looper, DestroyedComponentsAreNeverCalledEvenMidWalk) {
    Run(R"(
        victim = nil
        Spawner.Spawn("killer", { Update = function()
            record("killer")
            if victim then Spawner.DestroyNow(victim) victim = nil end
        end })
        victim = Spawner.Spawn("victim", { Update = function() record("victim") end })
        Spawner.Spawn("after", { Update = function() record("after") end })
        keep = victim
    )");
    // The order is killer, victim, after. The killer destroys the next entry while the walk stands
    // on itself, so the walk must pass over the victim without skipping "after".
    Step();
    EXPECT_EQ(Calls(), "killer after");
    // keep still holds the userdata once the killer has set victim to nil, which allows asking
    // about the destroyed node.
    EXPECT_TRUE(Bool("IsNull(keep)"));
    Step();
    EXPECT_EQ(Calls(), "killer after");
    // The dead entry has left the list, not merely been passed over: killer and after make 2.
    EXPECT_EQ(Number("LuaLooperDriver.count(2)"), 2);
}

TEST_F(Looper, AdditionsDuringAWalkStartNextFrame) {
    Run(R"(
        spawned = false
        Spawner.Spawn("parent", { Update = function()
            record("parent")
            if not spawned then
                spawned = true
                Spawner.Spawn("child", { Update = function() record("child") end })
            end
        end })
    )");
    // The child is added while the Update list is being walked and has to wait for the next frame.
    // The spawned flag keeps the parent from adding another child every frame.
    Step();
    EXPECT_EQ(Calls(), "parent");
    Step();
    EXPECT_EQ(Calls(), "parent child");
}

TEST_F(Looper, DisabledBehavioursAreSkippedUntilEnabled) {
    Run(R"(
        sleeper = Spawner.Spawn("sleeper", { Update = function() record("sleeper") end })
        Spawner.Spawn("other", { Update = function() record("other") end })
    )");
    Step();
    EXPECT_EQ(Calls(), "sleeper other");
    // Deactivating the node reaches the component's OnDisable, which turns its calls off without
    // removing them.
    Run("Spawner.SetActive(sleeper, false)");
    Step();
    EXPECT_EQ(Calls(), "other");
    Run("Spawner.SetActive(sleeper, true)");
    Step();
    // The sleeper comes first again, in its old place, and not behind "other" as a newly added
    // entry would.
    EXPECT_EQ(Calls(), "sleeper other");
}

TEST_F(Looper, AfterCloseTheDriverCallsNothing) {
    Run(R"(Spawner.Spawn("n", { Update = function() record("x") end }))");
    Step();
    // The interpreter goes away while the looper and its entries remain, so the next frames run
    // against a closed interpreter.
    interpreter->Close();
    log->Clear();
    Step();
    Step();
    // Two frames are stepped but only one message appears, and not at error level, so a looper
    // that outlives its interpreter does not flood the log.
    EXPECT_EQ(log->Count("closed interpreter"), 1u);
    EXPECT_TRUE(log->Messages(engine::LogLevel::Error).empty());
}

}  // namespace
}  // namespace binding_test
