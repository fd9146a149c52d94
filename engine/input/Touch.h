#pragma once

#include "engine/math/Glm.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger on the screen, in screen pixels (origin bottom-left, y up).
struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.0f};
    glm::vec2 rawPosition{0.0f};
    glm::vec2 deltaPosition{0.0f};
    float deltaTime = 0.0f;
    int tapCount = 1;
    TouchPhase phase = TouchPhase::Began;
};

// The device's rotation sensor. Filled by the platform (or a test) directly; readers see the values
// as they were last set.
struct Gyroscope {
    bool enabled = false;
    glm::quat attitude{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 rotationRate{0.0f};
    glm::vec3 rotationRateUnbiased{0.0f};
    glm::vec3 gravity{0.0f};
    glm::vec3 userAcceleration{0.0f};
    float updateInterval = 1.0f / 60.0f;
};

}  // namespace engine
