/*
 * Builds, converts, compares and interpolates rotations held as quaternions. Most paths rely on
 * unit length, so inputs or results pass through Normalize, which replaces an unusable value with
 * the identity. A quaternion and its negation are the same rotation, which is why the
 * interpolation and angle functions look at the sign of the dot product first. Near-equal and
 * opposite inputs take separate branches, since the general formulas divide by a sine or normalise
 * a vector that vanishes there.
 */
#include "engine/math/Quaternion.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/math/Vector.h"

namespace engine {

namespace {

// Reduces an angle to 0 up to but not including 360, so -90 becomes 270. The reduction runs in
// double to keep precision until the final narrowing.
float WrapDegrees360(double degrees) {
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped < 0.0) {
        wrapped += 360.0;
    }
    float result = static_cast<float>(wrapped);
    // A tiny negative angle wraps to just under 360, which rounds to 360 in float; adding 0
    // turns a negative zero into 0, so an unrotated node reports 0 rather than -0.
    return result >= 360.0f ? 0.0f : result + 0.0f;
}

}  // namespace

glm::quat QuaternionIdentity() {
    return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

glm::quat EulerToQuat(glm::vec3 degrees) {
    glm::quat yaw = glm::angleAxis(degrees.y * Mathf::Deg2Rad, glm::vec3(0, 1, 0));
    glm::quat pitch = glm::angleAxis(degrees.x * Mathf::Deg2Rad, glm::vec3(1, 0, 0));
    glm::quat roll = glm::angleAxis(degrees.z * Mathf::Deg2Rad, glm::vec3(0, 0, 1));
    // The rightmost factor acts on a vector first; changing this order would break the matrix
    // terms that QuatToEuler reads.
    return yaw * pitch * roll;
}

glm::vec3 QuatToEuler(glm::quat rotation) {
    // Work in double from the rotation matrix M = Ry * Rx * Rz:
    //   M[1][2] = -sin(x), M[0][2] = sin(y)cos(x), M[2][2] = cos(y)cos(x),
    //   M[1][0] = cos(x)sin(z), M[1][1] = cos(x)cos(z)   (row, column)
    double w = rotation.w, x = rotation.x, y = rotation.y, z = rotation.z;
    double norm = std::sqrt(w * w + x * x + y * y + z * z);
    // A zero or non-finite quaternion has no direction to recover, so it reports no rotation
    // instead of spreading NaN.
    if (norm == 0.0 || !std::isfinite(norm)) {
        return glm::vec3(0.0f);
    }
    // The matrix terms below hold only for a unit quaternion.
    w /= norm;
    x /= norm;
    y /= norm;
    z /= norm;
    double m02 = 2.0 * (x * z + w * y);
    double m22 = 1.0 - 2.0 * (x * x + y * y);
    double m10 = 2.0 * (x * y + w * z);
    double m11 = 1.0 - 2.0 * (x * x + z * z);
    double m12 = 2.0 * (y * z - w * x);
    double m00 = 1.0 - 2.0 * (y * y + z * z);
    double m20 = 2.0 * (x * z - w * y);

    constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;
    // Rounding can push the sine slightly past 1, where asin would return NaN.
    double pitch = std::asin(std::clamp(-m12, -1.0, 1.0));
    double yaw;
    double roll;
    // The hypotenuse equals |cos(pitch)|. Near zero, both atan2 calls would be fed rounding noise.
    if (std::hypot(m02, m22) > 1e-6) {
        yaw = std::atan2(m02, m22);
        roll = std::atan2(m10, m11);
    } else {
        // Looking straight up or down: yaw and roll turn about the same axis; put it all in yaw.
        roll = 0.0;
        // With roll 0 the matrix is Ry * Rx, whose first column holds cos(yaw) in m00 and
        // -sin(yaw) in m20.
        yaw = std::atan2(-m20, m00);
    }
    return glm::vec3(WrapDegrees360(pitch * kRadToDeg), WrapDegrees360(yaw * kRadToDeg),
                     WrapDegrees360(roll * kRadToDeg));
}

glm::quat AngleAxis(float angleDegrees, glm::vec3 axis) {
    float length = Magnitude(axis);
    if (length < kVectorEpsilon) {
        return QuaternionIdentity();
    }
    return glm::angleAxis(angleDegrees * Mathf::Deg2Rad, axis / length);
}

void ToAngleAxis(glm::quat rotation, float& angleDegrees, glm::vec3& axis) {
    glm::quat q = Normalize(rotation);
    float w = std::clamp(q.w, -1.0f, 1.0f);
    // w is the cosine of half the angle, hence the doubling: w = 0.7071 gives 90 degrees.
    angleDegrees = 2.0f * std::acos(w) * Mathf::Rad2Deg;
    float s = std::sqrt(std::max(0.0f, 1.0f - w * w));
    // s is the sine of the half angle and would be the divisor for the axis. It also vanishes at w
    // = -1, so a full turn is reported as 0 degrees.
    if (s < 0.00001f) {
        axis = glm::vec3(1.0f, 0.0f, 0.0f);
        angleDegrees = 0.0f;
        return;
    }
    axis = glm::vec3(q.x, q.y, q.z) / s;
}

glm::quat FromToRotation(glm::vec3 from, glm::vec3 to) {
    glm::vec3 a = Normalize(from);
    glm::vec3 b = Normalize(to);
    // Normalize returns an exact zero vector for inputs too short to have a direction, so exact
    // comparison is enough.
    if (a == glm::vec3(0.0f) || b == glm::vec3(0.0f)) {
        return QuaternionIdentity();
    }
    float cosine = glm::dot(a, b);
    if (cosine >= 1.0f - kQuaternionEpsilon) {
        return QuaternionIdentity();
    }
    // For opposite directions both 1 + cosine and the cross product vanish. A half turn has w =
    // cos(90 degrees) = 0, leaving just the axis.
    if (cosine <= -1.0f + kQuaternionEpsilon) {
        glm::vec3 axis = OrthoNormalVector(a);
        return glm::quat(0.0f, axis.x, axis.y, axis.z);
    }
    // Half-angle form: (1 + cos, a x b) normalised is the rotation by the angle between a and b.
    glm::vec3 axis = glm::cross(a, b);
    // For perpendicular inputs this is (1, unit axis), which normalises to w = 0.7071, the cosine
    // of 45 degrees and so a 90 degree turn.
    return glm::normalize(glm::quat(1.0f + cosine, axis.x, axis.y, axis.z));
}

glm::quat LookRotation(glm::vec3 forward, glm::vec3 up) {
    glm::vec3 f = Normalize(forward);
    if (f == glm::vec3(0.0f)) {
        return QuaternionIdentity();
    }
    glm::vec3 right = glm::cross(up, f);
    float rightLength = Magnitude(right);
    // A zero up vector also ends here. up is not normalised, so its length scales this test.
    if (rightLength < kVectorEpsilon) {
        return FromToRotation(glm::vec3(0, 0, 1), f);
    }
    right /= rightLength;
    // f and right are already unit and perpendicular, so their cross product is unit too and the
    // basis is orthonormal, as quat_cast requires.
    glm::vec3 trueUp = glm::cross(f, right);
    glm::mat3 basis(right, trueUp, f);  // columns: where +x, +y and +z go
    return glm::normalize(glm::quat_cast(basis));
}

glm::quat SlerpUnclamped(glm::quat a, glm::quat b, float t) {
    float cosine = Dot(a, b);
    // Negating b keeps its rotation but puts it on the near side, so the path takes the shorter
    // arc.
    if (cosine < 0.0f) {
        b = -b;
        cosine = -cosine;
    }
    if (cosine > 1.0f - kQuaternionEpsilon) {
        // Nearly the same rotation: sin(theta) is too small to divide by.
        return LerpUnclamped(a, b, t);
    }
    float theta = std::acos(std::min(cosine, 1.0f));
    float sinTheta = std::sin(theta);
    // At t = 0 the weights are 1 and 0. For theta = 60 degrees and t = 0.5 both are 0.5 / 0.866 =
    // 0.577.
    float wa = std::sin((1.0f - t) * theta) / sinTheta;
    float wb = std::sin(t * theta) / sinTheta;
    return Normalize(a * wa + b * wb);
}

glm::quat Slerp(glm::quat a, glm::quat b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

glm::quat LerpUnclamped(glm::quat a, glm::quat b, float t) {
    if (Dot(a, b) < 0.0f) {
        b = -b;
    }
    return Normalize(a * (1.0f - t) + b * t);
}

glm::quat Lerp(glm::quat a, glm::quat b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

glm::quat RotateTowards(glm::quat from, glm::quat to, float maxDegreesDelta) {
    float angle = Angle(from, to);
    // Angle returns exactly 0 for rotations within its tolerance, so this also guards the division
    // below.
    if (angle == 0.0f) {
        return to;
    }
    // With 90 degrees to go and a limit of 30, t is 1/3. Only the upper end is capped, so a
    // negative limit turns away from the target.
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegreesDelta / angle));
}

float Angle(glm::quat a, glm::quat b) {
    float cosine = std::min(std::fabs(Dot(a, b)), 1.0f);
    // The tolerance applies to the cosine of the half angle, so rotations less than about 0.16
    // degrees apart measure as 0.
    if (cosine > 1.0f - kQuaternionEpsilon) {
        return 0.0f;
    }
    return std::acos(cosine) * 2.0f * Mathf::Rad2Deg;
}

float Dot(glm::quat a, glm::quat b) {
    return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
}

glm::quat Inverse(glm::quat rotation) {
    return glm::inverse(rotation);
}

glm::quat Normalize(glm::quat rotation) {
    float length = std::sqrt(Dot(rotation, rotation));
    // The finite check is needed separately because a NaN length compares false with the
    // threshold.
    if (length < Mathf::Epsilon * 8.0f || !std::isfinite(length)) {
        return QuaternionIdentity();
    }
    return glm::quat(rotation.w / length, rotation.x / length, rotation.y / length, rotation.z / length);
}

glm::vec3 Rotate(glm::quat rotation, glm::vec3 v) {
    return rotation * v;
}

bool Approximately(glm::quat a, glm::quat b) {
    return Dot(a, b) > 1.0f - kQuaternionEpsilon;
}

bool SameRotation(glm::quat a, glm::quat b) {
    return std::fabs(Dot(a, b)) > 1.0f - kQuaternionEpsilon;
}

}  // namespace engine
