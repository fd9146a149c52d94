#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "engine/math/Glm.h"
#include "engine/math/Quaternion.h"

// Assertions for vectors and rotations that print both sides on failure.
namespace engine::test {

inline std::string Str(glm::vec2 v) {
    std::ostringstream out;
    out << "(" << v.x << ", " << v.y << ")";
    return out.str();
}

inline std::string Str(glm::vec3 v) {
    std::ostringstream out;
    out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return out.str();
}

inline std::string Str(glm::quat q) {
    std::ostringstream out;
    out << "quat(w " << q.w << ", " << q.x << ", " << q.y << ", " << q.z << ")";
    return out.str();
}

template <typename V>
::testing::AssertionResult Near(V actual, V expected, float tolerance = 1e-5f) {
    for (int i = 0; i < V::length(); ++i) {
        if (!(std::fabs(actual[i] - expected[i]) <= tolerance)) {
            return ::testing::AssertionFailure()
                   << Str(actual) << " differs from " << Str(expected) << " by more than " << tolerance;
        }
    }
    return ::testing::AssertionSuccess();
}

// Same rotation (q and -q are equal) within an angle in degrees. The angle comes from the
// relative rotation's vector part (atan2), which stays accurate for tiny angles where acos of a
// dot product near 1 would not.
inline ::testing::AssertionResult SameRotationWithin(glm::quat actual, glm::quat expected,
                                                     float degrees = 0.01f) {
    glm::dquat a(actual.w, actual.x, actual.y, actual.z);
    glm::dquat e(expected.w, expected.x, expected.y, expected.z);
    glm::dquat relative = glm::conjugate(glm::normalize(e)) * glm::normalize(a);
    double vector = std::sqrt(relative.x * relative.x + relative.y * relative.y + relative.z * relative.z);
    double angle = 2.0 * std::atan2(vector, std::fabs(relative.w)) * 57.29577951308232;
    if (angle <= degrees) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << Str(actual) << " is " << angle << " degrees from " << Str(expected);
}

}  // namespace engine::test
