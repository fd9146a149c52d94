#pragma once

#include "engine/scene/Behaviour.h"

#include <cstdint>
#include <string_view>

namespace Swaykit {

// Names a group of colliders; a bone of group UP or DOWN is handed that group by its manager.
enum class BoneColliderPart : std::int32_t { NONE = 0, UP = 1, DOWN = 2 };
inline constexpr int kBoneColliderPartCount = 3;

// A sphere that pushes spring-bone tips out of the body (a head, a shoulder). Its centre is its
// node's world position.
class BoneCollider final : public engine::Behaviour {
    ENGINE_COMPONENT_NAMED(BoneCollider, "Swaykit.BoneCollider")

  public:
    static constexpr float kDefaultRadius = 0.1f;

    // radius = preRadius * scale: the character's size scales the authored radius, never a
    // radius already scaled. A scale that is negative or not finite is refused with a warning.
    void SetScale(float scale);

    float radius = kDefaultRadius;
    BoneColliderPart part = BoneColliderPart::NONE;
    // The authored radius, taken before the first frame (one that is not finite is the default,
    // one below 0 is 0, with a warning).
    float preRadius = kDefaultRadius;

  protected:
    void Start() override;
};

}  // namespace Swaykit
