#pragma once

#include <string_view>
#include <unordered_map>

#include "engine/animation/RuntimeAnimatorController.h"
#include "engine/assets/AssetHandle.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/WeakRef.h"

namespace engine {

// Plays a controller on its node: the current state's clip poses the nodes below (its curves
// name them by path from this node) once per frame at the animation point of the frame, after
// the updates and before the late updates, and its events reach the node's components as
// messages (Node::SendMessage with the event's function name and string parameter). The
// controller starts in its default state; its transitions, read against the parameter values,
// and Play change state.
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

    // Starts the state (by name, "Base Layer.<name>", or its hash) at normalizedTime (0 the
    // start, 1 the end of its clip; negative keeps the time when the state is already
    // playing, else starts it). Layers other than 0 and -1 do not exist. An unknown state is
    // a warning and changes nothing.
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = -1.0f);
    void Play(int stateNameHash, int layer = -1, float normalizedTime = -1.0f);
    // The playing state's name, empty before the first frame and without a controller.
    std::string currentStateName() const;
    // Time in the playing state over its clip's length (past 1 as a looping state goes round).
    float normalizedTime() const;
    // True while the poses cross-fade from the state a transition left.
    bool isInTransition() const { return fading_; }
    // One step of playback, as the frame's animation point runs it (Animator.Update for scripts).
    void Advance(float deltaTime);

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
    void OnEnable() override;
    void OnDisable() override;
    const AnimatorState* CurrentState() const;
    void Enter(const AnimatorState& state, float seconds);
    // The first transition of `state` that may be taken for the step from `before` to `after`
    // seconds into it, or null.
    const AnimatorStateTransition* Choose(const AnimatorState& state, float before, float after) const;
    bool Holds(const AnimatorCondition& condition) const;
    // Leaves the playing state through `transition`, consuming its triggers.
    void Take(const AnimatorStateTransition& transition);
    void Pose(const AnimatorState& state, const AnimatorState* from) const;

    ParameterValue* Writable(int nameHash, std::string_view nameForMessage);
    const ParameterValue* Readable(int nameHash) const;
    // Resolves the controller; its parameters' defaults fill the values when it changed.
    RuntimeAnimatorController* Controller() const;

    AssetHandle<RuntimeAnimatorController> controller_{AssetType::AnimatorController};
    mutable WeakRef<RuntimeAnimatorController> valuesOf_;
    mutable std::unordered_map<int, ParameterValue> values_;
    float speed_ = 1.0f;
    int stateHash_ = 0;
    bool playing_ = false;
    float stateTime_ = 0.0f;
    // The state a cross-fade leaves, its time and how far the fade has come.
    bool fading_ = false;
    int fromHash_ = 0;
    float fromTime_ = 0.0f;
    float fadeElapsed_ = 0.0f;
    float fadeDuration_ = 0.0f;
};

}  // namespace engine
