#pragma once

#include "engine/math/Glm.h"

// Vector operations as free functions over glm vectors. Space is
// left-handed (x right, y up, z forward); Cross uses the ordinary formula, so in this space
// Cross(up, forward) is right: Cross((0,1,0), (0,0,1)) == (1,0,0).
namespace engine {

// Lengths at or below this count as zero (Normalize gives the zero vector for them).
inline constexpr float kVectorEpsilon = 0.00001f;
// Two vectors are equal when the squared length of their difference is below this
// (kVectorEpsilon squared, as float).
inline constexpr float kVectorEqualitySqr = 9.99999944e-11f;

bool Approximately(const glm::vec2& a, const glm::vec2& b);
bool Approximately(const glm::vec3& a, const glm::vec3& b);
bool Approximately(const glm::vec4& a, const glm::vec4& b);

float Magnitude(const glm::vec2& v);
float Magnitude(const glm::vec3& v);
float Magnitude(const glm::vec4& v);
float SqrMagnitude(const glm::vec2& v);
float SqrMagnitude(const glm::vec3& v);
float SqrMagnitude(const glm::vec4& v);

// Unit vector, or zero when the length is kVectorEpsilon or less.
glm::vec2 Normalize(const glm::vec2& v);
glm::vec3 Normalize(const glm::vec3& v);
glm::vec4 Normalize(const glm::vec4& v);

float Distance(const glm::vec2& a, const glm::vec2& b);
float Distance(const glm::vec3& a, const glm::vec3& b);
float Dot(const glm::vec2& a, const glm::vec2& b);
float Dot(const glm::vec3& a, const glm::vec3& b);
float Dot(const glm::vec4& a, const glm::vec4& b);
glm::vec3 Cross(const glm::vec3& a, const glm::vec3& b);
glm::vec2 Scale(const glm::vec2& a, const glm::vec2& b);
glm::vec3 Scale(const glm::vec3& a, const glm::vec3& b);
// The vector turned 90 degrees counter-clockwise (x right, y up).
glm::vec2 Perpendicular(const glm::vec2& v);

glm::vec2 Lerp(const glm::vec2& a, const glm::vec2& b, float t);  // t clamped to 0..1
glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t);
glm::vec4 Lerp(const glm::vec4& a, const glm::vec4& b, float t);
glm::vec2 LerpUnclamped(const glm::vec2& a, const glm::vec2& b, float t);
glm::vec3 LerpUnclamped(const glm::vec3& a, const glm::vec3& b, float t);
glm::vec4 LerpUnclamped(const glm::vec4& a, const glm::vec4& b, float t);

// Moves at most maxDistanceDelta towards target, arriving exactly.
glm::vec2 MoveTowards(const glm::vec2& current, const glm::vec2& target, float maxDistanceDelta);
glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistanceDelta);
glm::vec4 MoveTowards(const glm::vec4& current, const glm::vec4& target, float maxDistanceDelta);

// Unsigned angle in degrees (0..180); 0 when either vector is (nearly) zero.
float Angle(const glm::vec2& from, const glm::vec2& to);
float Angle(const glm::vec3& from, const glm::vec3& to);
// Positive when turning from -> to is counter-clockwise (x right, y up).
float SignedAngle(const glm::vec2& from, const glm::vec2& to);
// Positive when the turn from -> to is a positive rotation about axis (left-handed: about +y, +z
// towards +x is positive). A zero cross product counts as positive.
float SignedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis);

// Zero when onNormal is (nearly) zero.
glm::vec3 Project(const glm::vec3& vector, const glm::vec3& onNormal);
glm::vec3 ProjectOnPlane(const glm::vec3& vector, const glm::vec3& planeNormal);
// inDirection mirrored about the plane of inNormal (a unit normal).
glm::vec2 Reflect(const glm::vec2& inDirection, const glm::vec2& inNormal);
glm::vec3 Reflect(const glm::vec3& inDirection, const glm::vec3& inNormal);
glm::vec2 ClampMagnitude(const glm::vec2& v, float maxLength);
glm::vec3 ClampMagnitude(const glm::vec3& v, float maxLength);

// Spherical interpolation of directions: the direction turns at constant angular speed in the
// plane of a and b while the length goes linearly from |a| to |b|. Opposite vectors turn about an
// arbitrary perpendicular axis; a (nearly) zero input falls back to linear interpolation.
glm::vec3 Slerp(const glm::vec3& a, const glm::vec3& b, float t);  // t clamped to 0..1
glm::vec3 SlerpUnclamped(const glm::vec3& a, const glm::vec3& b, float t);

// Turns current towards target by at most maxRadiansDelta and changes its length by at most
// maxMagnitudeDelta; arrives exactly when both limits allow.
glm::vec3 RotateTowards(const glm::vec3& current, const glm::vec3& target, float maxRadiansDelta,
                        float maxMagnitudeDelta);

// A unit vector perpendicular to a unit vector n.
glm::vec3 OrthoNormalVector(const glm::vec3& n);

// Critically damped smoothing step (see Mathf::SmoothDamp). The velocity is read and updated,
// the change is capped at maxSpeed * smoothTime, and the result never overshoots target.
float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                 float deltaTime);
glm::vec2 SmoothDamp(const glm::vec2& current, glm::vec2 target, glm::vec2& currentVelocity, float smoothTime,
                     float maxSpeed, float deltaTime);
glm::vec3 SmoothDamp(const glm::vec3& current, glm::vec3 target, glm::vec3& currentVelocity, float smoothTime,
                     float maxSpeed, float deltaTime);

}  // namespace engine
