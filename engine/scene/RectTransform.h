#pragma once

#include "engine/math/Rect.h"
#include "engine/scene/Transform.h"

namespace engine {

// The transform of a UI element: a rectangle placed against its parent's rectangle, y up.
//
//            parent rect                     anchorMin/anchorMax are fractions of the parent rect;
//   +-------------------------------+        the element's size is the anchors' span plus sizeDelta.
//   |        anchorMax (0.8,0.9) *  |        pivot is the fraction of the element's own rect that
//   |   +-------------------+       |        sits at the anchor reference point (the anchors' span
//   |   |     element       |       |        lerped by pivot) plus anchoredPosition.
//   |   |        o pivot    |       |
//   |   +-------------------+       |        rect() is in local space, relative to the pivot:
//   | * anchorMin (0.2,0.1)         |        x = -pivot.x * width, y = -pivot.y * height.
//   +-------------------------------+
//
// The local position's x and y follow from the anchored position, and setting the local position
// (or the world position) updates the anchored position. A change of this rect moves and resizes the
// RectTransform children to match. Under a parent that is not a RectTransform the parent rect is an
// empty rect at the parent's origin.
class RectTransform final : public Transform {
    ENGINE_COMPONENT(RectTransform)

    enum class Axis { Horizontal, Vertical };

    RectTransform() = default;

    const glm::vec2& anchorMin() const { return anchorMin_; }
    const glm::vec2& anchorMax() const { return anchorMax_; }
    const glm::vec2& pivot() const { return pivot_; }
    const glm::vec2& sizeDelta() const { return sizeDelta_; }
    const glm::vec2& anchoredPosition() const { return anchoredPosition_; }
    void SetAnchorMin(const glm::vec2& value);
    void SetAnchorMax(const glm::vec2& value);
    void SetPivot(const glm::vec2& value);
    void SetSizeDelta(const glm::vec2& value);
    void SetAnchoredPosition(const glm::vec2& value);

    // Offsets of the lower-left and upper-right corners from their anchors.
    glm::vec2 offsetMin() const;
    glm::vec2 offsetMax() const;
    void SetOffsetMin(const glm::vec2& value);
    void SetOffsetMax(const glm::vec2& value);

    Rect rect() const;
    // Sets sizeDelta so the size along axis becomes size with the current anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // Corners in the order lower-left, upper-left, upper-right, lower-right.
    void GetLocalCorners(glm::vec3 corners[4]) const;
    void GetWorldCorners(glm::vec3 corners[4]) const;

  protected:
    void OnLocalPositionSet() override;
    void OnParentChanged(bool worldPositionStays) override;
    void TakeOver(Transform& previous) override;

  private:
    Rect ParentRect() const;
    glm::vec2 AnchorReference() const;
    // Puts the local position where the anchors say.
    void PlaceFromAnchors();
    // This rect changed: children follow.
    void RectChanged();

    glm::vec2 anchorMin_{0.5f, 0.5f};
    glm::vec2 anchorMax_{0.5f, 0.5f};
    glm::vec2 pivot_{0.5f, 0.5f};
    glm::vec2 sizeDelta_{100.0f, 100.0f};
    glm::vec2 anchoredPosition_{0.0f, 0.0f};
};

}  // namespace engine
