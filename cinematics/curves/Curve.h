#pragma once

#include <span>
#include <vector>

#include "engine/math/Glm.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Node.h"
#include "engine/scene/WeakRef.h"

// A smooth path through the children of its node (uniform Catmull-Rom, passing through every
// child in child order). The parameter runs from 0 at the first child to 1 at the last, spread
// evenly over the segments, not by arc length. Positions are read from the nodes at each call, so
// moving a control point needs no rebuild; adding or removing children needs UpdatePoints (which
// Start runs, and which notices a changed child count). Main thread only.
class Curve : public engine::Behaviour {
    ENGINE_COMPONENT(Curve)

  public:
    // When set, the next UpdatePoints rebuilds the list even if the child count is unchanged.
    bool refreshPoints = false;
    // The padded control-point list [c0, c0, c1, ..., c(k-1), c(k-1)]: every segment i uses
    // entries i..i+3 and runs from entry i+1 to i+2, so the ends land exactly on c0 and c(k-1).
    std::vector<engine::WeakRef<engine::Node>> points;
    // The length of `points` when it was last built.
    int pointsLength = 0;

    void Start() override;

    // Rebuilds `points` from the children (a childless curve gains a "Point0" child at its origin)
    // and names the children Point1, Point2, ... in child order.
    void UpdatePoints();

    // The position at parameter pos (clamped to 0..1), in world space or local to each point's
    // parent. With fewer than two control points, the first point's position. A destroyed point
    // is logged at error level and gives the zero vector.
    glm::vec3 GetPosition(float pos) const { return GetPosition(pos, true); }
    glm::vec3 GetPosition(float pos, bool worldSpace) const;
    // The world position of points[index], or its local position relative to its parent.
    glm::vec3 GetPointPosition(int index, bool worldSpace) const;
    // The unit direction of travel at p, sampled sampleDist length units ahead and behind (world
    // positions; the flag only chooses how the length is measured). The zero vector on a curve of
    // no length.
    glm::vec3 GetForwardNormal(float p, float sampleDist, bool worldSpace) const;
    // The length of the polyline through the control points (not the spline's arc length); 0 with
    // fewer than two control points or a destroyed one.
    float GetLength(bool worldSpace) const;

    // The same spline over plain points; pos is clamped to 0..1. The zero vector for three points
    // or fewer.
    static glm::vec3 Interpolate(std::span<const glm::vec3> p, float pos);

  private:
    // False (logged) when a point is missing.
    bool ReadPoint(std::size_t index, bool worldSpace, glm::vec3& out) const;
};
