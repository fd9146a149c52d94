#pragma once

#include "engine/math/Glm.h"

// 4x4 matrices as glm::mat4 (column-major: m[column][row]); points are columns, so a transform
// applies as M * p and A * B applies B first.
//
// Spaces (see docs/math.md):
//  - World and local spaces are left-handed: x right, y up, z forward.
//  - Camera space is the usual graphics one: x right, y up, the camera looks down -z. A camera's
//    world-to-camera matrix is therefore the inverse of its (unscaled) pose followed by a z flip.
//  - Projection matrices map camera space to clip space with z in -1..1 (near -> -1, far -> +1).
//  - GetGPUProjectionMatrix converts such a projection to the device convention (below).
namespace engine {

// Translation * rotation * scale: scales first, then rotates, then moves.
glm::mat4 TRS(glm::vec3 position, glm::quat rotation, glm::vec3 scale);
glm::mat4 TranslateMatrix(glm::vec3 offset);
glm::mat4 RotateMatrix(glm::quat rotation);
glm::mat4 ScaleMatrix(glm::vec3 scale);

// Perspective projection: vertical field of view in degrees, aspect = width / height, clip z in
// -1..1 for camera-space depths -near..-far.
glm::mat4 Perspective(float fieldOfViewDegrees, float aspect, float zNear, float zFar);
// Orthographic projection of the camera-space box left..right, bottom..top, depths -near..-far,
// to clip z in -1..1.
glm::mat4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);

// World to camera space for a camera at position with rotation (its scale is ignored, as a
// camera's view never scales): camera forward (+z in world) becomes -z.
glm::mat4 WorldToCameraMatrix(glm::vec3 position, glm::quat rotation);

// Full transform with the perspective divide (for projections).
glm::vec3 MultiplyPoint(const glm::mat4& m, glm::vec3 point);
// Affine transform only (the bottom row is taken as 0 0 0 1); faster, for non-projective matrices.
glm::vec3 MultiplyPoint3x4(const glm::mat4& m, glm::vec3 point);
// Directions: rotation and scale only, no translation.
glm::vec3 MultiplyVector(const glm::mat4& m, glm::vec3 vector);

glm::mat4 Inverse(const glm::mat4& m);

// The device convention, written down once (docs/math.md): the device is OpenGL ES 3, whose
// conventions are the engine's. Textures, render targets and the screen all keep row 0 at the
// bottom, so rendering into a texture needs no y flip; clip z stays -1..1 (near -> -1). The
// result is therefore `projection` itself for both values of renderIntoTexture: the function
// stays so that code written against the device convention says so, and one place would change.
glm::mat4 GetGPUProjectionMatrix(const glm::mat4& projection, bool renderIntoTexture);

}  // namespace engine
