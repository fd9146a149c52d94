/*
 * Supplies vector arithmetic, interpolation and damped motion for glm vectors. Templates in the
 * unnamed namespace hold the algorithms shared between dimensions, and the public overloads
 * forward to them. Lengths are compared squared where possible, and divisions by a length are
 * guarded by a threshold that selects a zero vector, a straight-line blend or the target instead.
 * The only state carried between calls is the velocity that SmoothDamp updates through its
 * reference parameter.
 */
#include "engine/math/Vector.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"

namespace engine {

namespace {

template <typename V>
bool ApproximatelyImpl(const V& a, const V& b) {
    // Comparing the squared length of the difference avoids a square root, so the tolerance is a
    // squared distance over the whole vector, not one per component.
    V d = a - b;
    return glm::dot(d, d) < kVectorEqualitySqr;
}

template <typename V>
V NormalizeImpl(const V& v) {
    float length = std::sqrt(glm::dot(v, v));
    // Written as greater-than so that a NaN length also fails the test and yields the zero vector.
    if (length > kVectorEpsilon) {
        return v / length;
    }
    return V(0.0f);
}

template <typename V>
V MoveTowardsImpl(const V& current, const V& target, float maxDistanceDelta) {
    V delta = target - current;
    float sqrDistance = glm::dot(delta, delta);
    // The zero test stands apart from the range test because a negative step skips the latter and
    // would otherwise divide by zero when already at the target.
    if (sqrDistance == 0.0f ||
        (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta)) {
        return target;
    }
    // A unit direction times the step: moving from 0 towards 10 by 3 gives 3. A negative step
    // moves away from the target.
    return current + delta / std::sqrt(sqrDistance) * maxDistanceDelta;
}

template <typename V>
float AngleImpl(const V& from, const V& to) {
    // Taking one root of the product replaces two separate length calculations.
    float denominator = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denominator < 1e-15f) {
        return 0.0f;
    }
    // Rounding can put the cosine of parallel vectors just past 1, where acos returns NaN.
    float cosine = Mathf::Clamp(glm::dot(from, to) / denominator, -1.0f, 1.0f);
    return std::acos(cosine) * Mathf::Rad2Deg;
}

template <typename V>
V ClampMagnitudeImpl(const V& v, float maxLength) {
    float sqrLength = glm::dot(v, v);
    // A vector at or under the limit is returned untouched, so the square root and its rounding
    // are spent only on longer ones.
    if (sqrLength > maxLength * maxLength) {
        return v / std::sqrt(sqrLength) * maxLength;
    }
    return v;
}

template <typename V>
V SmoothDampImpl(const V& current, V target, V& currentVelocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
    // Keeps the division below finite when the caller passes zero or a negative time.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // Approximates e^-x by a rational function: at x = 1 the denominator is 2.715, giving 0.368.
    // The result stays between 0 and 1 for positive x, so large time steps decay instead of
    // blowing up.
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    V change = current - target;
    // Saved because target is about to be moved, while the overshoot test needs the real one.
    V originalTarget = target;

    // Limiting the remaining offset to maxSpeed * smoothTime limits the speed. The target is then
    // pulled in to match, so that current - target still equals change.
    change = ClampMagnitudeImpl(change, maxSpeed * smoothTime);
    target = current - change;

    // temp must be taken from the old velocity before the next line overwrites it. With a zero
    // deltaTime temp is 0 and exp is 1, so position and velocity stay as they were.
    V temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * exp;
    V output = target + (change + temp) * exp;

    // Past the target this step: stop on it with no residual speed.
    if (glm::dot(originalTarget - current, output - originalTarget) > 0.0f) {
        output = originalTarget;
        currentVelocity = V(0.0f);
    }
    return output;
}

// Rotates a unit vector about a unit axis by angle radians.
glm::vec3 RotateAbout(const glm::vec3& v, const glm::vec3& axis, float angle) {
    return glm::angleAxis(angle, axis) * v;
}

// Steps a scalar without overshooting: from 5 to 2 with a limit of 1 gives 4, and with a limit of
// 10 gives 2.
float ClampedMove(float from, float to, float maxDelta) {
    float delta = to - from;
    if (delta > 0.0f) {
        return from + std::min(delta, maxDelta);
    }
    return from - std::min(-delta, maxDelta);
}

}  // namespace

bool Approximately(const glm::vec2& a, const glm::vec2& b) {
    return ApproximatelyImpl(a, b);
}
bool Approximately(const glm::vec3& a, const glm::vec3& b) {
    return ApproximatelyImpl(a, b);
}
bool Approximately(const glm::vec4& a, const glm::vec4& b) {
    return ApproximatelyImpl(a, b);
}

