/*
 * Implements rectangle edits and half-open containment and overlap tests on top of the edge
 * getters. Rect stores its size as given, so a negative width puts xMax below xMin until
 * Normalized swaps them, whereas the RectInt getters order the edges themselves.
 */
#include "engine/math/Rect.h"

#include <algorithm>

#include "engine/math/Mathf.h"

namespace engine {

Rect Rect::Intersect(const Rect& a, const Rect& b) {
    const float xMin = std::max(a.xMin(), b.xMin());
    const float yMin = std::max(a.yMin(), b.yMin());
    const float xMax = std::min(a.xMax(), b.xMax());
    const float yMax = std::min(a.yMax(), b.yMax());
    // Raising each maximum to its minimum stops a gap from becoming a negative size: spans 0..2
    // and 5..7 give xMin 5 and xMax 2, which becomes 5, so the width is 0.
    return MinMaxRect(xMin, yMin, std::max(xMin, xMax), std::max(yMin, yMax));
}

Rect Rect::MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
    return Rect(xmin, ymin, xmax - xmin, ymax - ymin);
}

void Rect::SetXMin(float value) {
    // xMax() is derived from x, so it must be read before x changes. Moving the left edge of 2..5
    // to 4 leaves width 1; moving it past 5 makes the width negative.
    float oldMax = xMax();
    x = value;
    width = oldMax - x;
}

void Rect::SetYMin(float value) {
    float oldMax = yMax();
    y = value;
    height = oldMax - y;
}

void Rect::SetPosition(glm::vec2 value) {
    x = value.x;
    y = value.y;
}

void Rect::SetSize(glm::vec2 value) {
    width = value.x;
    height = value.y;
}

void Rect::SetCenter(glm::vec2 value) {
    x = value.x - width * 0.5f;
    y = value.y - height * 0.5f;
}

bool Rect::Contains(glm::vec2 point) const {
    return point.x >= xMin() && point.x < xMax() && point.y >= yMin() && point.y < yMax();
}

bool Rect::Contains(glm::vec3 point, bool allowInverse) const {
    if (!allowInverse) {
        return Contains(point);
    }
    return Normalized().Contains(point);
}

bool Rect::Overlaps(const Rect& other) const {
    // The strict comparisons exclude shared edges, yet a zero-width rect strictly inside another
    // still overlaps it, although it contains no point.
    return other.xMax() > xMin() && other.xMin() < xMax() && other.yMax() > yMin() && other.yMin() < yMax();
}

bool Rect::Overlaps(const Rect& other, bool allowInverse) const {
    if (!allowInverse) {
        return Overlaps(other);
    }
    return Normalized().Overlaps(other.Normalized());
}

// For x = 4 and width = -3 the edges 4 and 1 are swapped, giving x = 1 and width = 3.
Rect Rect::Normalized() const {
    return MinMaxRect(std::min(xMin(), xMax()), std::min(yMin(), yMax()), std::max(xMin(), xMax()),
                      std::max(yMin(), yMax()));
}

glm::vec2 Rect::NormalizedToPoint(const Rect& rect, glm::vec2 normalizedRectCoordinates) {
    // For x = 10 and width = 20, a coordinate of 0.25 maps to 15.
    return {Mathf::Lerp(rect.x, rect.xMax(), normalizedRectCoordinates.x),
            Mathf::Lerp(rect.y, rect.yMax(), normalizedRectCoordinates.y)};
}

glm::vec2 Rect::PointToNormalized(const Rect& rect, glm::vec2 point) {
    return {Mathf::InverseLerp(rect.x, rect.xMax(), point.x),
            Mathf::InverseLerp(rect.y, rect.yMax(), point.y)};
}

// Negative sizes need no special handling, since the getters already return ordered edges.
bool RectInt::Contains(glm::ivec2 point) const {
    return point.x >= xMin() && point.x < xMax() && point.y >= yMin() && point.y < yMax();
}

bool RectInt::Overlaps(const RectInt& other) const {
    return other.xMin() < xMax() && other.xMax() > xMin() && other.yMin() < yMax() && other.yMax() > yMin();
}

void RectInt::ClampToBounds(const RectInt& bounds) {
    // All four edges are computed before any field is written, because the getters read those
    // fields. The ordered bounds also meet std::clamp's requirement that low not exceed high.
    // Clamping 8..14 to 0..10 gives 8..10; a rect wholly outside collapses onto the nearest edge.
    int left = std::clamp(xMin(), bounds.xMin(), bounds.xMax());
    int bottom = std::clamp(yMin(), bounds.yMin(), bounds.yMax());
    int right = std::clamp(xMax(), bounds.xMin(), bounds.xMax());
    int top = std::clamp(yMax(), bounds.yMin(), bounds.yMax());
    x = left;
    y = bottom;
    width = right - left;
    height = top - bottom;
}

}  // namespace engine
