/*
 * Turns pointer drags, arrow moves and direct calls into a clamped value and lays out the fill and
 * handle to show it. Pointer input becomes a fraction in UpdateDrag and reaches Set through
 * SetNormalizedValue and SetValue; Set clamps, stores, redraws, then notifies. UpdateVisuals goes
 * the other way, from normalizedValue to anchors or fill amount. Both directions share axis() and
 * reverseValue(), so a change to one must be matched in the other or the handle leaves the
 * pointer.
 */
#include "engine/ui/Slider.h"

#include "engine/reflect/Reflect.h"
#include "engine/scene/Node.h"
#include "engine/scene/ObjectFields.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/EventData.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransformUtility.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Slider::ClampValue(float input) const {
    // The bounds are sorted because std::clamp needs low <= high, and minValue_ can exceed
    // maxValue_, for instance while the two are set one after the other. With wholeNumbers_,
    // halves round away from zero: 2.5 in 0..10 becomes 3.
    float v = std::clamp(input, std::min(minValue_, maxValue_), std::max(minValue_, maxValue_));
    if (wholeNumbers_) {
        v = std::round(v);
    }
    return v;
}

float Slider::value() const {
    return wholeNumbers_ ? std::round(value_) : value_;
}

void Slider::Set(float input, bool sendCallback) {
    // NaN never compares equal, so it would pass the unchanged test below every time and be
    // stored.
    if (std::isnan(input)) {
        return;
    }
    const float v = ClampValue(input);
    if (value_ == v) {
        return;
    }
    // Value and visuals are updated before listeners run, so they see the new state. A listener
    // that sets the same value again returns at the test above, which ends the recursion.
    value_ = v;
    UpdateVisuals();
    if (sendCallback) {
        onValueChanged_.Invoke(v);
    }
}

void Slider::SetMinValue(float value) {
    if (minValue_ != value) {
        minValue_ = value;
        // Re-clamps to the new range and notifies if that moves the value: 3 in 0..10 becomes 5
        // when the minimum rises to 5.
        Set(value_, true);
        // Needed even if Set changed nothing, since the fraction depends on the range: 5 in 0..10
        // is 0.5, but 0.75 once the minimum is -10.
        UpdateVisuals();
    }
}

void Slider::SetMaxValue(float value) {
    if (maxValue_ != value) {
        maxValue_ = value;
        Set(value_, true);
        UpdateVisuals();
    }
}

void Slider::SetWholeNumbers(bool value) {
    if (wholeNumbers_ != value) {
        wholeNumbers_ = value;
        Set(value_, true);
        UpdateVisuals();
    }
}

float Slider::normalizedValue() const {
    // Avoids dividing by a zero or tiny range. A reversed range still works: 7.5 with minimum 10
    // and maximum 0 gives -2.5 / -10 = 0.25.
    if (std::fabs(maxValue_ - minValue_) < 1e-6f) {
        return 0.0f;
    }
    return std::clamp((value() - minValue_) / (maxValue_ - minValue_), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float value) {
    // Goes through SetValue, so it rounds and notifies: 0.25 of 0..10 is 2.5, or 3 with
    // wholeNumbers_.
    SetValue(minValue_ + (maxValue_ - minValue_) * std::clamp(value, 0.0f, 1.0f));
}

void Slider::SetDirection(Direction direction) {
    if (direction_ != direction) {
        direction_ = direction;
        UpdateVisuals();
    }
}

RectTransform* Slider::fillRect() const {
    return fillRect_.Get();
}
void Slider::SetFillRect(RectTransform* rect) {
    fillRect_ = rect;
    UpdateVisuals();
}
RectTransform* Slider::handleRect() const {
    return handleRect_.Get();
}
void Slider::SetHandleRect(RectTransform* rect) {
    handleRect_ = rect;
    UpdateVisuals();
}

RectTransform* Slider::ContainerOf(const RectTransform* rect) const {
    // The slider's own rect is refused, because moving its anchors would move the slider itself.
    // Null also results when the parent is not a RectTransform; callers then leave that rect
    // alone.
    if (!rect || rect == rectTransform()) {
        return nullptr;
    }
    return dynamic_cast<RectTransform*>(rect->parent());
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    // Brings the stored value into range without notifying. Set returns early if it already fits,
    // so the visuals are refreshed separately.
    Set(value_, false);
    UpdateVisuals();
}

void Slider::OnRectTransformDimensionsChange() {
    if (IsActive()) {
        UpdateVisuals();
    }
}

void Slider::UpdateVisuals() {
    const int a = axis();
    const float n = normalizedValue();
    if (RectTransform* fill = fillRect_.Get(); fill && ContainerOf(fill)) {
        // Starts from the full parent, so the cross axis stays stretched. With n = 0.25 the fill
        // spans 0..0.25 along the axis, or 0.75..1 when reversed. A Filled image keeps the full
        // span and is cut by its fill amount instead.
        glm::vec2 anchorMin(0.0f), anchorMax(1.0f);
        Image* fillImage = fill->node()->GetComponent<Image>();
        if (fillImage && fillImage->type() == Image::Type::Filled) {
            fillImage->SetFillAmount(n);
        } else if (reverseValue()) {
            anchorMin[a] = 1.0f - n;
        } else {
            anchorMax[a] = n;
        }
        if (fill->anchorMin() != anchorMin) {
            fill->SetAnchorMin(anchorMin);
        }
        if (fill->anchorMax() != anchorMax) {
            fill->SetAnchorMax(anchorMax);
        }
    }
    if (RectTransform* handle = handleRect_.Get(); handle && ContainerOf(handle)) {
        glm::vec2 anchorMin(0.0f), anchorMax(1.0f);
        // Both anchors meet at one point on the axis, so the handle moves with the value without
        // stretching.
        anchorMin[a] = anchorMax[a] = reverseValue() ? 1.0f - n : n;
        if (handle->anchorMin() != anchorMin) {
            handle->SetAnchorMin(anchorMin);
        }
        if (handle->anchorMax() != anchorMax) {
            handle->SetAnchorMax(anchorMax);
        }
    }
}

bool Slider::MayDrag(const PointerEventData& eventData) const {
    return IsActive() && IsInteractable() && eventData.button == PointerEventData::InputButton::Left;
}

void Slider::UpdateDrag(const PointerEventData& eventData, const Component* camera) {
    // The handle's parent is the track; the fill's parent serves when there is no usable handle.
    // The size test below guards the division.
    RectTransform* clickRect = ContainerOf(handleRect_.Get());
    if (!clickRect) {
        clickRect = ContainerOf(fillRect_.Get());
    }
    const int a = axis();
    if (!clickRect || clickRect->rect().size()[a] <= 0.0f) {
        return;
    }
    glm::vec2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(clickRect, eventData.position, camera,
                                                                  local)) {
        return;
    }
    // Measures from the rect's position, not its local origin. On a track 200 wide starting at
    // -100, local 50 becomes 150; a grab offset of 10 leaves 140, so v is 0.7, or 0.3 when
    // reversed.
    local -= clickRect->rect().position();
    const float v = std::clamp((local - offset_)[a] / clickRect->rect().size()[a], 0.0f, 1.0f);
    SetNormalizedValue(reverseValue() ? 1.0f - v : v);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
    if (!MayDrag(eventData)) {
        return;
    }
    // Runs only after MayDrag, so a press on a slider that is not interactable never sets the
    // pressed flag.
    Selectable::OnPointerDown(eventData);
    // Clears the grab of an earlier press, which would otherwise shift a press on the track.
    offset_ = glm::vec2(0.0f);
    RectTransform* handle = handleRect_.Get();
    const glm::vec2 pressPoint = eventData.pointerPressRaycast.screenPosition;
    if (handle && ContainerOf(handle) &&
        RectTransformUtility::RectangleContainsScreenPoint(handle, pressPoint,
                                                           eventData.enterEventCamera())) {
        glm::vec2 local;
        if (RectTransformUtility::ScreenPointToLocalPointInRectangle(handle, pressPoint,
                                                                     eventData.pressEventCamera(), local)) {
            // The value is not touched here, so grabbing the handle off-centre does not make it
            // jump; UpdateDrag subtracts this offset on later drags.
            offset_ = local;
        }
    } else {
        UpdateDrag(eventData, eventData.pressEventCamera());
    }
}

