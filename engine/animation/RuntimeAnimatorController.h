#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/assets/AssetHandle.h"
#include "engine/scene/WeakRef.h"

namespace engine {

class AnimationClip;

enum class AnimatorControllerParameterType { Float, Int, Bool, Trigger };

// A parameter an animator controller declares, with the value an animator starts with.
struct AnimatorControllerParameter {
    std::string name;
    int nameHash = 0;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
};

// A state an animator can Play: a clip, named in the controller's asset by its asset name and
// looked up on first use, its speed and whether it loops.
struct AnimatorState {
    std::string name;
    int nameHash = 0;
    AssetHandle<AnimationClip> clip{AssetType::AnimationClip};
    float speed = 1.0f;
    bool loop = true;
};

// The state machine asset an animator plays: its states, clips and parameters. Transitions
// between states are the scripts' to make (Animator.Play); the controller starts in its
// default state.
class RuntimeAnimatorController final : public Asset {
  public:
    explicit RuntimeAnimatorController(std::string name = {})
        : Asset(AssetType::AnimatorController, std::move(name)) {}

    // Every clip the controller uses, in the order added; the controller does not own them.
    std::vector<AnimationClip*> animationClips() const;
    void AddClip(AnimationClip* clip);

    const std::vector<AnimatorControllerParameter>& parameters() const { return parameters_; }
    // nameHash is filled from the name.
    void AddParameter(AnimatorControllerParameter parameter);
    const AnimatorControllerParameter* FindParameter(int nameHash) const;

    const std::vector<AnimatorState>& states() const { return states_; }
    // nameHash is filled from the name; a state's clip joins animationClips when it resolves.
    void AddState(AnimatorState state);
    // The state of that name hash (Animator::StringToHash of its name, or of "Base Layer.<name>"),
    // or null.
    const AnimatorState* FindState(int nameHash) const;
    // The first state unless set; null when there are none.
    const AnimatorState* defaultState() const;
    void SetDefaultState(std::string_view name) { defaultState_ = std::string(name); }

  private:
    std::vector<WeakRef<AnimationClip>> clips_;
    std::vector<AnimatorState> states_;
    std::string defaultState_;
    std::vector<AnimatorControllerParameter> parameters_;
};

}  // namespace engine
