#include "ui/UITweener.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Time.h"
#include "engine/reflect/Reflect.h"
#include "engine/scene/ObjectFields.h"
#include "engine/scene/WeakRef.h"

namespace {

float Clamp01(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

// The usual four-bounce settle towards 1.
float BounceOut(float t) {
    constexpr float k = 7.5625f;
    if (t < 1.0f / 2.75f) {
        return k * t * t;
    }
    if (t < 2.0f / 2.75f) {
        t -= 1.5f / 2.75f;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return k * t * t + 0.984375f;
}

constexpr engine::Keyframe kDefaultStart{0.0f, 0.0f, 0.0f, 1.0f};
constexpr engine::Keyframe kDefaultEnd{1.0f, 1.0f, 1.0f, 0.0f};

// Inlined into Sample, which every running tween calls each frame; Ease is the same for callers.
[[gnu::always_inline]] inline float EaseFactor(UITweener::Method method, bool steeperCurves, float factor) {
    using Method = UITweener::Method;
    constexpr float pi = std::numbers::pi_v<float>;
    float value = Clamp01(factor);
    switch (method) {
        case Method::Linear:
            break;
        case Method::EaseIn:
            value = 1.0f - std::sin(0.5f * pi * (1.0f - value));
            if (steeperCurves) {
                value *= value;
            }
            break;
        case Method::EaseOut:
            value = std::sin(0.5f * pi * value);
            if (steeperCurves) {
                value = 1.0f - (1.0f - value) * (1.0f - value);
            }
            break;
        case Method::EaseInOut:
            value = value - std::sin(2.0f * pi * value) / (2.0f * pi);
            if (steeperCurves) {
                // Squared away from the middle on both halves.
                float centred = value * 2.0f - 1.0f;
                float sign = centred < 0.0f ? -1.0f : 1.0f;
                centred = 1.0f - std::abs(centred);
                centred = 1.0f - centred * centred;
                value = sign * centred * 0.5f + 0.5f;
            }
            break;
        case Method::BounceIn:
            value = 1.0f - BounceOut(1.0f - value);
            break;
        case Method::BounceOut:
            value = BounceOut(value);
            break;
    }
    return value;
}

}  // namespace

engine::AnimationCurve UITweener::DefaultCurve() {
    return engine::AnimationCurve({kDefaultStart, kDefaultEnd});
}

float UITweener::Ease(Method method, bool steeperCurves, float factor) {
    return EaseFactor(method, steeperCurves, factor);
}

float UITweener::RefreshAmountPerDelta() {
    if (duration <= 0.0f) {
        return amountPerDelta_ < 0.0f ? -1000.0f : 1000.0f;
    }
    if (cachedDuration_ != duration) {
        cachedDuration_ = duration;
        amountPerDelta_ = std::abs(1.0f / duration) * (amountPerDelta_ < 0.0f ? -1.0f : 1.0f);
    }
    return amountPerDelta_;
}

void UITweener::SetTweenFactor(float factor) {
    factor_ = Clamp01(factor);
}

void UITweener::Play(bool forward) {
    float speed = std::abs(amountPerDelta());
    amountPerDelta_ = forward ? speed : -speed;
    SetEnabled(true);
    Step();
}

void UITweener::ResetToBeginning() {
    started_ = false;
    factor_ = amountPerDelta() < 0.0f ? 1.0f : 0.0f;
    Sample(factor_, false);
}

void UITweener::Toggle() {
    float speed = std::abs(amountPerDelta());
    amountPerDelta_ = factor_ > 0.0f ? -amountPerDelta_ : speed;
    if (amountPerDelta_ == 0.0f) {
        amountPerDelta_ = speed;
    }
    SetEnabled(true);
}

void UITweener::Stop() {
    SetEnabled(false);
}

void UITweener::Sample(float factor, bool isFinished) {
    float value = EaseFactor(method, steeperCurves, factor);
    // The curve's own flag, not its keys: reading ten thousand key arrays a frame would cost a
    // cache miss per tween.
    if (!animationCurve.IsIdentity()) {
        value = animationCurve.Evaluate(value);
    }
    OnUpdate(value, isFinished);
}

void UITweener::Step() {
    Step(engine::detail::MutableTime());
}

void UITweener::Step(const engine::detail::TimeState& clock) {
    lastStepFrame_ = clock.frameCount;
    const double now = ignoreTimeScale ? clock.unscaledTime : clock.time;
    const double delta = ignoreTimeScale ? clock.unscaledDeltaTime : clock.deltaTime;
    if (!started_) {
        started_ = true;
        startTime_ = now + delay;
    }
    if (now < startTime_) {
        return;
    }
    // Only the part of this frame after the delay counts, so the schedule does not depend on
    // where the frame boundaries fall.
    const float elapsed = static_cast<float>(now - std::max(startTime_, now - delta));
    const float speed = amountPerDelta();
    if (duration <= 0.0f) {
        factor_ = speed < 0.0f ? 0.0f : 1.0f;
    } else {
        factor_ += speed * elapsed;
    }

    if (style == Style::Loop) {
        if (factor_ > 1.0f) {
            factor_ -= std::floor(factor_);
        } else if (factor_ < 0.0f) {
            factor_ -= std::floor(factor_);
        }
    } else if (style == Style::PingPong && (factor_ > 1.0f || factor_ < 0.0f)) {
        Reflect();
    }

    const bool atEnd = speed > 0.0f ? factor_ >= 1.0f : factor_ <= 0.0f;
    if (style == Style::Once && (duration <= 0.0f || atEnd)) {
        Finish();
    } else {
        Sample(factor_, false);
    }
}

void UITweener::Reflect() {
    // Reflected at each end, as often as the step crosses one. Counted rather than walked: a tiny
    // duration moves the factor by millions in one frame, and far out 2 - f rounds back to -f.
    const double f = factor_;
    const double crossings = f > 1.0 ? std::ceil(f) - 1.0 : std::ceil(-f);
    const bool odd = std::fmod(crossings, 2.0) == 1.0;
    const double reflected = f > 1.0 ? (odd ? crossings + 1.0 - f : f - crossings)
                                     : (odd ? -f - (crossings - 1.0) : crossings + f);
    factor_ = Clamp01(static_cast<float>(reflected));
    if (odd) {
        amountPerDelta_ = -amountPerDelta_;
    }
}

void UITweener::Finish() {
    factor_ = Clamp01(factor_);
    Sample(factor_, true);
    SetEnabled(false);
    if (current_ == this) {
        // A callback restarted this tween and it finished at once (a duration of 0): its
        // callbacks run again when the current round ends, in a loop rather than deeper.
        finishedAgain_ = true;
        return;
    }
    UITweener* previous = current_;
    current_ = this;
    // A callback may destroy the tween's node at once.
    const engine::WeakRef<UITweener> self(this);
    bool again = false;
    do {
        finishedAgain_ = false;
        const FinishedDelegate callbacks = onFinished;
        callbacks();
        again = self.Get() != nullptr && finishedAgain_;
    } while (again);
    current_ = previous;
}

engine::Transform* UITweener::FindPlace() const {
    place_ = transform();
    return place_.Get();
}

void UITweener::ResetForBegin(float newDuration) {
    started_ = false;
    factor_ = 0.0f;
    duration = newDuration;
    cachedDuration_ = newDuration;
    amountPerDelta_ = newDuration > 0.0f ? std::abs(1.0f / newDuration) : 1000.0f;
    delay = 0.0f;
    style = Style::Once;
    method = Method::Linear;
    animationCurve = DefaultCurve();
    onFinished = {};
    SetEnabled(true);
}

void UITweener::FinishAtOnce() {
    Sample(1.0f, true);
    SetEnabled(false);
}

// What content sets on a tween; the play state and the callbacks are not saved.
TV_REFLECT(UITweener, "UITweener", engine::Behaviour) {
    using T = UITweener;
    using M = T::Method;
    using S = T::Style;
    using D = T::Direction;
    type.Enum<M>("TweenMethod", {{"Linear", M::Linear},
                                 {"EaseIn", M::EaseIn},
                                 {"EaseOut", M::EaseOut},
                                 {"EaseInOut", M::EaseInOut},
                                 {"BounceIn", M::BounceIn},
                                 {"BounceOut", M::BounceOut}})
        .Enum<S>("TweenStyle", {{"Once", S::Once}, {"Loop", S::Loop}, {"PingPong", S::PingPong}})
        .Enum<D>("TweenDirection", {{"Reverse", D::Reverse}, {"Toggle", D::Toggle}, {"Forward", D::Forward}})
        .Field("method", &T::method)
        .Field("style", &T::style)
        .Field("animationCurve", &T::animationCurve)
        .Field("ignoreTimeScale", &T::ignoreTimeScale)
        .Field("delay", &T::delay)
        .Field("duration", &T::duration)
        .Field("steeperCurves", &T::steeperCurves)
        .Field("tweenGroup", &T::tweenGroup);
}
