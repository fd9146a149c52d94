#pragma once

#include "engine/scene/Component.h"

namespace engine {

// Gathers the colliders on its node and below into one moving body: its node hears their trigger
// contacts too. No dynamics are simulated: the fields are kept for content and scripts, and nodes
// move only as their transforms are set.
class Rigidbody : public Component {
    ENGINE_COMPONENT(Rigidbody)

  public:
    bool isKinematic = false;
    bool useGravity = false;
    float mass = 1.0f;
};

}  // namespace engine
