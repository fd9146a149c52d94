#pragma once

// The one place glm is configured. Every engine header includes glm through this file so the
// whole program sees the same settings (a mismatch would silently change layouts or depth
// conventions between translation units).
//
// Deliberately NOT defined:
//  - GLM_FORCE_DEPTH_ZERO_TO_ONE: our projection matrices map clip z to -1..1; the device
//    conversion lives in GetGPUProjectionMatrix only.
//  - GLM_FORCE_LEFT_HANDED: we build every handed matrix ourselves (see Matrix.h), so no glm
//    helper that depends on handedness is relied upon.
//  - GLM_FORCE_QUAT_DATA_WXYZ: quaternions keep glm's default x, y, z, w storage; construct them
//    as glm::quat(w, x, y, z).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
