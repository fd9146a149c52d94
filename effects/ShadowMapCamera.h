#pragma once

#include <memory>

#include <glm/mat4x4.hpp>

#include "engine/scene/Behaviour.h"
#include "engine/scene/WeakRef.h"

namespace engine {
class Camera;
class Projector;
class RenderTexture;
}  // namespace engine

// Turns the camera on this node into a shadow projector: the camera draws its view into a square
// target, and the material of a projector gets that image ("_ShadowTex") with the matrix from world
// space into the camera's clip space ("ShadowMatrix"), so its shader can look every surface point
// up in the image. The matrix is taken once per set-up: the camera is expected to stay put.
class ShadowMapCamera final : public engine::Behaviour {
    ENGINE_COMPONENT(ShadowMapCamera)

  public:
    ShadowMapCamera();
    ~ShadowMapCamera() override;

    // With a projector: attaches it and sets up. With none: detaches; the last projector's material
    // keeps its values.
    void SetProjector(engine::Projector* p);
    // Points the camera at its target and hands target and matrix to the projector's material.
    // Logs and gives up when the camera or the projector's material is missing.
    void StartPro();

    // The camera's target, made by the first set-up and kept for later ones, so a projector
    // detached earlier still samples a live image.
    engine::RenderTexture* shadowTexture() const { return shadowTexture_.get(); }

    // --- Run time ---
    engine::WeakRef<engine::Camera> cameraShadow;
    // World to the camera's clip space, in the device's convention for rendering into a texture.
    glm::mat4 matVP{1.0f};
    engine::WeakRef<engine::Projector> proj;
    bool isRender = false;

  private:
    std::unique_ptr<engine::RenderTexture> shadowTexture_;
};
