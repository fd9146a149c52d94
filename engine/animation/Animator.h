#pragma once

#include <string_view>
#include <unordered_map>

#include "engine/animation/RuntimeAnimatorController.h"
#include "engine/assets/AssetHandle.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/WeakRef.h"

namespace engine {

// Plays a controller on its node. For now it holds the controller and the values of the
// controller's parameters; playing the controller's states comes with the animation system.
class Animator final : public Behaviour {
    ENGINE_COMPONENT(Animator)

  public:
    // The id of a parameter or state name: the CRC-32 of its bytes, stable across runs.
    static int StringToHash(std::string_view name);

    RuntimeAnimatorController* runtimeAnimatorController() const { return Controller(); }
    // Parameter values start again from the controller's defaults.
    void SetRuntimeAnimatorController(RuntimeAnimatorController* controller);
    // The controller's name as templates store it; looked up on first use.
    const AssetRef& runtimeAnimatorControllerRef() const { return controller_.ref(); }
    void SetRuntimeAnimatorControllerRef(const AssetRef& ref);

    float speed() const { return speed_; }
    void SetSpeed(float speed) { speed_ = speed; }

    // A parameter the controller does not declare is reported as a warning and left alone
    // (and reads as zero).
    void SetFloat(std::string_view name, float value);
    void SetFloat(int nameHash, float value);
    float GetFloat(std::string_view name) const;
    float GetFloat(int nameHash) const;
    void SetInteger(std::string_view name, int value);
    void SetInteger(int nameHash, int value);
    int GetInteger(std::string_view name) const;
    int GetInteger(int nameHash) const;
    void SetBool(std::string_view name, bool value);
    void SetBool(int nameHash, bool value);
    bool GetBool(std::string_view name) const;
    bool GetBool(int nameHash) const;
    // A trigger stays set until the state machine consumes it or ResetTrigger clears it.
    void SetTrigger(std::string_view name) { SetBool(name, true); }
    void SetTrigger(int nameHash) { SetBool(nameHash, true); }
    void ResetTrigger(std::string_view name) { SetBool(name, false); }
    void ResetTrigger(int nameHash) { SetBool(nameHash, false); }

  private:
    struct ParameterValue {
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };
    ParameterValue* Writable(int nameHash, std::string_view nameForMessage);
    const ParameterValue* Readable(int nameHash) const;
    // Resolves the controller; its parameters' defaults fill the values when it changed.
    RuntimeAnimatorController* Controller() const;

    AssetHandle<RuntimeAnimatorController> controller_{AssetType::AnimatorController};
    mutable WeakRef<RuntimeAnimatorController> valuesOf_;
    mutable std::unordered_map<int, ParameterValue> values_;
    float speed_ = 1.0f;
};

}  // namespace engine
