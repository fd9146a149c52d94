#pragma once

#include <memory>

#include "engine/scene/Behaviour.h"
#include "engine/scene/WeakRef.h"
#include "luabind/LuaRef.h"

namespace luabind {

class Interpreter;
class LuaLooper;

// One batched per-frame call of a behaviour: fn(self) in the driver's phase. Owning it keeps the
// call registered; destroying it (with the component that holds it) removes the call, so a
// destroyed component is never called. Move-only.
class BehaviourCall {
  public:
    BehaviourCall() = default;
    BehaviourCall(BehaviourCall&& other) noexcept;
    BehaviourCall& operator=(BehaviourCall&& other) noexcept;
    BehaviourCall(const BehaviourCall&) = delete;
    BehaviourCall& operator=(const BehaviourCall&) = delete;
    ~BehaviourCall() { Reset(); }

    explicit operator bool() const { return slot_ != 0; }
    int slot() const { return slot_; }
    // Pauses or resumes the call (a disabled behaviour keeps its slot).
    void SetEnabled(bool enabled) const;
    void Reset();

  private:
    friend class LuaLooper;
    BehaviourCall(LuaLooper* looper, int slot);
    engine::WeakRef<LuaLooper> looper_;
    int slot_ = 0;
};

// The per-frame driver: per phase (FixedUpdate, Update, LateUpdate) exactly one call from C++
// into Lua, to the support script "LuaBinding/Looper.lua". That call first beats the phase's
// event list (FixedUpdateBeat, UpdateBeat, LateUpdateBeat: scripts add listeners with
// UpdateBeat:Add(f, self)), then walks the batched behaviour calls: each fn(self) under its
// own protected call, a failing one logged with its traceback and the walk going on. Calls
// added during a walk start with the next one; removed ones are skipped at once.
class LuaLooper final : public engine::Behaviour {
    ENGINE_COMPONENT(LuaLooper)
  public:
    // Takes the driver functions of the interpreter's support script (after Interpreter::Start).
    void SetInterpreter(Interpreter& interpreter);
    bool IsBound() const { return static_cast<bool>(beat_[0]); }

    // Registers fn(self) for the phase; empty when fn is empty or the driver is not bound.
    BehaviourCall AddBehaviourCall(engine::UpdatePhase phase, const LuaFunction& fn, const LuaTable& self);
    void RemoveBehaviourCall(int slot);
    void SetBehaviourCallEnabled(int slot, bool enabled);

    void FixedUpdate() override;
    void Update() override;
    void LateUpdate() override;

  private:
    LuaFunction beat_[engine::kUpdatePhaseCount];
    LuaFunction add_;
    LuaFunction remove_;
    LuaFunction enable_;
};

}  // namespace luabind
