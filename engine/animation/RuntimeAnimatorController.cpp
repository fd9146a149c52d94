/*
 * Stores a controller's states, clips and parameters and answers lookups by name hash. The Add
 * methods compute the hashes from the names, replacing whatever the caller put there, and the Find
 * methods compare against them in the order added, so the first of two equal names wins. Pointers
 * the lookups return point into the vectors and may dangle after another state or parameter is
 * added.
 */
#include "engine/animation/RuntimeAnimatorController.h"

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"

#include <algorithm>

namespace engine {

std::vector<AnimationClip*> RuntimeAnimatorController::animationClips() const {
    std::vector<AnimationClip*> out;
    out.reserve(clips_.size() + states_.size());
    auto add = [&out](AnimationClip* clip) {
        // Skips handles that give no clip and clips already listed, so one used by two states
        // appears once.
        if (clip != nullptr && std::find(out.begin(), out.end(), clip) == out.end()) {
            out.push_back(clip);
        }
    };
    for (const auto& clip : clips_) {
        add(clip.Get());
    }
    for (const AnimatorState& state : states_) {
        add(state.clip.Get());
    }
    return out;
}

void RuntimeAnimatorController::AddState(AnimatorState state) {
    state.nameHash = Animator::StringToHash(state.name);
    for (AnimatorStateTransition& transition : state.transitions) {
        transition.destinationHash = Animator::StringToHash(transition.destination);
        for (AnimatorCondition& condition : transition.conditions) {
            condition.parameterHash = Animator::StringToHash(condition.parameter);
        }
    }
    states_.push_back(std::move(state));
}

const AnimatorState* RuntimeAnimatorController::FindState(int nameHash) const {
    for (const AnimatorState& state : states_) {
        // The prefixed form is hashed afresh for each state whose plain hash does not match; it is
        // not stored.
        if (state.nameHash == nameHash || Animator::StringToHash("Base Layer." + state.name) == nameHash) {
            return &state;
        }
    }
    return nullptr;
}

const AnimatorState* RuntimeAnimatorController::defaultState() const {
    if (!defaultState_.empty()) {
        // A default name that matches no state falls through to the first state instead of giving
        // null.
        if (const AnimatorState* named = FindState(Animator::StringToHash(defaultState_))) {
            return named;
        }
    }
    return states_.empty() ? nullptr : &states_.front();
}

void RuntimeAnimatorController::AddClip(AnimationClip* clip) {
    clips_.emplace_back(clip);
}

void RuntimeAnimatorController::AddParameter(AnimatorControllerParameter parameter) {
    parameter.nameHash = Animator::StringToHash(parameter.name);
    parameters_.push_back(std::move(parameter));
}

// Unlike states, parameters match by their plain name only.
const AnimatorControllerParameter* RuntimeAnimatorController::FindParameter(int nameHash) const {
    for (const auto& parameter : parameters_) {
        if (parameter.nameHash == nameHash) {
            return &parameter;
        }
    }
    return nullptr;
}

}  // namespace engine
