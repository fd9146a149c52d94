#pragma once

#include <cstdint>
#include <vector>

namespace engine {

class Object;
class RectTransform;

// The fields of a UI rect that a component sets itself (a layout group places its children, a
// fitter sizes its own rect), so edits by hand would be overwritten on the next layout pass.
enum class DrivenTransformProperties : std::uint32_t {
    None = 0,
    AnchoredPositionX = 1u << 1,
    AnchoredPositionY = 1u << 2,
    AnchoredPositionZ = 1u << 3,
    Rotation = 1u << 4,
    ScaleX = 1u << 5,
    ScaleY = 1u << 6,
    ScaleZ = 1u << 7,
    AnchorMinX = 1u << 8,
    AnchorMinY = 1u << 9,
    AnchorMaxX = 1u << 10,
    AnchorMaxY = 1u << 11,
    SizeDeltaX = 1u << 12,
    SizeDeltaY = 1u << 13,
    PivotX = 1u << 14,
    PivotY = 1u << 15,
    AnchoredPosition = AnchoredPositionX | AnchoredPositionY,
    AnchoredPosition3D = AnchoredPosition | AnchoredPositionZ,
    Scale = ScaleX | ScaleY | ScaleZ,
    AnchorMin = AnchorMinX | AnchorMinY,
    AnchorMax = AnchorMaxX | AnchorMaxY,
    Anchors = AnchorMin | AnchorMax,
    SizeDelta = SizeDeltaX | SizeDeltaY,
    Pivot = PivotX | PivotY,
    All = ~0u,
};

constexpr DrivenTransformProperties operator|(DrivenTransformProperties a, DrivenTransformProperties b) {
    return static_cast<DrivenTransformProperties>(static_cast<std::uint32_t>(a) |
                                                  static_cast<std::uint32_t>(b));
}
constexpr DrivenTransformProperties operator&(DrivenTransformProperties a, DrivenTransformProperties b) {
    return static_cast<DrivenTransformProperties>(static_cast<std::uint32_t>(a) &
                                                  static_cast<std::uint32_t>(b));
}

// Records which component drives which fields of which rects. A component owns one tracker, adds
// to it while it lays rects out and clears it when it stops (disabled, or before the next pass), so
// the record always says who drives a rect right now. Drivers and rects are held weakly: a
// destroyed one drops out of every answer.
//
// The record is only a description: it changes nothing about how the rect behaves.
class DrivenRectTransformTracker {
  public:
    DrivenRectTransformTracker();
    ~DrivenRectTransformTracker();
    // A copy starts empty: what a component drives belongs to that component alone.
    DrivenRectTransformTracker(const DrivenRectTransformTracker&) : DrivenRectTransformTracker() {}
    DrivenRectTransformTracker& operator=(const DrivenRectTransformTracker&) { return *this; }

    // driver drives these fields of rect (added to what it already drives there).
    void Add(const Object* driver, RectTransform* rect, DrivenTransformProperties properties);
    // Forgets everything this tracker added.
    void Clear();
    // Entries this tracker holds whose driver and rect still exist.
    int count() const;

    // The fields of rect driven by any tracker, combined.
    static DrivenTransformProperties DrivenProperties(const RectTransform* rect);
    // The first live driver of rect, or null.
    static Object* DrivenBy(const RectTransform* rect);
    // Drops every record (engine reset).
    static void ClearAll();

  private:
    std::uint32_t id_;
};

}  // namespace engine