float Magnitude(const glm::vec2& v) {
    return std::sqrt(glm::dot(v, v));
}
float Magnitude(const glm::vec3& v) {
    return std::sqrt(glm::dot(v, v));
}
float Magnitude(const glm::vec4& v) {
    return std::sqrt(glm::dot(v, v));
}
float SqrMagnitude(const glm::vec2& v) {
    return glm::dot(v, v);
}
float SqrMagnitude(const glm::vec3& v) {
    return glm::dot(v, v);
}
float SqrMagnitude(const glm::vec4& v) {
    return glm::dot(v, v);
}

glm::vec2 Normalize(const glm::vec2& v) {
    return NormalizeImpl(v);
}
glm::vec3 Normalize(const glm::vec3& v) {
    return NormalizeImpl(v);
}
glm::vec4 Normalize(const glm::vec4& v) {
    return NormalizeImpl(v);
}

float Distance(const glm::vec2& a, const glm::vec2& b) {
    return Magnitude(a - b);
}
float Distance(const glm::vec3& a, const glm::vec3& b) {
    return Magnitude(a - b);
}
float Dot(const glm::vec2& a, const glm::vec2& b) {
    return glm::dot(a, b);
}
float Dot(const glm::vec3& a, const glm::vec3& b) {
    return glm::dot(a, b);
}
float Dot(const glm::vec4& a, const glm::vec4& b) {
    return glm::dot(a, b);
}
glm::vec3 Cross(const glm::vec3& a, const glm::vec3& b) {
    return glm::cross(a, b);
}
glm::vec2 Scale(const glm::vec2& a, const glm::vec2& b) {
    return a * b;
}
glm::vec3 Scale(const glm::vec3& a, const glm::vec3& b) {
    return a * b;
}
// A quarter turn counterclockwise with y up: (1,0) becomes (0,1).
glm::vec2 Perpendicular(const glm::vec2& v) {
    return {-v.y, v.x};
}

glm::vec2 Lerp(const glm::vec2& a, const glm::vec2& b, float t) {
    return a + (b - a) * Mathf::Clamp01(t);
}
glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t) {
    return a + (b - a) * Mathf::Clamp01(t);
}
glm::vec4 Lerp(const glm::vec4& a, const glm::vec4& b, float t) {
    return a + (b - a) * Mathf::Clamp01(t);
}
// The unclamped forms extrapolate: t = 1.5 lands half the span beyond b.
glm::vec2 LerpUnclamped(const glm::vec2& a, const glm::vec2& b, float t) {
    return a + (b - a) * t;
}
glm::vec3 LerpUnclamped(const glm::vec3& a, const glm::vec3& b, float t) {
    return a + (b - a) * t;
}
glm::vec4 LerpUnclamped(const glm::vec4& a, const glm::vec4& b, float t) {
    return a + (b - a) * t;
}

glm::vec2 MoveTowards(const glm::vec2& current, const glm::vec2& target, float maxDistanceDelta) {
    return MoveTowardsImpl(current, target, maxDistanceDelta);
}
glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistanceDelta) {
    return MoveTowardsImpl(current, target, maxDistanceDelta);
}
glm::vec4 MoveTowards(const glm::vec4& current, const glm::vec4& target, float maxDistanceDelta) {
    return MoveTowardsImpl(current, target, maxDistanceDelta);
}

float Angle(const glm::vec2& from, const glm::vec2& to) {
    return AngleImpl(from, to);
}
float Angle(const glm::vec3& from, const glm::vec3& to) {
    return AngleImpl(from, to);
}

float SignedAngle(const glm::vec2& from, const glm::vec2& to) {
    // The sign comes from the z part of the 3D cross product, so turning from (1,0) to (0,1) is
    // positive.
    return Angle(from, to) * Mathf::Sign(from.x * to.y - from.y * to.x);
}

// The axis decides only the sign. The size is the plain angle between the vectors, not the angle
// seen along the axis.
float SignedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis) {
    return Angle(from, to) * Mathf::Sign(glm::dot(axis, glm::cross(from, to)));
}

glm::vec3 Project(const glm::vec3& vector, const glm::vec3& onNormal) {
    float sqrLength = glm::dot(onNormal, onNormal);
    // Guards the division against a squared length that is zero or too small to be a normal float.
    if (sqrLength < std::numeric_limits<float>::min()) {
        return glm::vec3(0.0f);
    }
    // Dividing by the squared length means onNormal need not be unit: (3,4,0) onto (2,0,0) gives 6
    // / 4 * (2,0,0) = (3,0,0).
    return onNormal * (glm::dot(vector, onNormal) / sqrLength);
}

// A zero normal projects to zero, so the vector comes back unchanged.
glm::vec3 ProjectOnPlane(const glm::vec3& vector, const glm::vec3& planeNormal) {
    return vector - Project(vector, planeNormal);
}

// Expects a unit normal, as there is no division by its length. (1,-1) against (0,1) has dot -1
// and reflects to (1,1).
glm::vec2 Reflect(const glm::vec2& inDirection, const glm::vec2& inNormal) {
    return -2.0f * glm::dot(inNormal, inDirection) * inNormal + inDirection;
}

