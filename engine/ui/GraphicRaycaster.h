#pragma once

#include "engine/ui/BaseRaycaster.h"

namespace engine {

class Canvas;
class Graphic;

// Ray-casts pointers against the graphics of the canvas on its node. A graphic is hit when it is
// enabled on an active node, a raycastTarget, the point is inside its rect, and no filter on it or
// above (a mask, a canvas group that blocks) refuses. Hits come top-most first (highest depth).
// Graphics under a nested canvas that has a raycaster of its own belong to that one.
class GraphicRaycaster final : public BaseRaycaster {
    ENGINE_COMPONENT(GraphicRaycaster)

  public:
    GraphicRaycaster() = default;

    // Skip graphics turned away from the viewer (rotated more than 90 degrees about x or y).
    bool ignoreReversedGraphics = true;

    void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) override;
    Component* eventCamera() const override;
    int sortOrderPriority() const override;
    int renderOrderPriority() const override;
    const BaseRaycaster* rootRaycaster() const override;

    Canvas* canvas() const;
    // The raycaster a graphic's hits belong to: the one on its nearest canvas that has one.
    static GraphicRaycaster* OwnerOf(const Graphic* graphic);
};

}  // namespace engine
