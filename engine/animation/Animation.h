#pragma once

#include <string_view>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/assets/AssetHandle.h"
#include "engine/scene/Behaviour.h"

namespace engine {

// Plays one clip on its node without a controller: the same sampling and events as an
// Animator's state, at the frame's animation point. Its default clip starts on its first frame
// when playAutomatically is set; Play(name) picks a clip by name from its clips (the default
// among them). A clip loops when the clip itself is looping.
class Animation final : public Behaviour {
    ENGINE_COMPONENT(Animation)

  public:
    AnimationClip* clip() const { return clip_.Get(); }
    void SetClip(AnimationClip* clip) { clip_.Set(clip); }
    const AssetRef& clipRef() const { return clip_.ref(); }
    void SetClipRef(const AssetRef& ref) { clip_.SetRef(ref); }
    // The clips Play(name) chooses from, by asset name as templates store them.
    std::vector<AssetRef> clipRefs() const;
    void SetClipRefs(const std::vector<AssetRef>& refs);
    void AddClip(AnimationClip* clip);

    bool playAutomatically() const { return playAutomatically_; }
    void SetPlayAutomatically(bool play) { playAutomatically_ = play; }

    // Starts the default clip, or the clip of that name, from its start; false (with a
    // warning for a name) when there is no such clip.
    bool Play();
    bool Play(std::string_view name);
    void Stop() { playing_ = nullptr; }
    bool isPlaying() const { return playing_.Get() != nullptr; }
    // Seconds into the playing clip.
    float time() const { return time_; }
    // One step of playback, as the frame's animation point runs it.
    void Advance(float deltaTime);

  private:
    void OnEnable() override;
    void OnDisable() override;
    void Begin(AnimationClip& clip);

    AssetHandle<AnimationClip> clip_{AssetType::AnimationClip};
    std::vector<AssetHandle<AnimationClip>> clips_;
    WeakRef<AnimationClip> playing_;
    bool playAutomatically_ = true;
    bool started_ = false;
    float time_ = 0.0f;
};

}  // namespace engine
