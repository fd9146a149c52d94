/*
 * Builds transform, view and projection matrices and applies them to points and directions. A
 * point usually passes through TRS, then WorldToCameraMatrix, then Perspective or Ortho, each
 * multiplied on the left of the one before. The z flip in the view matrix and the negative z terms
 * of the projections depend on each other, so they must change together.
 */
#include "engine/math/Matrix.h"

#include <cmath>

#include "engine/math/Mathf.h"

namespace engine {

glm::mat4 TRS(glm::vec3 position, glm::quat rotation, glm::vec3 scale) {
    glm::mat3 r = glm::mat3_cast(rotation);
    glm::mat4 m(1.0f);
    for (int column = 0; column < 3; ++column) {
        // Scaling the rotation's columns equals multiplying by a scale matrix on the right, so
        // scale acts along local axes.
        m[column] = glm::vec4(r[column] * scale[column], 0.0f);
    }
    m[3] = glm::vec4(position, 1.0f);
    return m;
}

glm::mat4 TranslateMatrix(glm::vec3 offset) {
    glm::mat4 m(1.0f);
    m[3] = glm::vec4(offset, 1.0f);
    return m;
}

glm::mat4 RotateMatrix(glm::quat rotation) {
    return glm::mat4(glm::mat3_cast(rotation));
}

glm::mat4 ScaleMatrix(glm::vec3 scale) {
    glm::mat4 m(1.0f);
    m[0][0] = scale.x;
    m[1][1] = scale.y;
    m[2][2] = scale.z;
    return m;
}

glm::mat4 Perspective(float fieldOfViewDegrees, float aspect, float zNear, float zFar) {
    float f = 1.0f / std::tan(fieldOfViewDegrees * Mathf::Deg2Rad * 0.5f);
    float depth = zNear - zFar;
    glm::mat4 m(0.0f);
    m[0][0] = f / aspect;
    m[1][1] = f;
    m[2][2] = (zFar + zNear) / depth;
    // Puts -z into w, so the later divide shrinks distant points. With near 1 and far 3, z -3
    // gives clip z 3 and w 3, hence +1. Equal near and far would divide by zero.
    m[2][3] = -1.0f;
    m[3][2] = 2.0f * zFar * zNear / depth;
    return m;
}

glm::mat4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    glm::mat4 m(1.0f);
    m[0][0] = 2.0f / (right - left);
    m[1][1] = 2.0f / (top - bottom);
    m[2][2] = -2.0f / (zFar - zNear);
    m[3][0] = -(right + left) / (right - left);
    m[3][1] = -(top + bottom) / (top - bottom);
    m[3][2] = -(zFar + zNear) / (zFar - zNear);
    return m;
}

// The transpose is an inverse only for a unit quaternion. With no rotation and the camera at z
// -10, the world origin gets camera z -10.
glm::mat4 WorldToCameraMatrix(glm::vec3 position, glm::quat rotation) {
    // The inverse of a rigid pose is its transposed rotation and the rotated-back translation.
    glm::mat3 inverseRotation = glm::transpose(glm::mat3_cast(rotation));
    glm::mat4 view(inverseRotation);
    view[3] = glm::vec4(-(inverseRotation * position), 1.0f);
    // Flip z: the row that yields camera z is negated.
    for (int column = 0; column < 4; ++column) {
        view[column][2] = -view[column][2];
    }
    return view;
}

glm::vec3 MultiplyPoint(const glm::mat4& m, glm::vec3 point) {
    glm::vec4 p = m * glm::vec4(point, 1.0f);
    // A point with w 0 has no finite projection, so its xyz is returned undivided.
    if (p.w == 0.0f) {
        return glm::vec3(p);
    }
    return glm::vec3(p) / p.w;
}

glm::vec3 MultiplyPoint3x4(const glm::mat4& m, glm::vec3 point) {
    return glm::vec3(m[0]) * point.x + glm::vec3(m[1]) * point.y + glm::vec3(m[2]) * point.z +
           glm::vec3(m[3]);
}

glm::vec3 MultiplyVector(const glm::mat4& m, glm::vec3 vector) {
    return glm::vec3(m[0]) * vector.x + glm::vec3(m[1]) * vector.y + glm::vec3(m[2]) * vector.z;
}

// The matrix needs a nonzero determinant, since glm divides by it.
glm::mat4 Inverse(const glm::mat4& m) {
    return glm::inverse(m);
}

glm::mat4 GetGPUProjectionMatrix(const glm::mat4& projection, bool /*renderIntoTexture*/) {
    return projection;
}

}  // namespace engine
