/*
 * Lets a pointer hit through when the screen point lies in the mask's own rect; a disabled or
 * inactive mask refuses nothing.
 */
#include "engine/ui/RectMask2D.h"

#include "engine/reflect/Reflect.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {

bool RectMask2D::IsRaycastLocationValid(glm::vec2 screenPoint, const Component* eventCamera) const {
    if (!isActiveAndEnabled()) {
        return true;
    }
    return RectTransformUtility::RectangleContainsScreenPoint(rectTransform(), screenPoint, eventCamera);
}

}  // namespace engine

TV_REFLECT(engine::RectMask2D, "RectMask2D", engine::UIBehaviour) {}
