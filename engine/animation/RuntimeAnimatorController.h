#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"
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

// The state machine asset an animator plays: its clips and its parameters. States and
// transitions come with the animation system.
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

  private:
    std::vector<WeakRef<AnimationClip>> clips_;
    std::vector<AnimatorControllerParameter> parameters_;
};

}  // namespace engine
