#pragma once

#include "engine/math/Glm.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/WeakRef.h"

namespace engine {
class Camera;
class Node;
}  // namespace engine

// Fits the camera on its node to a rectangular window in the scene, the mirror plane (a 10 x 10
// plane whose corners are (±5, 0, ±5) in its node's space): an off-axis perspective projection
// whose frustum passes exactly through the rectangle's edges as seen from the camera, so the
// rectangle fills the picture as a window onto what lies beyond it (the generalized perspective
// projection of a planar screen). Optionally the near plane moves onto the rectangle and the
// camera turns towards it with an estimated field of view. Computed once, before the first frame;
// SetMatrix fits again after the camera or the plane moved.
class MirrorView final : public engine::Behaviour {
    ENGINE_COMPONENT(MirrorView)

  public:
    void SetMainCamera(engine::Camera* camera) { mainCamera = camera; }
    // Does nothing without a plane or a camera, and keeps the camera's matrices when the eye lies
    // in the plane (no frustum passes through a rectangle seen edge-on).
    void SetMatrix();

    // --- Authored ---
    engine::WeakRef<engine::Node> mirrorPlane;
    // Kept for other code; the fitting does not read it.
    engine::WeakRef<engine::Camera> mainCamera;
    bool estimateViewFrustum = true;
    bool setNearClipPlane = false;
    float nearClipDistanceOffset = -0.01f;

    // --- Run time ---
    engine::WeakRef<engine::Camera> mirrorCamera;

  protected:
    void Start() override;
};
