/*
 * Adds up frame time and, once the sum exceeds maxDT, negates the node's local x scale.
 */
#include "effects/SpeedLine.h"

#include "engine/core/Time.h"
#include "engine/scene/Transform.h"

void SpeedLine::Update() {
    curDT += engine::Time::deltaTime();
    if (curDT > maxDT) {
        // The overshoot is dropped: with maxDT 0.1 and frames of 0.04 s, a flip comes every third
        // frame.
        curDT = 0.0f;
        glm::vec3 scale = transform()->localScale();
        scale.x = -scale.x;
        transform()->SetLocalScale(scale);
    }
}
