#pragma once

#include "engine/math/Glm.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/WeakRef.h"

namespace engine {
class Node;
class Transform;
}  // namespace engine

// A flat blob shadow kept on the ground (y = 0.1) under the node's child "View", shrinking
// linearly as the child rises and vanishing at height MAX_Y (above it the factor goes negative).
class TvShadow final : public engine::Behaviour {
    ENGINE_COMPONENT(TvShadow)

  public:
    static constexpr float MAX_Y = 3.0f;

    TvShadow() = default;

    // go becomes the shadow, re-parented under "View" keeping its world placement; its base scale
    // is (scl, 1, scl). Without a "View" child the shadow stays where it is and nothing follows.
    void SetShadow(engine::Node* go, float scl);

    engine::Transform* shadow() const;
    glm::vec3 m_Scl{1.0f};

  protected:
    void Update() override;

  private:
    engine::WeakRef<engine::Transform> m_Shadow;
    engine::WeakRef<engine::Transform> parent_;
};
