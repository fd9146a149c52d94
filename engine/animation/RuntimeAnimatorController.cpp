#include "engine/animation/RuntimeAnimatorController.h"

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"

namespace engine {

std::vector<AnimationClip*> RuntimeAnimatorController::animationClips() const {
    std::vector<AnimationClip*> out;
    out.reserve(clips_.size());
    for (const auto& clip : clips_) {
        if (AnimationClip* live = clip.Get()) {
            out.push_back(live);
        }
    }
    return out;
}

void RuntimeAnimatorController::AddClip(AnimationClip* clip) {
    clips_.emplace_back(clip);
}

void RuntimeAnimatorController::AddParameter(AnimatorControllerParameter parameter) {
    parameter.nameHash = Animator::StringToHash(parameter.name);
    parameters_.push_back(std::move(parameter));
}

const AnimatorControllerParameter* RuntimeAnimatorController::FindParameter(int nameHash) const {
    for (const auto& parameter : parameters_) {
        if (parameter.nameHash == nameHash) {
            return &parameter;
        }
    }
    return nullptr;
}

}  // namespace engine
