#pragma once

#include <optional>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Glm.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/WeakRef.h"
#include "engine/ui/EventInterfaces.h"

class Paint;

// Turns pointer drags over a paint canvas's image into strokes. Goes on the node of the canvas's
// raw image (the raycast target): each pointer position is taken into the image's rect and mapped
// linearly onto the canvas pixels through the image's uvRect; a press stamps once and every drag
// step paints the segment from the previous position, so a stroke has no gaps however fast the
// pointer moves.
class PaintDragInput final : public engine::Behaviour,
                             public engine::IPointerDownHandler,
                             public engine::IDragHandler,
                             public engine::IPointerUpHandler {
    ENGINE_COMPONENT(PaintDragInput)

  public:
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;

    // The canvas pixel under a screen point (seen through `camera`, null for an overlay canvas);
    // nothing when the paint has no canvas image.
    std::optional<glm::vec2> CanvasPixel(glm::vec2 screenPoint, const engine::Component* camera) const;

    // --- Authored ---
    // Default: the Paint on this node.
    engine::WeakRef<Paint> paint;
    // Each stroke takes the next of these as the brush colour, round and round; empty keeps the
    // paint's own colour.
    std::vector<engine::Color> strokeColors;
    // Starts on a blank canvas (Paint's Clear once the canvas exists) rather than an unwiped one.
    bool clearOnStart = true;

  protected:
    void Start() override;
    void Update() override;

  private:
    Paint* Target() const;

    std::optional<glm::vec2> last_;
    int strokes_ = 0;
    bool clearPending_ = false;
};
