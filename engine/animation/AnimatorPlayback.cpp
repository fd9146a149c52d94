/*
 * Moves an animator's state clock forward and turns it into events and poses. Advance adds the
 * scaled step to the state's time, fires the events passed, lets Choose and Take switch state, and
 * ends in Pose; with no current state it enters the controller's default one instead. Play reaches
 * a state directly through Enter, which cuts any fade. States are remembered by name hash and
 * looked up in the controller again when needed. State times are in clip seconds and keep growing
 * over laps, which event firing and exit times rely on.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimationEvents.h"
#include "engine/animation/AnimationPoint.h"
#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"

namespace engine {

namespace {

constexpr double kMaxLapsPerStep = 1000.0;

float ClipLength(const AnimatorState& state) {
    const AnimationClip* clip = state.clip.Get();
    return clip != nullptr ? clip->length() : 0.0f;
}

}  // namespace

void Animator::OnEnable() {
    AnimationPoint<Animator>::Join(this);
}

void Animator::OnDisable() {
    AnimationPoint<Animator>::Leave(this);
}

// The lookup is repeated at each call, so a controller that has no state of the stored hash reads
// the same as not playing.
const AnimatorState* Animator::CurrentState() const {
    const RuntimeAnimatorController* controller = Controller();
    return controller != nullptr && playing_ ? controller->FindState(stateHash_) : nullptr;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    const RuntimeAnimatorController* controller = Controller();
    const AnimatorState* state =
        controller != nullptr ? controller->FindState(StringToHash(stateName)) : nullptr;
    if (state == nullptr) {
        Log::Warning(Concat("Animator.Play: state '", stateName, "' could not be found"));
        return;
    }
    // The state's own hash is passed on, not the hash of the text given, so "Run" and "Base
    // Layer.Run" end up as the same stateHash_.
    Play(state->nameHash, layer, normalizedTime);
}

void Animator::Play(int stateNameHash, int layer, float normalizedTime) {
    // There is a single layer: 0 names it and -1 is accepted for it too.
    if (layer != -1 && layer != 0) {
        Log::Warning(Concat("Animator.Play: layer ", layer, " does not exist"));
        return;
    }
    const RuntimeAnimatorController* controller = Controller();
    const AnimatorState* state = controller != nullptr ? controller->FindState(stateNameHash) : nullptr;
    if (state == nullptr) {
        Log::Warning(Concat("Animator.Play: state hash ", stateNameHash, " could not be found"));
        return;
    }
    // A negative time means no start time was asked for: a state already playing runs on
    // undisturbed, and another one starts at 0. An explicit 0 gets past this test and restarts the
    // current state.
    if (normalizedTime < 0.0f && playing_ && stateHash_ == state->nameHash) {
        return;
    }
    // Normalized time becomes clip seconds: 0.5 in a 2 second clip starts at 1.0. A state without
    // a clip has length 0 and starts at 0.
    Enter(*state, std::max(normalizedTime, 0.0f) * ClipLength(*state));
}

void Animator::Enter(const AnimatorState& state, float seconds) {
    stateHash_ = state.nameHash;
    playing_ = true;
    stateTime_ = seconds;
    fading_ = false;
    // Posed here and not at the next Advance, so the nodes show the new state as soon as Play
    // returns.
    Pose(state, nullptr);
}

void Animator::Pose(const AnimatorState& state, const AnimatorState* from) const {
    Transform* root = transform();
    if (root == nullptr) {
        return;
    }
    // The division relies on `from` being passed only while fading, since Take sets fading_ only
    // for a duration above 0. With 0.1 of 0.4 seconds elapsed the weight is 0.25. The outgoing
    // state is sampled first and the current one over it with that weight, so the order matters.
    const float weight = from != nullptr ? std::clamp(fadeElapsed_ / fadeDuration_, 0.0f, 1.0f) : 1.0f;
    if (const AnimationClip* clip = from != nullptr ? from->clip.Get() : nullptr) {
        clip->SampleAnimation(*root, fromTime_, from->loop);
    }
    if (const AnimationClip* clip = state.clip.Get()) {
        clip->SampleAnimation(*root, stateTime_, state.loop, weight);
    }
}

std::string Animator::currentStateName() const {
    const AnimatorState* state = CurrentState();
    return state != nullptr ? state->name : std::string();
}

float Animator::normalizedTime() const {
    const AnimatorState* state = CurrentState();
    const float length = state != nullptr ? ClipLength(*state) : 0.0f;
    // Not wrapped for loops: 5 seconds into a 2 second clip gives 2.5, two full laps and a half.
    return length > 0.0f ? stateTime_ / length : 0.0f;
}

void Animator::Advance(float deltaTime) {
    const AnimatorState* state = CurrentState();
    if (state == nullptr) {
        const RuntimeAnimatorController* controller = Controller();
        const AnimatorState* first = controller != nullptr ? controller->defaultState() : nullptr;
        if (first != nullptr) {
            // This step's time is not spent on the new state. It stays at 0, so the next Advance
            // starts its span there and events at time 0 still fire.
            Enter(*first, 0.0f);
        }
        return;
    }
    const float step = deltaTime * speed_;
    const float before = stateTime_;
    stateTime_ += step * state->speed;
    const AnimatorState* from = fading_ ? Controller()->FindState(fromHash_) : nullptr;
    const float fromBefore = fromTime_;
    if (from != nullptr) {
        fromTime_ += step * from->speed;
        // The fade runs on the animator's speed but not on either state's speed: with speed_ 2 and
        // a 0.1 second frame it gains 0.2 seconds, whatever the clips do.
        fadeElapsed_ += step;
    }
    // Events are taken from the step's span before the pose: a handler that plays another
    // state sees that state's first pose last.
    const int hash = stateHash_;
    if (const AnimationClip* clip = state->clip.Get()) {
        FireAnimationEvents(*clip, node(), before, stateTime_, state->loop);
    }
    if (const AnimationClip* clip = from != nullptr ? from->clip.Get() : nullptr) {
        FireAnimationEvents(*clip, node(), fromBefore, fromTime_, from->loop);
    }
    // A handler may have played another state, stopped the animator or destroyed it. The local
    // `state` and `from` then no longer describe what is playing, and posing them would overwrite
    // the handler's choice.
    if (stateHash_ != hash || !playing_ || IsDestroyed()) {
        return;
    }
    if (from != nullptr && fadeElapsed_ >= fadeDuration_) {
        fading_ = false;
        from = nullptr;
    }
    // A cross-fade runs to its end before the next transition is looked at.
    if (const AnimatorStateTransition* transition =
            from == nullptr ? Choose(*state, before, stateTime_) : nullptr) {
        Take(*transition);
        // Take has changed stateHash_, so both pointers are fetched again. A transition without a
        // duration leaves fading_ false, and the new state is posed alone.
        state = CurrentState();
        from = fading_ ? Controller()->FindState(fromHash_) : nullptr;
    }
    if (state != nullptr) {
        Pose(*state, from);
    }
}

// Fires the events in the span after `from` up to and including `to`, so an event on the border of
// two steps fires once. A step that stands still or runs backwards fires nothing.
void FireAnimationEvents(const AnimationClip& clip, Node* node, float from, float to, bool loop) {
    const float length = clip.length();
    if (clip.events().empty() || to <= from || length <= 0.0f) {
        return;
    }
    // Absolute clip times of the span; a looping state crosses the end once per lap.
    const double start = loop ? static_cast<double>(from) : std::min<double>(from, length);
    // Both ends stop at the clip's length when not looping, so an event at the very end fires
    // once; later steps have an empty span there.
    const double end = loop ? static_cast<double>(to) : std::min<double>(to, length);
    if (!std::isfinite(start) || !std::isfinite(end)) {
        return;  // a state sped to infinity has no place in its clip for an event to be at
    }
    // With a 1 second clip and a span from 0.9 to 2.2 the laps are 0 to 2, and an event at 0.1 is
    // tried at 0.1, 1.1 and 2.1: the first lies before the span, the other two fire.
    const double firstLap = loop ? std::floor(start / length) : 0.0;
    const double lastLap = loop ? std::floor(end / length) : 0.0;
    // Every lap a long frame skips over passes its events once more. A clip far shorter than a
    // frame would make that loop endless, so a step fires at most kMaxLapsPerStep laps, the last ones.
    if (lastLap - firstLap >= kMaxLapsPerStep) {
        Log::Warning(Concat("Animator: clip '", clip.name(), "' went round ", lastLap - firstLap,
                            " times in one step; its events fire for the last ", kMaxLapsPerStep));
    }
    // Counted, not stepped through the lap number: past 2^53 adding 1 to it changes nothing.
    const auto laps = static_cast<int>(std::min(lastLap - firstLap, kMaxLapsPerStep - 1.0));
    for (int back = laps; back >= 0; --back) {
        const double lap = lastLap - back;
        for (const AnimationEvent& event : clip.events()) {
            const double at = lap * length + event.time;
            const bool inSpan = at > start && at <= end;
            // The span leaves out its own start, which would lose an event at time 0 when a state
            // begins; this lets it through on lap 0 only.
            const bool atStart = from == 0.0f && lap == 0 && event.time == 0.0f && start == 0.0;
            if ((inSpan || atStart) && node != nullptr) {
                node->SendMessage(event.functionName, event.stringParameter);
            }
        }
    }
}

}  // namespace engine
