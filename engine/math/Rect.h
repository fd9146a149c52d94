#pragma once

#include "engine/math/Glm.h"

// Axis-aligned 2D rectangles, y up. A rect spans [xMin, xMax) x [yMin, yMax): Contains includes
// the minimum edges and excludes the maximum ones, so rects that tile a plane never share a point.
namespace engine {

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    Rect() = default;
    Rect(float x, float y, float width, float height) : x(x), y(y), width(width), height(height) {}
    Rect(glm::vec2 position, glm::vec2 size) : x(position.x), y(position.y), width(size.x), height(size.y) {}

    static Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax);
    static Rect Zero() { return Rect(); }
    // The area both cover; empty (zero size, at the nearer corner) when they do not overlap.
    static Rect Intersect(const Rect& a, const Rect& b);

    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    // Moving one edge keeps the opposite edge where it is.
    void SetXMin(float value);
    void SetYMin(float value);
    void SetXMax(float value) { width = value - x; }
    void SetYMax(float value) { height = value - y; }

    glm::vec2 position() const { return {x, y}; }
    glm::vec2 size() const { return {width, height}; }
    glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    glm::vec2 min() const { return {xMin(), yMin()}; }
    glm::vec2 max() const { return {xMax(), yMax()}; }
    void SetPosition(glm::vec2 value);
    void SetSize(glm::vec2 value);
    // Moves the rect so its centre is at value; the size is kept.
    void SetCenter(glm::vec2 value);

    bool Contains(glm::vec2 point) const;
    bool Contains(glm::vec3 point) const { return Contains(glm::vec2(point)); }
    // With allowInverse, a rect of negative width or height is treated as its mirrored form.
    bool Contains(glm::vec3 point, bool allowInverse) const;
    // Touching edges do not overlap.
    bool Overlaps(const Rect& other) const;
    bool Overlaps(const Rect& other, bool allowInverse) const;

    // (0,0) is (xMin, yMin) and (1,1) is (xMax, yMax); coordinates are clamped to 0..1.
    static glm::vec2 NormalizedToPoint(const Rect& rect, glm::vec2 normalizedRectCoordinates);
    static glm::vec2 PointToNormalized(const Rect& rect, glm::vec2 point);

    bool operator==(const Rect&) const = default;

  private:
    Rect Normalized() const;
};

// Integer rectangles (pixel areas), with the same half-open rule.
struct RectInt {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    RectInt() = default;
    RectInt(int x, int y, int width, int height) : x(x), y(y), width(width), height(height) {}

    int xMin() const { return width < 0 ? x + width : x; }
    int yMin() const { return height < 0 ? y + height : y; }
    int xMax() const { return width < 0 ? x : x + width; }
    int yMax() const { return height < 0 ? y : y + height; }
    glm::ivec2 position() const { return {x, y}; }
    glm::ivec2 size() const { return {width, height}; }

    bool Contains(glm::ivec2 point) const;
    bool Overlaps(const RectInt& other) const;
    // Clamps this rect so it lies inside bounds (it may become empty).
    void ClampToBounds(const RectInt& bounds);

    bool operator==(const RectInt&) const = default;
};

}  // namespace engine