void Slider::OnDrag(PointerEventData& eventData) {
    // Tested on each drag event, so a slider disabled in mid-drag stops following the pointer.
    if (MayDrag(eventData)) {
        UpdateDrag(eventData, eventData.pressEventCamera());
    }
}

void Slider::OnInitializePotentialDrag(PointerEventData& eventData) {
    // Lets a drag begin without first covering the threshold distance, so small adjustments
    // register.
    eventData.useDragThreshold = false;
}

void Slider::OnMove(AxisEventData& eventData) {
    if (!IsActive() || !IsInteractable()) {
        return;
    }
    const float step = wholeNumbers_ ? 1.0f : (maxValue_ - minValue_) * 0.1f;
    const bool horizontal = axis() == 0;
    float sign = 0.0f;
    switch (eventData.moveDir) {
        case MoveDirection::Left:
            sign = horizontal ? -1.0f : 0.0f;
            break;
        case MoveDirection::Right:
            sign = horizontal ? 1.0f : 0.0f;
            break;
        case MoveDirection::Up:
            sign = horizontal ? 0.0f : 1.0f;
            break;
        case MoveDirection::Down:
            sign = horizontal ? 0.0f : -1.0f;
            break;
        case MoveDirection::None:
            break;
    }
    // A move across the axis returns without marking the event used.
    if (sign == 0.0f) {
        return;
    }
    // Keeps arrows matched to the screen: on a RightToLeft slider over 0..10, Right lowers the
    // value by 1.
    if (reverseValue()) {
        sign = -sign;
    }
    SetValue(value() + sign * step);
    // Reached for every move along the axis, even when the value is already at its limit.
    eventData.Use();
}

}  // namespace engine

// A template sets the state without notifying listeners (scripts do notify: the Lua binding).
TV_REFLECT(engine::Slider, "Slider", engine::Selectable) {
    using D = Slider::Direction;
    // normalizedValue is marked Transient because it is derived from value and the range, which
    // have properties of their own.
    type.Enum<D>("SliderDirection", {{"LeftToRight", D::LeftToRight},
                                     {"RightToLeft", D::RightToLeft},
                                     {"BottomToTop", D::BottomToTop},
                                     {"TopToBottom", D::TopToBottom}})
        .Property("fillRect", &Slider::fillRect, &Slider::SetFillRect)
        .Property("handleRect", &Slider::handleRect, &Slider::SetHandleRect)
        .Property("direction", &Slider::direction, &Slider::SetDirection)
        .Property("minValue", &Slider::minValue, &Slider::SetMinValue)
        .Property("maxValue", &Slider::maxValue, &Slider::SetMaxValue)
        .Property("wholeNumbers", &Slider::wholeNumbers, &Slider::SetWholeNumbers)
        .Property("value", &Slider::value, &Slider::SetValueWithoutNotify)
        .Property("normalizedValue", &Slider::normalizedValue, &Slider::SetNormalizedValue,
                  FieldFlags::Transient);
}
