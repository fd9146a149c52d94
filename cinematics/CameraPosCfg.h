#pragma once

#include <string>

#include "engine/math/Glm.h"

// One framing of the follow camera: where the rig sits relative to its target, how it is turned,
// how quickly it eases there and how much motion blur the move shows.
struct CameraPosCfg {
    std::string name;
    // Rig position relative to the target, in world axes.
    glm::vec3 offset{0.0f};
    // Rig local rotation, Euler degrees.
    glm::vec3 euler{0.0f};
    // Easing factor per frame (not per second) while moving to this framing.
    float t = 0.3f;
    // Motion-blur intensity while moving.
    float blurValue = 0.03f;
    // Seconds of motion blur; 0 means none.
    float blurTime = 0.0f;
};
