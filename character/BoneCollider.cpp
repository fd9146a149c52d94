/*
 * Start checks the radius and records it as the base that SetScale multiplies.
 */
#include "character/BoneCollider.h"

#include "character/SpringFields.h"

namespace Swaykit {

void BoneCollider::SetScale(float scale) {
    if (character_detail::UsableScale(*this, scale)) {
        // With preRadius 0.1, scale 2 and then 3 give 0.2 and then 0.3, not 0.6.
        radius = preRadius * scale;
    }
}

void BoneCollider::Start() {
    radius = character_detail::CheckedRadius(*this, radius, kDefaultRadius);
    preRadius = radius;
}

}  // namespace Swaykit
