/*
 * Decides when a state is left and starts the move to the next one. Choose turns the step's clip
 * seconds into laps and returns the first transition whose exit time is reached, whose conditions
 * hold and whose destination exists. Take then uses up its triggers and sets the state and fade
 * fields that the next pose reads. Take looks up the destination without a null check, so it must
 * be given a transition that Choose returned under the same controller.
 */
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/animation/RuntimeAnimatorController.h"

namespace engine {

namespace {

// Whether the step from `before` to `after` (normalized) reaches the exit time. An exit time
// below 1 in a looping state comes round each lap; otherwise, once reached, it stays reached.
bool ReachesExitTime(const AnimatorStateTransition& transition, bool loop, double before, double after) {
    if (!transition.hasExitTime) {
        return true;
    }
    const double exit = transition.exitTime;
    if (loop && exit < 1.0) {
        // Counts the exit points passed: for exit 0.75, a step from 1.7 to 1.8 goes from
        // floor(0.95) = 0 to floor(1.05) = 1 and reaches it, while 0.8 to 0.9 stays at 0. The
        // second part covers an exit time of 0 in a state just begun, where no floor changes.
        return std::floor(before - exit) < std::floor(after - exit) || (before == 0.0 && exit <= 0.0);
    }
    return after >= exit;
}

}  // namespace

// A parameter the controller does not declare, or that has no stored value, fails the condition in
// every mode, IfNot and NotEqual included.
bool Animator::Holds(const AnimatorCondition& condition) const {
    const RuntimeAnimatorController* controller = Controller();
    const AnimatorControllerParameter* parameter =
        controller != nullptr ? controller->FindParameter(condition.parameterHash) : nullptr;
    const auto value = values_.find(condition.parameterHash);
    if (parameter == nullptr || value == values_.end()) {
        return false;
    }
    const bool isFloat = parameter->type == AnimatorControllerParameterType::Float;
    const float number = isFloat ? value->second.f : static_cast<float>(value->second.i);
    switch (condition.mode) {
        case AnimatorConditionMode::If:
            return value->second.b;
        case AnimatorConditionMode::IfNot:
            return !value->second.b;
        case AnimatorConditionMode::Greater:
            return number > condition.threshold;
        case AnimatorConditionMode::Less:
            return number < condition.threshold;
        case AnimatorConditionMode::Equals:
            // The threshold loses its fraction before comparing, so 2.9 matches the value 2.
            return value->second.i == static_cast<int>(condition.threshold);
        case AnimatorConditionMode::NotEqual:
            return value->second.i != static_cast<int>(condition.threshold);
    }
    return false;
}

const AnimatorStateTransition* Animator::Choose(const AnimatorState& state, float before, float after) const {
    const AnimationClip* clip = state.clip.Get();
    const double length = clip != nullptr ? clip->length() : 0.0;
    // Without a clip length both ends are 0, so an exit time above 0 is not reached and such a
    // transition is not taken.
    const double from = length > 0.0 ? before / length : 0.0;
    const double to = length > 0.0 ? after / length : 0.0;
    for (const AnimatorStateTransition& transition : state.transitions) {
        if (!ReachesExitTime(transition, state.loop, from, to)) {
            continue;
        }
        // A transition with no conditions keeps this true and depends on its exit time alone.
        bool all = true;
        for (const AnimatorCondition& condition : transition.conditions) {
            all = all && Holds(condition);
        }
        // A destination the controller lacks is passed over, and the transitions after it still
        // get their turn.
        if (all && Controller()->FindState(transition.destinationHash) != nullptr) {
            return &transition;
        }
    }
    return nullptr;
}

void Animator::Take(const AnimatorStateTransition& transition) {
    const RuntimeAnimatorController* controller = Controller();
    for (const AnimatorCondition& condition : transition.conditions) {
        const AnimatorControllerParameter* parameter = controller->FindParameter(condition.parameterHash);
        if (parameter != nullptr && parameter->type == AnimatorControllerParameterType::Trigger) {
            // Only the transition taken uses up its triggers; one that was tried and refused
            // leaves them set for a later step.
            values_[condition.parameterHash].b = false;
        }
    }
    const AnimatorState* destination = controller->FindState(transition.destinationHash);
    // The outgoing state's hash and time are saved before being overwritten below; it goes on
    // playing from there during the fade.
    fromHash_ = stateHash_;
    fromTime_ = stateTime_;
    fadeElapsed_ = 0.0f;
    fadeDuration_ = transition.duration;
    stateHash_ = destination->nameHash;
    stateTime_ = 0.0f;
    fading_ = transition.duration > 0.0f;
}

}  // namespace engine
