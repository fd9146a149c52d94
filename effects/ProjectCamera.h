#pragma once

#include <memory>

#include <glm/mat4x4.hpp>

#include "engine/scene/Behaviour.h"
#include "engine/scene/WeakRef.h"

namespace engine {
class Camera;
class Renderer;
class RenderTexture;
}  // namespace engine

// Turns the camera on this node into an image projector for one renderer, set up once before the
// first frame: the camera draws into a square target, and the renderer's own material gets the
// image ("_ShadowTex") and the matrix from world space into the camera's clip space
// ("ShadowMatrix"). Later camera motion does not move the projection.
class ProjectCamera final : public engine::Behaviour {
    ENGINE_COMPONENT(ProjectCamera)

  public:
    ProjectCamera();
    ~ProjectCamera() override;

    // Sets isRender; nothing else.
    void SetProjector() { isRender = true; }

    engine::RenderTexture* projectTexture() const { return projectTexture_.get(); }

    // --- Authored ---
    // The renderer whose material receives the image.
    engine::WeakRef<engine::Renderer> testRender;
    bool isRender = true;

    // --- Run time ---
    engine::WeakRef<engine::Camera> cameraShadow;
    glm::mat4 matVP{1.0f};

  protected:
    void Start() override;

  private:
    std::unique_ptr<engine::RenderTexture> projectTexture_;
};
