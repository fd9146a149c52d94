/*
 * Implements scalar clamping, interpolation, wrapping, angle, damping, rounding, power-of-two and
 * sRGB helpers. They hold no state; SmoothDamp hands its velocity back through a reference that
 * the caller keeps between steps. The angle functions reduce to the plain ones by way of
 * DeltaAngle, which itself rests on Repeat. Conversions to int work in double and pass through one
 * saturating cast.
 */
#include "engine/math/Mathf.h"

#include <algorithm>
#include <cmath>

namespace engine::Mathf {

namespace {

// Float-to-int conversion that cannot overflow: out-of-range values saturate, NaN gives 0.
int SaturatingToInt(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    // A double holds the int limits exactly; a float would round the upper one to 2^31.
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

double RoundHalfEven(double value) {
    double lower = std::floor(value);
    double diff = value - lower;
    if (diff > 0.5) {
        return lower + 1.0;
    }
    if (diff < 0.5) {
        return lower;
    }
    // An exact half goes to whichever neighbour is even: -2.5 has lower -3, which is odd, so the
    // result is -2.
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

}  // namespace

// NaN fails both comparisons and is returned unchanged.
float Clamp(float value, float min, float max) {
    if (value < min) {
        return min;
    }
    if (value > max) {
        return max;
    }
    return value;
}

int Clamp(int value, int min, int max) {
    if (value < min) {
        return min;
    }
    if (value > max) {
        return max;
    }
    return value;
}

float Clamp01(float value) {
    return Clamp(value, 0.0f, 1.0f);
}

float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}

float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}

float InverseLerp(float a, float b, float value) {
    if (a == b) {
        return 0.0f;
    }
    // Also works for a descending range: from 10 to 0, the value 2.5 gives 0.75.
    return Clamp01((value - a) / (b - a));
}

// Lands exactly on target once within reach. A negative maxDelta moves away from it.
float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) {
        return target;
    }
    return current + Sign(target - current) * maxDelta;
}

float Repeat(float t, float length) {
    // Floor rounds downwards, so -1 with length 3 becomes -1 + 3 = 2. The clamp absorbs rounding
    // error at the ends.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

// Folds a double-length cycle around its middle: t 4 with length 3 gives 3 - |4 - 3| = 2.
float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}

float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    // More than half a turn is shorter the other way: 10 to 350 is 340, hence -20. Exactly
    // opposite angles give +180.
    if (delta > 180.0f) {
        delta -= 360.0f;
    }
    return delta;
}

// The result is not wrapped: 350 to 10 at t 1 gives 370.
float LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * Clamp01(t);
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) {
        return target;
    }
    // Aims at the equivalent of target nearest to current, so 350 towards 10 by 5 gives 355
    // instead of turning back.
    return MoveTowards(current, current + delta, maxDelta);
}

float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

bool Approximately(float a, float b) {
    // The comparison is strict, so without the absolute floor 0 would not equal 0.
    return std::fabs(b - a) < std::max(0.000001f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}

float Sign(float value) {
    return value >= 0.0f ? 1.0f : -1.0f;
}

float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // A rational approximation of e^-x, which equals 1 when deltaTime is 0.
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTarget = target;

    // Caps speed by limiting the gap being closed: maxSpeed 10 and smoothTime 0.5 allow 5 units.
    // The target is moved to match, so the real one is kept for the overshoot test.
    float maxChange = maxSpeed * smoothTime;
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;

    // Needs the incoming velocity, so it must be computed before the next line overwrites it.
    float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;

    // Overshoot means we passed the target this step: stop on it with no residual speed.
    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        output = originalTarget;
        currentVelocity = 0.0f;
    }
    return output;
}

float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                      float deltaTime) {
    // The result stays continuous with current and may leave 0..360.
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

float Round(float value) {
    return static_cast<float>(RoundHalfEven(value));
}

int RoundToInt(float value) {
    return SaturatingToInt(RoundHalfEven(value));
}

int FloorToInt(float value) {
    return SaturatingToInt(std::floor(static_cast<double>(value)));
}

int CeilToInt(float value) {
    return SaturatingToInt(std::ceil(static_cast<double>(value)));
}

int NextPowerOfTwo(int value) {
    if (value <= 0) {
        return 0;
    }
    // Subtracting 1 first keeps exact powers unchanged. The shifts then fill every bit below the
    // highest: 5 becomes 4, then 7, and adding 1 gives 8.
    uint32_t v = static_cast<uint32_t>(value) - 1u;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    v += 1u;
    // 2^31 does not fit an int; saturate rather than wrap to a negative size.
    return v > static_cast<uint32_t>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                      : static_cast<int>(v);
}

int ClosestPowerOfTwo(int value) {
    int next = NextPowerOfTwo(value);
    if (next <= 1) {
        return next;
    }
    int previous = next >> 1;
    // A tie goes up: 6 lies 2 from both 4 and 8 and gives 8.
    return (value - previous) < (next - value) ? previous : next;
}

bool IsPowerOfTwo(int value) {
    // Clearing the lowest set bit leaves nothing only if it was the sole one: 8 & 7 is 0, 6 & 5 is
    // 4.
    return value > 0 && (value & (value - 1)) == 0;
}

float GammaToLinear(float value) {
    if (value <= 0.04045f) {
        return value / 12.92f;
    }
    return std::pow((value + 0.055f) / 1.055f, 2.4f);
}

float LinearToGamma(float value) {
    // Negative values take this straight part too, as pow would return NaN for them.
    if (value <= 0.0031308f) {
        return value * 12.92f;
    }
    return 1.055f * std::pow(value, 1.0f / 2.4f) - 0.055f;
}

}  // namespace engine::Mathf
