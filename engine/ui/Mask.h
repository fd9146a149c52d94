#pragma once

#include "engine/ui/ICanvasRaycastFilter.h"
#include "engine/ui/UIBehaviour.h"

namespace engine {

// Clips the graphics below it to the graphic on its own node. The software renderer clips to
// the mask's rect (sprite shapes are not used as stencils); pointer hits outside the rect are
// refused. With showMaskGraphic false the mask's own graphic is not drawn.
class Mask final : public UIBehaviour, public ICanvasRaycastFilter {
    ENGINE_COMPONENT(Mask)

  public:
    Mask() = default;

    bool showMaskGraphic = true;

    bool IsRaycastLocationValid(glm::vec2 screenPoint, const Component* eventCamera) const override;
};

}  // namespace engine
