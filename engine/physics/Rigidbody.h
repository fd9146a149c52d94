#pragma once

#include "engine/scene/Component.h"

namespace engine {

// Marks the colliders on its node and below as moving ones, which is what makes trigger contacts
// count (two static colliders never report one). No dynamics are simulated: the fields are kept
// for content and scripts, and nodes move only as their transforms are set.
class Rigidbody : public Component {
    ENGINE_COMPONENT(Rigidbody)

  public:
    bool isKinematic = false;
    bool useGravity = false;
    float mass = 1.0f;
};

}  // namespace engine
