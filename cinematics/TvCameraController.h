#pragma once

#include "engine/math/Glm.h"
#include "engine/scene/Behaviour.h"

// A free camera for development: the "Horizontal" and "Vertical" axes move the rig in its own
// axes, a drag with pointer button 0 turns it about the vertical (0.1 degree per pixel).
class TvCameraController : public engine::Behaviour {
    ENGINE_COMPONENT(TvCameraController)

  public:
    // Movement per frame at full axis input.
    float speed = 0.1f;

  protected:
    void Update() override;

  private:
    glm::vec3 dragStartPointer_{0.0f};
    glm::vec3 dragStartEuler_{0.0f};
};
