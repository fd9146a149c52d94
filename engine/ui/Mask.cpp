/*
 * Limits pointer hits to the mask's rect and exposes showMaskGraphic to reflection.
 */
#include "engine/ui/Mask.h"

#include "engine/reflect/Reflect.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {

bool Mask::IsRaycastLocationValid(glm::vec2 screenPoint, const Component* eventCamera) const {
    // An inactive mask accepts any point, so disabling it lifts the limit.
    if (!isActiveAndEnabled()) {
        return true;
    }
    return RectTransformUtility::RectangleContainsScreenPoint(rectTransform(), screenPoint, eventCamera);
}

}  // namespace engine

TV_REFLECT(engine::Mask, "Mask", engine::UIBehaviour) {
    type.Field("showMaskGraphic", &Mask::showMaskGraphic);
}
