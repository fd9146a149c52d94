/*
 * Plays one clip at a time on a node, joining the animation point while enabled. Both Play
 * overloads settle on a clip and hand it to Begin, which records it, resets the clock and applies
 * the first pose. Advance then moves the clock, fires the events for the span just crossed and
 * samples the new pose.
 */
#include "engine/animation/Animation.h"

#include "engine/animation/AnimationEvents.h"
#include "engine/animation/AnimationPoint.h"
#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"

namespace engine {

void Animation::OnEnable() {
    AnimationPoint<Animation>::Join(this);
}

void Animation::OnDisable() {
    AnimationPoint<Animation>::Leave(this);
}

std::vector<AssetRef> Animation::clipRefs() const {
    std::vector<AssetRef> refs;
    refs.reserve(clips_.size());
    for (const auto& clip : clips_) {
        refs.push_back(clip.ref());
    }
    return refs;
}

void Animation::SetClipRefs(const std::vector<AssetRef>& refs) {
    clips_.clear();
    for (const AssetRef& ref : refs) {
        clips_.emplace_back(AssetType::AnimationClip).SetRef(ref);
    }
}

void Animation::AddClip(AnimationClip* clip) {
    clips_.emplace_back(AssetType::AnimationClip).Set(clip);
}

bool Animation::Play() {
    // Set even when no clip is found, so Advance will not make its own automatic start afterwards.
    started_ = true;
    if (AnimationClip* clip = clip_.Get()) {
        Begin(*clip);
        return true;
    }
    return false;
}

bool Animation::Play(std::string_view name) {
    started_ = true;
    // The default clip wins over a listed clip of the same name; within the list the first match
    // is taken.
    AnimationClip* found = clip_.Get() != nullptr && clip_.Get()->name() == name ? clip_.Get() : nullptr;
    for (const auto& clip : clips_) {
        if (found == nullptr && clip.Get() != nullptr && clip.Get()->name() == name) {
            found = clip.Get();
        }
    }
    if (found == nullptr) {
        Log::Warning(Concat("Animation.Play: clip '", name, "' could not be found"));
        return false;
    }
    Begin(*found);
    return true;
}

void Animation::Begin(AnimationClip& clip) {
    playing_ = &clip;
    time_ = 0.0f;
    if (transform() != nullptr) {
        clip.SampleAnimation(*transform(), 0.0f);
    }
}

void Animation::Advance(float deltaTime) {
    // The first step only settles the automatic start and returns, so its deltaTime is not counted
    // and the clip's opening pose stands for that frame.
    if (!started_) {
        started_ = true;
        if (playAutomatically_) {
            Play();
        }
        return;
    }
    AnimationClip* clip = playing_.Get();
    if (clip == nullptr) {
        return;
    }
    const float before = time_;
    time_ += deltaTime;
    FireAnimationEvents(*clip, node(), before, time_, clip->isLooping());
    // A handler may have started another clip or stopped this one; that pose stands.
    if (playing_.Get() == clip && time_ != 0.0f && !IsDestroyed() && transform() != nullptr) {
        // time_ is 0 when a handler restarted this same clip; Begin has then already posed its
        // start, so this sampling is skipped.
        clip->SampleAnimation(*transform(), time_);
    }
}

}  // namespace engine

using engine::Animation;

TV_REFLECT(Animation, "Animation", engine::Behaviour) {
    type.Property("clip", &Animation::clipRef, &Animation::SetClipRef)
        .Property("clips", &Animation::clipRefs, &Animation::SetClipRefs)
        .Property("playAutomatically", &Animation::playAutomatically, &Animation::SetPlayAutomatically);
}
