#pragma once

#include "engine/math/Glm.h"
#include "engine/scene/WeakRef.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Image;
class RectTransform;

// A value between minValue and maxValue (rounded with wholeNumbers), shown by a fill rect and a
// handle rect laid out inside their parents: along the slider's axis the fill's anchors span 0 to
// the normalised value (or the fill image's fillAmount, when that image is Filled) and the
// handle's anchors sit at the normalised value. Pressing and dragging with the left button sets
// the value from the pointer (a press on the handle keeps the grab offset); arrow moves along the
// axis step by 1 (wholeNumbers) or a tenth of the range.
//
// onValueChanged reports every change of value made through SetValue (or input), never when the
// value stays the same after clamping.
class Slider final : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
    ENGINE_COMPONENT(Slider)

  public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };
    using SliderEvent = UIEvent<float>;

    Slider() = default;

    float minValue() const { return minValue_; }
    void SetMinValue(float value);
    float maxValue() const { return maxValue_; }
    void SetMaxValue(float value);
    bool wholeNumbers() const { return wholeNumbers_; }
    void SetWholeNumbers(bool value);
    float value() const;
    void SetValue(float value) { Set(value, true); }
    void SetValueWithoutNotify(float value) { Set(value, false); }
    // 0..1 across the range (0 when the range is empty).
    float normalizedValue() const;
    void SetNormalizedValue(float value);
    Direction direction() const { return direction_; }
    void SetDirection(Direction direction);

    RectTransform* fillRect() const;
    void SetFillRect(RectTransform* rect);
    RectTransform* handleRect() const;
    void SetHandleRect(RectTransform* rect);

    SliderEvent& onValueChanged() { return onValueChanged_; }
    void SetOnValueChanged(const SliderEvent& event) { onValueChanged_ = event; }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnMove(AxisEventData& eventData) override;

    void UpdateVisuals();

  protected:
    void OnEnable() override;
    void OnRectTransformDimensionsChange() override;

  private:
    void Set(float input, bool sendCallback);
    float ClampValue(float input) const;
    int axis() const {
        return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft ? 0 : 1;
    }
    bool reverseValue() const {
        return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
    }
    bool MayDrag(const PointerEventData& eventData) const;
    void UpdateDrag(const PointerEventData& eventData, const Component* camera);
    RectTransform* ContainerOf(const RectTransform* rect) const;

    float minValue_ = 0.0f;
    float maxValue_ = 1.0f;
    bool wholeNumbers_ = false;
    float value_ = 0.0f;
    Direction direction_ = Direction::LeftToRight;
    WeakRef<RectTransform> fillRect_;
    WeakRef<RectTransform> handleRect_;
    glm::vec2 offset_{0.0f};
    SliderEvent onValueChanged_;
};

}  // namespace engine
