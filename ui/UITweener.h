#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Delegate.h"
#include "engine/core/Time.h"
#include "engine/math/AnimationCurve.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "engine/scene/WeakRef.h"

// The base of every tween: it keeps the time and hands a subclass the eased factor once per frame
// through OnUpdate(factor, isFinished); the subclass only maps the factor onto its value.
//
// The factor runs from 0 (start) to 1 (end), forwards or backwards at 1/duration per second, after
// `delay` seconds from the start of a play. Once plays to the end, calls `onFinished` and disables
// itself; Loop jumps back to the start; PingPong turns round at each end. Time is the game's
// scaled time, or the real (unscaled) time with `ignoreTimeScale`, so a menu keeps animating while
// the game is paused with a time scale of 0. A tween enabled in a template plays from its first
// frame.
class UITweener : public engine::Behaviour {
  public:
    enum class Method : std::int32_t {
        Linear = 0,
        EaseIn = 1,
        EaseOut = 2,
        EaseInOut = 3,
        BounceIn = 4,
        BounceOut = 5
    };
    enum class Style : std::int32_t { Once = 0, Loop = 1, PingPong = 2 };
    enum class Direction : std::int32_t { Reverse = -1, Toggle = 0, Forward = 1 };

    using FinishedDelegate = engine::Delegate<void()>;

    // --- Configuration (saved by templates) ---------------------------------------------------
    // Declared in this order on purpose: what every frame reads (the end of the curve, the fields
    // after it and the play state below) shares a cache line or two with a subclass's own values,
    // and the callbacks and group number, read rarely, stay out of the way.

    // Called when a Once play reaches its end (forwards or backwards). A member may start the
    // tween again; the members after it still run.
    FinishedDelegate onFinished;
    // The group number TweenGroup collects by.
    int tweenGroup = 0;
    // Applied after the easing method; the default is the straight line 0..1 (no change). An
    // overshooting curve (values beyond 0..1) is passed on: the subclass decides what it means.
    engine::AnimationCurve animationCurve = DefaultCurve();
    Method method = Method::Linear;
    Style style = Style::Once;
    bool ignoreTimeScale = true;
    // Sharper ease in/out: the eased factor is squared once more.
    bool steeperCurves = false;
    float delay = 0.0f;
    float duration = 1.0f;

    // The tween whose finished callbacks are running (null otherwise), for a callback shared by
    // several tweens.
    static UITweener* current() { return current_; }

    // --- State ------------------------------------------------------------------------------
    // Factor per second, signed by the direction; 1000 for a duration of 0 (done in one frame).
    float amountPerDelta() {
        return duration > 0.0f && cachedDuration_ == duration ? amountPerDelta_ : RefreshAmountPerDelta();
    }
    float tweenFactor() const { return factor_; }
    void SetTweenFactor(float factor);
    Direction direction() { return amountPerDelta() < 0.0f ? Direction::Reverse : Direction::Forward; }

    // --- Playing ----------------------------------------------------------------------------
    void Play(bool forward);
    virtual void PlayForward() { Play(true); }
    virtual void PlayReverse() { Play(false); }
    // Back to the start of the current direction, shown at once; the next play waits `delay` again.
    virtual void ResetToBeginning();
    // Plays towards whichever end it is not at.
    void Toggle();
    // Stops where it is, without the finished callbacks; a later play goes on from there.
    void Stop();
    // Shows the value at `factor` (clamped to 0..1, then eased) without changing the play state.
    void Sample(float factor, bool isFinished);

    void SetOnFinished(FinishedDelegate callback) { onFinished = std::move(callback); }
    void AddOnFinished(const FinishedDelegate& callback) { onFinished += callback; }
    void RemoveOnFinished(const FinishedDelegate& callback) { onFinished -= callback; }

    // The tween's value copied into its start or end; what that is belongs to the subclass.
    virtual void SetStartToCurrentValue() {}
    virtual void SetEndToCurrentValue() {}

    // The easing of `method` (and `steeperCurves`) applied to a factor in 0..1, before the curve.
    static float Ease(Method method, bool steeperCurves, float factor);
    static engine::AnimationCurve DefaultCurve();

    // The begin operation: the node's tween of type T (added when it has none) set to play once
    // forwards over `duration` from 0 with the defaults (linear, no delay, no callbacks) and
    // enabled. The subclasses' own Begin sets from and to on top.
    template <typename T>
    static T* Begin(engine::Node* node, float duration);
    // Begin<T>, then `setRange(tween)` sets from and to; a duration of 0 shows the end at once and
    // leaves the tween stopped there.
    template <typename T, typename SetRange>
    static T* Begin(engine::Node* node, float duration, SetRange&& setRange);

    // Inline, so the frame's walk reaches the step without a call of its own.
    void Update() override {
        // A play started earlier in this frame has had its step.
        const engine::detail::TimeState& clock = engine::detail::MutableTime();
        if (lastStepFrame_ != clock.frameCount) {
            Step(clock);
        }
    }

    // The subclass's value at the eased factor; `isFinished` on the last step of a Once play.
    // Public so a caller may drive a tween's value directly (a test, a preview).
    virtual void OnUpdate(float factor, bool isFinished) = 0;

  protected:
    UITweener() = default;

    // The node's transform, kept weakly: a tween reaches it every frame, and going through the
    // node each time costs a cache miss per tween. A transform replaced (by a RectTransform) reads
    // as gone and is found again.
    engine::Transform* place() const {
        engine::Transform* held = place_.Get();
        return held != nullptr ? held : FindPlace();
    }

  private:
    // After a Begin with a duration of 0: shows the end at once and stops.
    void FinishAtOnce();
    float RefreshAmountPerDelta();

    engine::Transform* FindPlace() const;
    void ResetForBegin(float newDuration);
    // One step of the clock; Play runs one at once, Update at most one per frame.
    void Step();
    void Step(const engine::detail::TimeState& clock);
    void Finish();
    // Folds a ping-pong factor that left 0..1 back in, turning round once per end crossed.
    void Reflect();

    static inline UITweener* current_ = nullptr;

    float factor_ = 0.0f;
    float amountPerDelta_ = 1000.0f;
    float cachedDuration_ = 0.0f;
    int lastStepFrame_ = -1;
    double startTime_ = 0.0;
    mutable engine::WeakRef<engine::Transform> place_;
    bool started_ = false;
    bool finishedAgain_ = false;
};

template <typename T>
T* UITweener::Begin(engine::Node* node, float duration) {
    static_assert(std::is_base_of_v<UITweener, T>);
    if (node == nullptr) {
        return nullptr;
    }
    T* tween = node->GetComponent<T>();
    if (tween == nullptr) {
        tween = node->AddComponent<T>();
        if (tween == nullptr) {
            return nullptr;
        }
    }
    tween->ResetForBegin(duration);
    return tween;
}

template <typename T, typename SetRange>
T* UITweener::Begin(engine::Node* node, float duration, SetRange&& setRange) {
    T* tween = Begin<T>(node, duration);
    if (tween == nullptr) {
        return nullptr;
    }
    setRange(*tween);
    if (duration <= 0.0f) {
        tween->FinishAtOnce();
    }
    return tween;
}
