#include "engine/animation/AnimationClip.h"

#include <algorithm>

namespace engine {

AnimationClip::AnimationClip(std::string name, float length, float frameRate)
    : Object(std::move(name)), length_(length), frameRate_(frameRate) {}

void AnimationClip::AddEvent(AnimationEvent event) {
    // After events of the same time, so events at one instant fire in the order added.
    auto at = std::upper_bound(events_.begin(), events_.end(), event.time,
                               [](float time, const AnimationEvent& e) { return time < e.time; });
    events_.insert(at, std::move(event));
}

}  // namespace engine
