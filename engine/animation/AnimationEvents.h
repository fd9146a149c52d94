#pragma once

namespace engine {

class AnimationClip;
class Node;

// Sends `node` the clip's events whose times the step from `from` to `to` seconds passes, once
// per pass (every lap of a looping clip, up to the last thousand of one step); an event at 0
// fires when playback starts there.
void FireAnimationEvents(const AnimationClip& clip, Node* node, float from, float to, bool loop);

}  // namespace engine
