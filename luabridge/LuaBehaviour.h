#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Behaviour.h"
#include "engine/scene/WeakRef.h"
#include "luabind/LuaLooper.h"
#include "luabind/LuaRef.h"

namespace luabind {
class Registry;
}

namespace TvFramework {

// The static gate of every call from a LuaBehaviour into Lua. Reads and writes like a bool;
// a write that changes it pauses or resumes the batched per-frame calls of every behaviour
// at once, so the gate holds inside the per-frame driver's walk as well.
class LuaBehaviourGate {
  public:
    operator bool() const { return open_; }  // NOLINT: reads as the flag it stands for
    LuaBehaviourGate& operator=(bool open);

  private:
    bool open_ = false;
};

// Forwards a node's engine events to the functions of its script object (a Lua table) and
// wires UI buttons to Lua functions. Every call passes the table first (the Lua method
// convention) and happens only while `initialize` is true.
//
// The per-frame functions (Update, FixedUpdate, LateUpdate) are looked up once by OnInit and
// dispatched in batches by the interpreter's per-frame driver: one call from C++ per phase,
// each behaviour's error logged and isolated. They run only after the behaviour's Start and
// while it is active and enabled.
//
// Across a reboot a behaviour keeps the script object and functions of the closed interpreter;
// every call through them is skipped silently. Click listeners whose function was released
// (RemoveClick, ClearClick, destruction) are detached and, should a button copy keep one,
// call nothing.
class LuaBehaviour : public engine::Behaviour {
    ENGINE_COMPONENT(LuaBehaviour)

  public:
    static LuaBehaviourGate initialize;

    struct ClickEntry {
        luabind::LuaFunction function;
        std::uint64_t serial = 0;  // which AddClick made it: a stale listener never matches
        engine::WeakRef<engine::Component> button;
        int listener = 0;
    };
    // The click table of AddClick, by node name.
    std::map<std::string, ClickEntry> buttons;

    luabind::LuaTable luaTableObject;
    luabind::LuaFunction updateFun;
    luabind::LuaFunction fixedUpdateFun;
    luabind::LuaFunction lateUpdateFun;
    luabind::LuaFunction appFocusFun;
    luabind::LuaFunction colliderFun;
    luabind::LuaFunction funcTrgExit;
    luabind::LuaFunction funcCollider;

    LuaBehaviour();
    ~LuaBehaviour() override;

    // Attaches a script object (an absent table keeps the earlier one), caches its functions
    // when the Lua runtime manager exists and the gate is open, then calls "Awake". `text` has
    // no effect.
    void OnInit(const luabind::LuaTable& luatable, const std::string& text = {});
    void setLuaScript(const luabind::LuaTable& luaTable);
    luabind::LuaTable getLuaScript() const { return luaTableObject; }

    // Calls luafunc(go) on every click of go's button. Nothing happens when either is missing;
    // a node name already in the click table throws std::invalid_argument (an error raised to
    // the calling script) and attaches nothing.
    void AddClick(engine::Node* go, const luabind::LuaFunction& luafunc);
    void RemoveClick(engine::Node* go);
    void ClearClick();

    // Entry points for callers that message the component by name.
    void OnClick();
    void OnClickEvent(engine::Node* go);
    void OnOccurCollider(engine::Node* occur, engine::Node* source);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool focused) override;
    void OnTriggerEnter(engine::Component* other) override;
    void OnTriggerExit(engine::Component* other) override;
    bool ReceiveMessage(std::string_view method, std::string_view argument) override;

    // The per-frame driver has just started: behaviours that wanted their per-frame calls
    // before it existed register them now.
    static void BindPendingCalls(luabind::LuaLooper& looper);
    // The batched per-frame calls this behaviour holds (tests and diagnostics).
    int boundCallCount() const;

  private:
    friend class LuaBehaviourGate;

    // "Awake", "Start", ... looked up in the script object at the moment of the call.
    void CallNamed(const char* name);
    void CallNamed(const char* name, engine::Node* argument);
    void CacheFunctions();
    void ForgetScript();
    // Registers the cached per-frame functions with the current driver (after Start).
    void BindCalls();
    void ReleaseCalls();
    // Pauses or resumes the bound calls to match the gate and the enabled state.
    void ApplyCallState();
    static void OnGateChanged();

    luabind::BehaviourCall calls_[engine::kUpdatePhaseCount];
    bool started_ = false;
    bool wantsCalls_ = false;  // has per-frame functions but no driver to run them yet
    bool callsActive_ = true;  // the driver's enabled state of calls_
    std::size_t registryIndex_ = 0;
};

// Binds LuaBehaviour for the scripts (LuaBehaviour_lua.cpp).
void RegisterLuaBehaviour(luabind::Registry& registry);

}  // namespace TvFramework
