#pragma once

#include <string>

#include <glm/vec2.hpp>

#include "engine/scene/Behaviour.h"
#include "engine/scene/WeakRef.h"

namespace engine {
class Material;
}

// Scrolls a texture of this node's renderer at a constant speed per frame (water, belts, skies),
// on the renderer's own copy of material matIndex.
class UVAnim final : public engine::Behaviour {
    ENGINE_COMPONENT(UVAnim)

  public:
    // --- Authored ---
    int matIndex = 0;
    std::string textureName = "_MainTex";
    // Texture units per frame, not per second.
    float xSpeed = 0.0f;
    float ySpeed = 0.0f;

    // --- Run time ---
    engine::WeakRef<engine::Material> mat;
    glm::vec2 offset{0.0f, 0.0f};

  protected:
    void Start() override;
    void Update() override;
};
