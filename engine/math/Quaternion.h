#pragma once

#include "engine/math/Glm.h"

// Rotations as glm quaternions (construct as glm::quat(w, x, y, z)).
//
// Handedness. World space is left-handed: x right, y up, z forward. The quaternion algebra is the
// ordinary one (glm's), read in that space, so a positive angle about an axis turns clockwise
// when you look along the axis from its positive end towards the origin (the left-hand rule):
//   +90 about +y (yaw):   forward (0,0,1) -> right (1,0,0)      (turn right)
//   +90 about +x (pitch): forward (0,0,1) -> down  (0,-1,0)     (nose down)
//   +90 about +z (roll):  right   (1,0,0) -> up    (0,1,0)      (bank left)
//
// Euler angles are degrees applied roll first, then pitch, then yaw (z, then x, then y):
// EulerToQuat(e) == AngleAxis(e.y, up) * AngleAxis(e.x, right) * AngleAxis(e.z, forward).
// QuatToEuler reports each angle in 0..360 (pitch in 0..90 or 270..360).
namespace engine {

// Quaternions closer than this in dot product count as the same rotation.
inline constexpr float kQuaternionEpsilon = 0.000001f;

glm::quat QuaternionIdentity();

glm::quat EulerToQuat(glm::vec3 degrees);
glm::vec3 QuatToEuler(glm::quat rotation);

// Rotation of angleDegrees about axis (normalised here); identity for a zero axis.
glm::quat AngleAxis(float angleDegrees, glm::vec3 axis);
// Angle in degrees (0..360) and unit axis; the identity gives 0 about (1,0,0).
void ToAngleAxis(glm::quat rotation, float& angleDegrees, glm::vec3& axis);

// Shortest-arc rotation turning the direction from onto the direction to. Opposite directions
// turn 180 degrees about an axis perpendicular to from; a zero input gives the identity.
glm::quat FromToRotation(glm::vec3 from, glm::vec3 to);

// Rotation whose forward (+z) points along forward and whose up (+y) lies in the plane of forward
// and up. A zero forward gives the identity; forward parallel to up falls back to the shortest
// arc from +z to forward.
glm::quat LookRotation(glm::vec3 forward, glm::vec3 up = glm::vec3(0.0f, 1.0f, 0.0f));

// Spherical interpolation the short way; Slerp clamps t to 0..1.
glm::quat Slerp(glm::quat a, glm::quat b, float t);
glm::quat SlerpUnclamped(glm::quat a, glm::quat b, float t);
// Normalized linear interpolation the short way (t clamped); cheaper than Slerp, not constant speed.
glm::quat Lerp(glm::quat a, glm::quat b, float t);
glm::quat LerpUnclamped(glm::quat a, glm::quat b, float t);
// Turns from towards to by at most maxDegreesDelta, arriving exactly.
glm::quat RotateTowards(glm::quat from, glm::quat to, float maxDegreesDelta);

// Angle in degrees (0..180) of the rotation that takes a to b; 0 for equal rotations.
float Angle(glm::quat a, glm::quat b);
float Dot(glm::quat a, glm::quat b);
glm::quat Inverse(glm::quat rotation);
glm::quat Normalize(glm::quat rotation);
glm::vec3 Rotate(glm::quat rotation, glm::vec3 v);  // same as rotation * v

// Equality of rotations as components compare them: Dot(a, b) > 1 - kQuaternionEpsilon. Note q and -q
// (the same rotation) compare unequal here; SameRotation treats them as equal.
bool Approximately(glm::quat a, glm::quat b);
bool SameRotation(glm::quat a, glm::quat b);

}  // namespace engine
