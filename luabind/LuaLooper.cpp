/*
 * Forwards the engine's per-phase callbacks to functions cached from a Lua driver table, and hands
 * out move-only handles for calls registered there. SetInterpreter has to succeed first, because
 * registration returns an empty handle until the driver's add function is held. A handle carries
 * the slot number the driver returned and a weak reference to the looper, so it may outlive the
 * looper. Slot 0 marks an empty handle.
 */
#include "luabind/LuaLooper.h"

#include "engine/core/Time.h"
#include "luabind/Interpreter.h"

namespace luabind {

BehaviourCall::BehaviourCall(LuaLooper* looper, int slot) : looper_(looper), slot_(slot) {}

// Zeroing the source's slot leaves its destructor nothing to remove, so the call stays registered
// under the new owner.
BehaviourCall::BehaviourCall(BehaviourCall&& other) noexcept
    : looper_(other.looper_), slot_(std::exchange(other.slot_, 0)) {}

BehaviourCall& BehaviourCall::operator=(BehaviourCall&& other) noexcept {
    if (this != &other) {
        // Removes the call this handle held before taking the other; otherwise its slot number
        // would be lost while the call stayed registered.
        Reset();
        looper_ = other.looper_;
        slot_ = std::exchange(other.slot_, 0);
    }
    return *this;
}

void BehaviourCall::SetEnabled(bool enabled) const {
    if (LuaLooper* looper = looper_.Get(); looper != nullptr && slot_ != 0) {
        looper->SetBehaviourCallEnabled(slot_, enabled);
    }
}

void BehaviourCall::Reset() {
    if (slot_ == 0) {
        return;
    }
    if (LuaLooper* looper = looper_.Get()) {
        looper->RemoveBehaviourCall(slot_);
    }
    slot_ = 0;
}

void LuaLooper::SetInterpreter(Interpreter& interpreter) {
    // On failure the cached functions stay as they were. Before the first binding they are empty,
    // and invoking them just returns false.
    LuaTable driver = interpreter.GetLuaTable("LuaLooperDriver");
    if (driver.IsEmpty()) {
        engine::Log::Error("LuaLooper: the support script LuaBinding/Looper.lua did not run");
        return;
    }
    beat_[static_cast<int>(engine::UpdatePhase::FixedUpdate)] = driver.GetFunction("FixedUpdate");
    beat_[static_cast<int>(engine::UpdatePhase::Update)] = driver.GetFunction("Update");
    beat_[static_cast<int>(engine::UpdatePhase::LateUpdate)] = driver.GetFunction("LateUpdate");
    add_ = driver.GetFunction("add");
    remove_ = driver.GetFunction("remove");
    enable_ = driver.GetFunction("enable");
}

BehaviourCall LuaLooper::AddBehaviourCall(engine::UpdatePhase phase, const LuaFunction& fn,
                                          const LuaTable& self) {
    if (fn.IsEmpty() || add_.IsEmpty()) {
        return {};
    }
    // The phase is passed one-based: enum value 0 goes to Lua as 1.
    CallResult result = add_.Call(static_cast<int>(phase) + 1, fn, self);
    // A failed call, no result or a first result that is not a number all end in an empty handle.
    const double* slot = result.ok && !result.values.empty() ? result.values.front().AsNumber() : nullptr;
    if (slot == nullptr) {
        return {};
    }
    return BehaviourCall(this, static_cast<int>(*slot));
}

void LuaLooper::RemoveBehaviourCall(int slot) {
    remove_.Invoke(slot);
}

void LuaLooper::SetBehaviourCallEnabled(int slot, bool enabled) {
    enable_.Invoke(slot, enabled);
}

void LuaLooper::FixedUpdate() {
    beat_[static_cast<int>(engine::UpdatePhase::FixedUpdate)].Invoke();
}

void LuaLooper::Update() {
    beat_[static_cast<int>(engine::UpdatePhase::Update)].Invoke(engine::Time::deltaTime(),
                                                                engine::Time::unscaledDeltaTime());
}

void LuaLooper::LateUpdate() {
    beat_[static_cast<int>(engine::UpdatePhase::LateUpdate)].Invoke();
}

}  // namespace luabind
