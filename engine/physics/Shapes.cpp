/*
 * Builds world-space boxes, spheres and capsules, wraps them in axis-aligned bounds and decides
 * whether two of them overlap. The static builders fill the members their kind uses, and Overlap
 * sorts a pair by kind before handing it to the one matching test. Tests with a sphere or capsule
 * compare squared distances with squared radii, which avoids square roots; two boxes are compared
 * by separating axes instead. No state is shared between calls.
 */
#include "engine/physics/Shapes.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine::physics {
namespace {

float PointSegmentDistanceSquared(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 ab = b - a;
    const float lengthSquared = glm::dot(ab, ab);
    // Projects p onto the line and clamps to the segment: for a = (0, 0, 0), b = (4, 0, 0) and p =
    // (6, 3, 0), t = 24 / 16 clamps to 1, d is (2, 3, 0) and the result is 13. A zero-length
    // segment would divide by zero, so it takes t = 0 and acts as the point a.
    const float t = lengthSquared > 0.0f ? std::clamp(glm::dot(p - a, ab) / lengthSquared, 0.0f, 1.0f) : 0.0f;
    const glm::vec3 d = p - (a + ab * t);
    return glm::dot(d, d);
}

// The point expressed in the box's own frame (axis-aligned there).
glm::vec3 ToBoxLocal(const WorldShape& box, const glm::vec3& point) {
    const glm::vec3 d = point - box.center;
    return {glm::dot(d, box.axes[0]), glm::dot(d, box.axes[1]), glm::dot(d, box.axes[2])};
}

// Only the part of each coordinate beyond the half extent counts, so a point inside gives 0: local
// (3, 1, 0) with extents (1, 2, 1) leaves (2, 0, 0) and returns 4.
float PointBoxDistanceSquared(const glm::vec3& local, const glm::vec3& halfExtents) {
    const glm::vec3 outside = glm::max(glm::abs(local) - halfExtents, glm::vec3(0.0f));
    return glm::dot(outside, outside);
}

bool BoxSphere(const WorldShape& box, const WorldShape& sphere) {
    return PointBoxDistanceSquared(ToBoxLocal(box, sphere.center), box.halfExtents) <=
           sphere.radius * sphere.radius;
}

// The distance from a segment to a box is a convex function of the segment parameter (the
// distance to a convex set, along a line), so a golden-section search finds its minimum; the
// segment is taken in the box's frame, where the box is axis-aligned.
bool BoxCapsule(const WorldShape& box, const WorldShape& capsule) {
    const glm::vec3 a = ToBoxLocal(box, capsule.a);
    const glm::vec3 b = ToBoxLocal(box, capsule.b);
    const float limit = capsule.radius * capsule.radius;
    auto distance = [&](float t) { return PointBoxDistanceSquared(a + (b - a) * t, box.halfExtents); };
    // The search below samples inner points, so the two ends are tested first.
    if (distance(0.0f) <= limit || distance(1.0f) <= limit) {
        return true;
    }
    constexpr float kInverseGolden = 0.6180339887f;
    float low = 0.0f;
    float high = 1.0f;
    // The inner points start at 0.382 and 0.618. If f1 is smaller, high becomes 0.618, the old
    // 0.382 serves as the new x2 and only x1 = 0.236 is computed, so a round costs one distance
    // call.
    float x1 = high - kInverseGolden * (high - low);
    float x2 = low + kInverseGolden * (high - low);
    float f1 = distance(x1);
    float f2 = distance(x2);
    // Each round keeps 0.618 of the range, which falls below 1e-6 after about 29 rounds; 40 is a
    // ceiling.
    for (int i = 0; i < 40 && high - low > 1e-6f; ++i) {
        if (f1 <= limit || f2 <= limit) {
            return true;
        }
        if (f1 < f2) {
            high = x2;
            x2 = x1;
            f2 = f1;
            x1 = high - kInverseGolden * (high - low);
            f1 = distance(x1);
        } else {
            low = x1;
            x1 = x2;
            f1 = f2;
            x2 = low + kInverseGolden * (high - low);
            f2 = distance(x2);
        }
    }
    return std::min(f1, f2) <= limit;
}

// Separating axes of two oriented boxes: the 3 + 3 face normals and the 9 edge cross products.
bool BoxBox(const WorldShape& p, const WorldShape& q) {
    constexpr float kParallel = 1e-6f;
    float r[3][3];
    float absR[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[i][j] = glm::dot(p.axes[i], q.axes[j]);
            // Parallel edges have a cross product near zero, where rounding alone could look like
            // a gap; the small addition widens the reach so that such an axis does not separate
            // the boxes.
            absR[i][j] = std::fabs(r[i][j]) + kParallel;
        }
    }
    const glm::vec3 d = q.center - p.center;
    const float t[3] = {glm::dot(d, p.axes[0]), glm::dot(d, p.axes[1]), glm::dot(d, p.axes[2])};
    const glm::vec3& e = p.halfExtents;
    const glm::vec3& f = q.halfExtents;
    for (int i = 0; i < 3; ++i) {
        // The boxes are apart on this axis when the centre distance exceeds the sum of both
        // projected half sizes: aligned unit boxes (half 0.5) whose centres are 1.5 apart give 1.5
        // > 1, so no overlap.
        if (std::fabs(t[i]) > e[i] + f[0] * absR[i][0] + f[1] * absR[i][1] + f[2] * absR[i][2]) {
            return false;
        }
    }
    for (int j = 0; j < 3; ++j) {
        const float projected = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::fabs(projected) > f[j] + e[0] * absR[0][j] + e[1] * absR[1][j] + e[2] * absR[2][j]) {
            return false;
        }
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            const float ra = e[i1] * absR[i2][j] + e[i2] * absR[i1][j];
            const float rb = f[j1] * absR[i][j2] + f[j2] * absR[i][j1];
            if (std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

WorldShape WorldShape::Box(const glm::vec3& center, const glm::quat& rotation, const glm::vec3& halfExtents) {
    WorldShape shape;
    shape.kind = ShapeKind::Box;
    shape.center = center;
    const glm::mat3 basis = glm::mat3_cast(rotation);
    for (int i = 0; i < 3; ++i) {
        shape.axes[i] = basis[i];
    }
    shape.halfExtents = glm::abs(halfExtents);
    return shape;
}

WorldShape WorldShape::Sphere(const glm::vec3& center, float radius) {
    WorldShape shape;
    shape.kind = ShapeKind::Sphere;
    shape.center = center;
    shape.radius = std::fabs(radius);
    return shape;
}

WorldShape WorldShape::Capsule(const glm::vec3& a, const glm::vec3& b, float radius) {
    WorldShape shape;
    shape.kind = ShapeKind::Capsule;
    shape.a = a;
    shape.b = b;
    shape.center = (a + b) * 0.5f;
    shape.radius = std::fabs(radius);
    return shape;
}

Aabb WorldShape::Bounds() const {
    switch (kind) {
        case ShapeKind::Box: {
            // Each world axis gets the sum of the box axes' shares: a box with halves (1, 1, 1)
            // turned 45 degrees about z reaches 0.707 + 0.707 = 1.414 along x.
            const glm::vec3 extent = glm::abs(axes[0]) * halfExtents.x + glm::abs(axes[1]) * halfExtents.y +
                                     glm::abs(axes[2]) * halfExtents.z;
            return {center - extent, center + extent};
        }
        case ShapeKind::Sphere:
            return {center - glm::vec3(radius), center + glm::vec3(radius)};
        case ShapeKind::Capsule:
            return {glm::min(a, b) - glm::vec3(radius), glm::max(a, b) + glm::vec3(radius)};
    }
    return {};
}

float SegmentSegmentDistanceSquared(const glm::vec3& p1, const glm::vec3& q1, const glm::vec3& p2,
                                    const glm::vec3& q2) {
    constexpr float kEpsilon = 1e-12f;
    const glm::vec3 d1 = q1 - p1;
    const glm::vec3 d2 = q2 - p2;
    const glm::vec3 r = p1 - p2;
    const float a = glm::dot(d1, d1);
    const float e = glm::dot(d2, d2);
    const float f = glm::dot(d2, r);
    float s = 0.0f;
    float t = 0.0f;
    // Segments this short are treated as points, which keeps the divisions by a and e below away
    // from zero.
    if (a <= kEpsilon && e <= kEpsilon) {
        return glm::dot(r, r);
    }
    if (a <= kEpsilon) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = glm::dot(d1, r);
        if (e <= kEpsilon) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = glm::dot(d1, d2);
            const float denominator = a * e - b * b;
            // Solves for the closest points on the endless lines. For parallel segments the
            // denominator is near zero and no single s is best, so 0 is taken and t follows from
            // it.
            s = denominator > kEpsilon ? std::clamp((b * f - c * e) / denominator, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            // When t leaves its range it is pinned to that end and s is computed afresh for that
            // fixed point; clamping t alone would keep an s that suits a point off the segment.
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    const glm::vec3 gap = (p1 + d1 * s) - (p2 + d2 * t);
    return glm::dot(gap, gap);
}

bool Overlap(const WorldShape& first, const WorldShape& second) {
    const WorldShape* x = &first;
    const WorldShape* y = &second;
    // Order the pair Box < Sphere < Capsule so each combination has one test.
    if (y->kind < x->kind) {
        std::swap(x, y);
    }
    const float reach = x->radius + y->radius;
    switch (x->kind) {
        case ShapeKind::Box:
            switch (y->kind) {
                case ShapeKind::Box:
                    return BoxBox(*x, *y);
                case ShapeKind::Sphere:
                    return BoxSphere(*x, *y);
                case ShapeKind::Capsule:
                    return BoxCapsule(*x, *y);
            }
            break;
        case ShapeKind::Sphere:
            if (y->kind == ShapeKind::Sphere) {
                const glm::vec3 d = x->center - y->center;
                return glm::dot(d, d) <= reach * reach;
            }
            return PointSegmentDistanceSquared(x->center, y->a, y->b) <= reach * reach;
        case ShapeKind::Capsule:
            return SegmentSegmentDistanceSquared(x->a, x->b, y->a, y->b) <= reach * reach;
    }
    return false;
}

}  // namespace engine::physics
