/*
 * Keeps a rectangle's layout values and its local position in step. Setters store a value, place
 * the element again where that value affects its position, and update rectangle children when the
 * rect changes; a newly set local position is turned back into an anchored position. The rect is
 * not stored: each query works it out from the parent's.
 */
#include "engine/scene/RectTransform.h"

#include "engine/reflect/Reflect.h"

namespace engine {

Rect RectTransform::ParentRect() const {
    if (const auto* parentRect = dynamic_cast<const RectTransform*>(parent())) {
        return parentRect->rect();
    }
    return Rect();
}

glm::vec2 RectTransform::AnchorReference() const {
    const Rect parentRect = ParentRect();
    // Anchors 0.2 and 0.8 with pivot 0.5 give 0.5; in a parent 100 wide starting at -50, the
    // reference is x = 0.
    const glm::vec2 anchor = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
    return parentRect.position() + parentRect.size() * anchor;
}

Rect RectTransform::rect() const {
    const glm::vec2 size = ParentRect().size() * (anchorMax_ - anchorMin_) + sizeDelta_;
    return Rect(-pivot_ * size, size);
}

void RectTransform::PlaceFromAnchors() {
    const glm::vec2 xy = AnchorReference() + anchoredPosition_;
    // Anchors decide only x and y, so z is carried over.
    SetLocalPositionQuietly(glm::vec3(xy, localPosition().z));
}

void RectTransform::RectChanged() {
    for (Transform* child : children()) {
        // The walk stops at a plain Transform: rectangles below it measure against an empty rect,
        // so this one does not affect them.
        if (auto* rectChild = dynamic_cast<RectTransform*>(child)) {
            rectChild->PlaceFromAnchors();
            rectChild->RectChanged();
        }
    }
}

void RectTransform::OnLocalPositionSet() {
    // The inverse of PlaceFromAnchors: a local x of 30 with the reference at 10 gives 20.
    anchoredPosition_ = glm::vec2(localPosition()) - AnchorReference();
}

void RectTransform::OnParentChanged(bool worldPositionStays) {
    // Keeping world placement already rewrote the anchored position from the new local position;
    // keeping local values means keeping the layout, so the anchors place the element anew.
    if (!worldPositionStays) {
        PlaceFromAnchors();
    }
    RectChanged();
}

void RectTransform::TakeOver(Transform& previous) {
    Transform::TakeOver(previous);
    // Derived from the placement carried over, so the default of zero does not pull the node to
    // its anchors.
    anchoredPosition_ = glm::vec2(localPosition()) - AnchorReference();
    RectChanged();
}

void RectTransform::SetAnchorMin(const glm::vec2& value) {
    anchorMin_ = value;
    PlaceFromAnchors();
    RectChanged();
}

void RectTransform::SetAnchorMax(const glm::vec2& value) {
    anchorMax_ = value;
    PlaceFromAnchors();
    RectChanged();
}

void RectTransform::SetPivot(const glm::vec2& value) {
    pivot_ = value;
    PlaceFromAnchors();
    RectChanged();
}

void RectTransform::SetSizeDelta(const glm::vec2& value) {
    sizeDelta_ = value;
    // The anchor reference does not depend on sizeDelta, so the element stays put and its rect
    // grows around the pivot.
    RectChanged();
}

void RectTransform::SetAnchoredPosition(const glm::vec2& value) {
    anchoredPosition_ = value;
    // Moving the element leaves rect() unchanged, so children need no update.
    PlaceFromAnchors();
}

glm::vec2 RectTransform::offsetMin() const {
    return anchoredPosition_ - sizeDelta_ * pivot_;
}

glm::vec2 RectTransform::offsetMax() const {
    return anchoredPosition_ + sizeDelta_ * (glm::vec2(1.0f) - pivot_);
}

void RectTransform::SetOffsetMin(const glm::vec2& value) {
    // Keeps offsetMax fixed. With size 100, pivot 0.5 and position 0, offsetMin is -50; setting
    // -30 makes change 20, size 80 and position 10, so offsetMax is still 50.
    const glm::vec2 change = value - offsetMin();
    sizeDelta_ -= change;
    anchoredPosition_ += change * (glm::vec2(1.0f) - pivot_);
    PlaceFromAnchors();
    RectChanged();
}

void RectTransform::SetOffsetMax(const glm::vec2& value) {
    const glm::vec2 change = value - offsetMax();
    sizeDelta_ += change;
    // Shifting by the pivot's share of the growth keeps offsetMin fixed.
    anchoredPosition_ += change * pivot_;
    PlaceFromAnchors();
    RectChanged();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const int i = axis == Axis::Horizontal ? 0 : 1;
    const float parentSize = ParentRect().size()[i];
    glm::vec2 delta = sizeDelta_;
    // In a parent 200 wide, anchors 0.25 and 0.75 span 100, so a size of 120 needs a delta of 20.
    delta[i] = size - parentSize * (anchorMax_[i] - anchorMin_[i]);
    SetSizeDelta(delta);
}

void RectTransform::GetLocalCorners(glm::vec3 corners[4]) const {
    const Rect r = rect();
    corners[0] = {r.xMin(), r.yMin(), 0.0f};
    corners[1] = {r.xMin(), r.yMax(), 0.0f};
    corners[2] = {r.xMax(), r.yMax(), 0.0f};
    corners[3] = {r.xMax(), r.yMin(), 0.0f};
}

void RectTransform::GetWorldCorners(glm::vec3 corners[4]) const {
    GetLocalCorners(corners);
    for (int i = 0; i < 4; ++i) {
        corners[i] = TransformPoint(corners[i]);
    }
}

}  // namespace engine

// Saved after the Transform fields, so the anchored position has the last word on x and y.
TV_REFLECT(engine::RectTransform, "RectTransform", engine::Transform) {
    type.Property("anchorMin", &RectTransform::anchorMin, &RectTransform::SetAnchorMin)
        .Property("anchorMax", &RectTransform::anchorMax, &RectTransform::SetAnchorMax)
        .Property("pivot", &RectTransform::pivot, &RectTransform::SetPivot)
        .Property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::SetSizeDelta)
        .Property("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition)
        .Property("offsetMin", &RectTransform::offsetMin, &RectTransform::SetOffsetMin, FieldFlags::Transient)
        .Property("offsetMax", &RectTransform::offsetMax, &RectTransform::SetOffsetMax, FieldFlags::Transient)
        .Property("rect", &RectTransform::rect);
}