glm::vec3 Reflect(const glm::vec3& inDirection, const glm::vec3& inNormal) {
    return -2.0f * glm::dot(inNormal, inDirection) * inNormal + inDirection;
}

glm::vec2 ClampMagnitude(const glm::vec2& v, float maxLength) {
    return ClampMagnitudeImpl(v, maxLength);
}
glm::vec3 ClampMagnitude(const glm::vec3& v, float maxLength) {
    return ClampMagnitudeImpl(v, maxLength);
}

// Expects a unit vector. The squares of its components sum to 1, so when x and y both reach about
// 1/sqrt(3), z cannot be larger than that.
glm::vec3 OrthoNormalVector(const glm::vec3& n) {
    // Cross with the world axis least aligned with n, so the result is never degenerate.
    glm::vec3 axis = std::fabs(n.x) < 0.57735f   ? glm::vec3(1, 0, 0)
                     : std::fabs(n.y) < 0.57735f ? glm::vec3(0, 1, 0)
                                                 : glm::vec3(0, 0, 1);
    return glm::normalize(glm::cross(n, axis));
}

glm::vec3 SlerpUnclamped(const glm::vec3& a, const glm::vec3& b, float t) {
    float lengthA = Magnitude(a);
    float lengthB = Magnitude(b);
    // A vector this short has no usable direction to turn, so the blend is a straight line.
    if (lengthA < kVectorEpsilon || lengthB < kVectorEpsilon) {
        return LerpUnclamped(a, b, t);
    }
    // Length and direction are interpolated separately: lengths 2 and 4 at t = 0.5 give 3 along
    // the turned direction.
    float length = Mathf::LerpUnclamped(lengthA, lengthB, t);
    glm::vec3 unitA = a / lengthA;
    float cosine = glm::dot(a, b) / (lengthA * lengthB);
    // Nearly parallel vectors have a cross product too small to normalise into an axis, and a
    // straight blend is then almost the same as the arc.
    if (cosine > 1.0f - kVectorEpsilon) {
        return LerpUnclamped(a, b, t);
    }
    // Opposite vectors do not define a plane of rotation, so any perpendicular axis serves, and
    // the full turn is pi.
    if (cosine < -1.0f + kVectorEpsilon) {
        return RotateAbout(unitA, OrthoNormalVector(unitA), Mathf::PI * t) * length;
    }
    glm::vec3 axis = glm::normalize(glm::cross(a, b));
    return RotateAbout(unitA, axis, std::acos(cosine) * t) * length;
}

glm::vec3 Slerp(const glm::vec3& a, const glm::vec3& b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

glm::vec3 RotateTowards(const glm::vec3& current, const glm::vec3& target, float maxRadiansDelta,
                        float maxMagnitudeDelta) {
    float currentLength = Magnitude(current);
    float targetLength = Magnitude(target);
    if (currentLength > kVectorEpsilon && targetLength > kVectorEpsilon) {
        glm::vec3 currentUnit = current / currentLength;
        glm::vec3 targetUnit = target / targetLength;
        float cosine = glm::dot(currentUnit, targetUnit);
        // The directions already agree, so only the distance is left to cover and no rotation axis
        // is needed.
        if (cosine > 1.0f - kVectorEpsilon) {
            return MoveTowards(current, target, maxMagnitudeDelta);
        }
        glm::vec3 rotated;
        if (cosine < -1.0f + kVectorEpsilon) {
            rotated = RotateAbout(currentUnit, OrthoNormalVector(currentUnit), maxRadiansDelta);
        } else {
            float angle = std::acos(cosine);
            glm::vec3 axis = glm::normalize(glm::cross(currentUnit, targetUnit));
            // Capping at the remaining angle stops the turn on the target direction: with 0.1
            // radians left and a limit of 0.25, it turns 0.1.
            rotated = RotateAbout(currentUnit, axis, std::min(maxRadiansDelta, angle));
        }
        // The length changes at its own rate, independent of the turn, so one may arrive before
        // the other.
        return rotated * ClampedMove(currentLength, targetLength, maxMagnitudeDelta);
    }
    // With either vector near zero there is no angle to measure, so the move is a straight line
    // limited by maxMagnitudeDelta.
    return MoveTowards(current, target, maxMagnitudeDelta);
}

float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
    return Mathf::SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

// currentVelocity is both input and output: pass the same variable on each step, or the motion
// loses its momentum.
glm::vec2 SmoothDamp(const glm::vec2& current, glm::vec2 target, glm::vec2& currentVelocity, float smoothTime,
                     float maxSpeed, float deltaTime) {
    return SmoothDampImpl(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

glm::vec3 SmoothDamp(const glm::vec3& current, glm::vec3 target, glm::vec3& currentVelocity, float smoothTime,
                     float maxSpeed, float deltaTime) {
    return SmoothDampImpl(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

}  // namespace engine
