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

// How a transition's condition reads its parameter: If / IfNot a bool or trigger, Greater /
// Less a float or int against the threshold, Equals / NotEqual an int.
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    std::string parameter;
    int parameterHash = 0;
    float threshold = 0.0f;
};

// A way out of a state: taken on the frame its conditions all hold and, with an exit time,
// the state's normalized time passes exitTime (each lap, for an exit time below 1 in a
// looping state). The two states' poses cross-fade over `duration` seconds.
struct AnimatorStateTransition {
    std::string destination;
    int destinationHash = 0;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;
    float duration = 0.0f;
};

// A state an animator can Play: a clip, named in the controller's asset by its asset name and
// looked up on first use, its speed and whether it loops.
struct AnimatorState {
    std::string name;
    int nameHash = 0;
    AssetHandle<AnimationClip> clip{AssetType::AnimationClip};
    float speed = 1.0f;
    bool loop = true;
    // Tried in order; the first that may be taken is.
    std::vector<AnimatorStateTransition> transitions;
};

// The state machine asset an animator plays: its states with their transitions, clips and
// parameters; the controller starts in its default state.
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
    // The hashes (state and transition names, condition parameters) are filled from the names;
    // a state's clip joins animationClips when it resolves.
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
