/*
 * Builds the geometry for each way of drawing an image, from a rect, a uv range and a colour.
 * Simple, Sliced, Tiled and the straight fills emit axis-aligned quads through AddRect, while the
 * radial fills share one triangle-fan builder. Positions are in the rect's local space, and a cut
 * shape takes the matching share of the uv range, so the sprite is revealed rather than squeezed.
 * No state is kept between calls.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine::image_mesh {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kMaxTiles = 10000;

// Maps a point in the rect linearly to sprite uv; an axis without extent yields uvMin instead of
// dividing by zero. In a rect from x 10 to 110, p.x = 35 gives t.x = 0.25.
glm::vec2 UvAt(const Source& s, glm::vec2 p) {
    const glm::vec2 size = s.rect.size();
    const glm::vec2 t(size.x != 0.0f ? (p.x - s.rect.x) / size.x : 0.0f,
                      size.y != 0.0f ? (p.y - s.rect.y) / size.y : 0.0f);
    return s.uvMin + (s.uvMax - s.uvMin) * t;
}

// Where a ray from centre at angle meets the rect's boundary.
glm::vec2 BoundaryPoint(const Rect& r, glm::vec2 c, float angle) {
    const glm::vec2 d(std::cos(angle), std::sin(angle));
    // Each axis the ray moves along offers the distance to the side ahead, and the smallest is the
    // side hit first. The 1e-6 cutoffs skip sides the ray runs almost parallel to.
    float t = 1e30f;
    if (d.x > 1e-6f)
        t = std::min(t, (r.xMax() - c.x) / d.x);
    if (d.x < -1e-6f)
        t = std::min(t, (r.xMin() - c.x) / d.x);
    if (d.y > 1e-6f)
        t = std::min(t, (r.yMax() - c.y) / d.y);
    if (d.y < -1e-6f)
        t = std::min(t, (r.yMin() - c.y) / d.y);
    // With the centre on the boundary, rounding can make the distance slightly negative; the clamp
    // keeps the point from landing behind the centre.
    return c + d * std::max(t, 0.0f);
}

// Fans triangles around centre over sweep radians, with angles counter-clockwise from +x. Corners
// strictly inside the sweep become fan points too, otherwise a triangle would cut straight across
// them.
void Radial(const Source& s, glm::vec2 centre, float start, float sweep, bool clockwise, VertexHelper& vh) {
    // lo stays below hi in both directions; clockwise only decides on which side of start the
    // sweep lies.
    const float lo = clockwise ? start - sweep : start;
    const float hi = clockwise ? start : start + sweep;
    std::vector<float> angles{lo};
    const glm::vec2 corners[4] = {
        s.rect.min(), {s.rect.xMin(), s.rect.yMax()}, s.rect.max(), {s.rect.xMax(), s.rect.yMin()}};
    for (const glm::vec2& corner : corners) {
        const glm::vec2 d = corner - centre;
        // A corner at the centre itself, as in Radial90, has no direction to measure.
        if (glm::dot(d, d) < 1e-8f) {
            continue;
        }
        // Moves the corner's angle into the turn that begins at lo. The added 8 pi keeps fmod's
        // dividend positive, as its result takes the dividend's sign. With lo = -0.5 pi and a
        // corner at -0.75 pi, fmod(7.75 pi, 2 pi) is 1.75 pi, so phi is 1.25 pi.
        const float phi = lo + std::fmod(std::atan2(d.y, d.x) - lo + 8.0f * kPi, 2.0f * kPi);
        if (phi > lo && phi < hi) {
            angles.push_back(phi);
        }
    }
    angles.push_back(hi);
    std::sort(angles.begin(), angles.end());
    // The helper may already hold vertices, so the fan's indices start from this count.
    const int first = vh.currentVertCount();
    vh.AddVert(glm::vec3(centre, 0.0f), s.color, UvAt(s, centre));
    for (float a : angles) {
        const glm::vec2 p = BoundaryPoint(s.rect, centre, a);
        vh.AddVert(glm::vec3(p, 0.0f), s.color, UvAt(s, p));
    }
    // A full turn from mid-edge has two end angles and four corners: six boundary points, five
    // triangles.
    for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
        const int a = first + 1 + static_cast<int>(i);
        vh.AddTriangle(first, a + 1, a);  // clockwise, like the quads
    }
}

}  // namespace

Rect PreserveAspect(const Rect& rect, glm::vec2 size, glm::vec2 pivot) {
    if (size.x <= 0.0f || size.y <= 0.0f || rect.width <= 0.0f || rect.height <= 0.0f) {
        return rect;
    }
    Rect out = rect;
    const float ratio = size.x / size.y;
    // The sprite's proportionally longer side keeps the rect's full extent and the other shrinks.
    // A square sprite in a 200 x 100 rect gets width 100, and pivot.x = 0.5 moves it right by 50.
    if (ratio > rect.width / rect.height) {
        out.height = rect.width / ratio;
        out.y += (rect.height - out.height) * pivot.y;
    } else {
        out.width = rect.height * ratio;
        out.x += (rect.width - out.width) * pivot.x;
    }
    return out;
}

void Simple(const Source& s, VertexHelper& vh) {
    vh.AddRect(s.rect.min(), s.rect.max(), s.color, s.uvMin, s.uvMax);
}

void Sliced(const Source& s, bool fillCenter, VertexHelper& vh) {
    glm::vec4 border = s.border;
    // Borders wider than the rect shrink in proportion, as they would overlap otherwise.
    for (int axis = 0; axis < 2; ++axis) {
        // Borders are stored l, b, r, t, so axis and axis + 2 are the opposite sides.
        const float total = border[axis] + border[axis + 2];
        const float size = s.rect.size()[axis];
        if (total > size && total > 0.0f) {
            // Borders of 30 and 30 in a rect 40 wide give k = 2/3, so each becomes 20 and the
            // middle column vanishes. The uv borders are not scaled, so each still shows its whole
            // part of the sprite.
            const float k = size / total;
            border[axis] *= k;
            border[axis + 2] *= k;
        }
    }
    const float xs[4] = {s.rect.xMin(), s.rect.xMin() + border.x, s.rect.xMax() - border.z, s.rect.xMax()};
    const float ys[4] = {s.rect.yMin(), s.rect.yMin() + border.y, s.rect.yMax() - border.w, s.rect.yMax()};
    const float us[4] = {s.uvMin.x, s.uvMin.x + s.uvBorder.x, s.uvMax.x - s.uvBorder.z, s.uvMax.x};
    const float vs[4] = {s.uvMin.y, s.uvMin.y + s.uvBorder.y, s.uvMax.y - s.uvBorder.w, s.uvMax.y};
    for (int x = 0; x < 3; ++x) {
        for (int y = 0; y < 3; ++y) {
            if ((x == 1 && y == 1 && !fillCenter) || xs[x + 1] <= xs[x] || ys[y + 1] <= ys[y]) {
                continue;
            }
            vh.AddRect({xs[x], ys[y]}, {xs[x + 1], ys[y + 1]}, s.color, {us[x], vs[y]},
                       {us[x + 1], vs[y + 1]});
        }
    }
}

void Tiled(const Source& s, VertexHelper& vh) {
    const glm::vec2 tile = s.tileSize;
    // A tile size of zero would never advance the loops, and tiny tiles would flood the mesh, so
    // both fall back to one stretched quad. Tiles of 5 x 5 in a 1000 x 1000 rect would need 40000,
    // above kMaxTiles.
    if (tile.x <= 0.0f || tile.y <= 0.0f || s.rect.width <= 0.0f || s.rect.height <= 0.0f ||
        std::ceil(s.rect.width / tile.x) * std::ceil(s.rect.height / tile.y) > kMaxTiles) {
        Simple(s, vh);
        return;
    }
    for (float y = s.rect.yMin(); y < s.rect.yMax(); y += tile.y) {
        const float y1 = std::min(y + tile.y, s.rect.yMax());
        for (float x = s.rect.xMin(); x < s.rect.xMax(); x += tile.x) {
            const float x1 = std::min(x + tile.x, s.rect.xMax());
            // A cut tile shows the matching part of the sprite, not a squeezed whole.
            const glm::vec2 part((x1 - x) / tile.x, (y1 - y) / tile.y);
            // With tiles 40 wide in a rect 100 wide, the third runs from 80 to 100, so part.x is
            // 0.5 and it shows the sprite's left half.
            vh.AddRect({x, y}, {x1, y1}, s.color, s.uvMin, s.uvMin + (s.uvMax - s.uvMin) * part);
        }
    }
}

void Filled(const Source& s, Image::FillMethod method, float amount, int origin, bool clockwise,
            VertexHelper& vh) {
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (amount <= 0.0f) {
        return;
    }
    const Rect& r = s.rect;
    switch (method) {
        case Image::FillMethod::Horizontal:
        case Image::FillMethod::Vertical: {
            const int axis = method == Image::FillMethod::Horizontal ? 0 : 1;
            glm::vec2 lo = r.min(), hi = r.max();
            glm::vec2 uvLo = s.uvMin, uvHi = s.uvMax;
            // The edge at the origin stays put and the opposite one moves. For a width of 200,
            // amount 0.25 and origin 1, lo.x ends up 50 left of the right edge; an origin other
            // than 1 fills from the low side.
            if (origin == 1) {
                lo[axis] = hi[axis] - r.size()[axis] * amount;
                uvLo[axis] = uvHi[axis] - (s.uvMax[axis] - s.uvMin[axis]) * amount;
            } else {
                hi[axis] = lo[axis] + r.size()[axis] * amount;
                uvHi[axis] = uvLo[axis] + (s.uvMax[axis] - s.uvMin[axis]) * amount;
            }
            vh.AddRect(lo, hi, s.color, uvLo, uvHi);
            return;
        }
        case Image::FillMethod::Radial90: {
            const glm::vec2 corners[4] = {r.min(), {r.xMin(), r.yMax()}, r.max(), {r.xMax(), r.yMin()}};
            const float inward[4] = {0.25f * kPi, -0.25f * kPi, -0.75f * kPi, 0.75f * kPi};
            const int o = std::clamp(origin, 0, 3);
            // Starting an eighth turn off the inward diagonal puts the first ray along an edge.
            // Corner 0 clockwise starts at 0.5 pi, straight up, and reaches 0 at full amount.
            const float start = inward[o] + (clockwise ? 0.25f * kPi : -0.25f * kPi);
            Radial(s, corners[o], start, amount * 0.5f * kPi, clockwise, vh);
            return;
        }
        case Image::FillMethod::Radial180: {
            const glm::vec2 mids[4] = {{r.center().x, r.yMin()},
                                       {r.xMin(), r.center().y},
                                       {r.center().x, r.yMax()},
                                       {r.xMax(), r.center().y}};
            const float inward[4] = {0.5f * kPi, 0.0f, -0.5f * kPi, kPi};
            const int o = std::clamp(origin, 0, 3);
            // The first ray runs along the origin's own edge: bottom clockwise starts at pi,
            // pointing left, and sweeps over the top to 0.
            const float start = inward[o] + (clockwise ? 0.5f * kPi : -0.5f * kPi);
            Radial(s, mids[o], start, amount * kPi, clockwise, vh);
            return;
        }
        case Image::FillMethod::Radial360: {
            const float starts[4] = {-0.5f * kPi, 0.0f, 0.5f * kPi, kPi};
            // Origin 0 starts straight down; clockwise at amount 0.25 the sweep runs from -0.5 pi
            // to -pi, covering the lower-left quarter.
            Radial(s, r.center(), starts[std::clamp(origin, 0, 3)], amount * 2.0f * kPi, clockwise, vh);
            return;
        }
    }
}

}  // namespace engine::image_mesh
