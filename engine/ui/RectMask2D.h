#pragma once

#include "engine/ui/ICanvasRaycastFilter.h"
#include "engine/ui/UIBehaviour.h"

namespace engine {

// Clips the maskable graphics below it to its own rect, and refuses pointer hits outside it.
class RectMask2D final : public UIBehaviour, public ICanvasRaycastFilter {
    ENGINE_COMPONENT(RectMask2D)

  public:
    RectMask2D() = default;
    bool IsRaycastLocationValid(glm::vec2 screenPoint, const Component* eventCamera) const override;
};

}  // namespace engine
