/*
 * Turns pointer events into canvas pixels and passes them to a Paint as stamps and segments. A
 * press stores its pixel in last_, each drag paints from there and moves it on, and a release
 * empties it. The wipe at start is held in clearPending_ until the paint has a canvas.
 */
#include "effects/PaintDragInput.h"

#include "effects/Paint.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/EventData.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransformUtility.h"

Paint* PaintDragInput::Target() const {
    Paint* target = paint.Get();
    return target != nullptr ? target : GetComponent<Paint>();
}

void PaintDragInput::Start() {
    clearPending_ = clearOnStart;
    // Tries at once, so a canvas that already exists is wiped without waiting for the next Update.
    Update();
}

void PaintDragInput::Update() {
    // The paint makes its canvas in its own Start, which may come after this one.
    Paint* target = Target();
    if (clearPending_ && target != nullptr && target->canvasTexture() != nullptr) {
        clearPending_ = false;
        target->Clear();
    }
}

std::optional<glm::vec2> PaintDragInput::CanvasPixel(glm::vec2 screenPoint,
                                                     const engine::Component* camera) const {
    const Paint* target = Target();
    const engine::RawImage* image = target != nullptr ? target->paintCanvas() : nullptr;
    const engine::RectTransform* rect = image != nullptr ? image->rectTransform() : nullptr;
    glm::vec2 local;
    if (rect == nullptr ||
        !engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local)) {
        return std::nullopt;
    }
    const engine::Rect area = rect->rect();
    // An empty rect would make the division below divide by zero.
    if (area.width <= 0.0f || area.height <= 0.0f) {
        return std::nullopt;
    }
    const engine::Rect& uv = image->uvRect();
    // With a rect 200 wide starting at x = -100, local x 0 gives 0.5; under a uvRect of x 0 and
    // width 1 on a canvas 576 wide, that is pixel 288. Nothing is clamped, so points outside the
    // rect can give pixels off the canvas.
    const glm::vec2 across = (local - area.min()) / glm::vec2(area.width, area.height);
    const glm::vec2 texture = glm::vec2(uv.x, uv.y) + across * glm::vec2(uv.width, uv.height);
    return texture *
           glm::vec2(static_cast<float>(target->textureWidth()), static_cast<float>(target->textureHeight()));
}

void PaintDragInput::OnPointerDown(engine::PointerEventData& eventData) {
    Paint* target = Target();
    // Assigned before the checks, so a press that finds no pixel also drops the previous position,
    // and it uses up no stroke colour.
    last_ = CanvasPixel(eventData.position, eventData.pressEventCamera());
    if (target == nullptr || !last_) {
        return;
    }
    if (!strokeColors.empty()) {
        // With three colours, strokes 0, 1, 2, 3 take entries 0, 1, 2, 0.
        target->SetBrushColor(strokeColors[static_cast<std::size_t>(strokes_) % strokeColors.size()]);
    }
    ++strokes_;
    target->PaintPoint(*last_);
}

void PaintDragInput::OnDrag(engine::PointerEventData& eventData) {
    Paint* target = Target();
    const std::optional<glm::vec2> point = CanvasPixel(eventData.position, eventData.pressEventCamera());
    // Returning here leaves last_ as it was, so the next drag that finds a pixel joins up with the
    // last known one.
    if (target == nullptr || !point) {
        return;
    }
    if (last_) {
        target->LerpPaintPoint(*last_, *point);
    } else {
        target->PaintPoint(*point);
    }
    last_ = point;
}

void PaintDragInput::OnPointerUp(engine::PointerEventData& /*eventData*/) {
    last_.reset();
}
