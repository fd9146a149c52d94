/*
 * Evaluates a smooth path through child nodes. UpdatePoints turns the children into a list with
 * both ends doubled; GetPosition picks the four neighbouring entries for a parameter, reads their
 * current positions and blends them. GetLength and GetForwardNormal build on the same list, so
 * they need UpdatePoints to have run first. Interpolate applies the same arithmetic to plain
 * points without any nodes.
 */
#include "cinematics/curves/Curve.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "cinematics/curves/CurvePoint.h"
#include "engine/core/Log.h"
#include "engine/math/Vector.h"
#include "engine/reflect/Reflect.h"
#include "engine/scene/ObjectFields.h"
#include "engine/scene/Transform.h"

namespace {

// Segment i of the padded list and the fraction f inside it, for t in 0..1 over n entries (n > 3).
struct SegmentAt {
    std::size_t index;
    float fraction;
};

// Needs n above 3, or the unsigned subtractions wrap round. With 4 children n is 6, giving 3
// segments: t = 0.5 makes u = 1.5, so index 1 and fraction 0.5.
SegmentAt LocateSegment(float t, std::size_t n) {
    const float u = t * static_cast<float>(n - 3);
    const std::size_t last = n - 4;
    // Capped so that t = 1 stays in the last segment: for n = 6, u is 3 but the index stays 2 with
    // fraction 1, which is the end of that segment. An index of 3 would read past the list.
    const std::size_t index = std::min(static_cast<std::size_t>(std::max(0.0f, std::floor(u))), last);
    return {index, u - static_cast<float>(index)};
}

// Gives p1 at f = 0 and p2 at f = 1. The slope at p1 is half of p2 - p0 and at p2 half of p3 - p1,
// so neighbouring segments join without a kink.
glm::vec3 CatmullRom(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3,
                     float f) {
    const float f2 = f * f;
    const float f3 = f2 * f;
    return 0.5f * (2.0f * p1 + (-p0 + p2) * f + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * f2 +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * f3);
}

}  // namespace

void Curve::Start() {
    UpdatePoints();
}

void Curve::UpdatePoints() {
    engine::Transform* own = transform();
    const int k = own->childCount();
    // A first call always builds, as pointsLength starts at 0 and k + 2 is at least 2. Swapping or
    // reordering children keeps the count, so that needs refreshPoints.
    if (pointsLength == k + 2 && !refreshPoints) {
        return;
    }
    refreshPoints = false;
    // k stays 0 here, so the list becomes the new point twice and the naming loop does not run.
    // The next call counts one child, builds three entries and renames it Point1.
    if (k == 0) {
        engine::Node* point = engine::Node::Create("Point0", node()->scene());
        point->AddComponent<CurvePoint>();
        point->transform()->SetParent(own, false);
        point->transform()->SetLocalPosition(glm::vec3(0.0f));
    }
    std::vector<engine::WeakRef<engine::Node>> list;
    list.reserve(static_cast<std::size_t>(k) + 2);
    list.emplace_back(own->GetChild(0)->node());
    for (int i = 0; i < k; ++i) {
        list.emplace_back(own->GetChild(i)->node());
    }
    list.push_back(list.back());
    // Skips the padding at both ends, so each child is named once, after its place in the list.
    for (std::size_t j = 1; j + 1 < list.size(); ++j) {
        engine::Node* entry = list[j].Get();
        const std::string wanted = "Point" + std::to_string(j);
        if (entry != nullptr && entry != node() && entry->name() != wanted) {
            entry->SetName(wanted);
        }
    }
    points = std::move(list);
    pointsLength = static_cast<int>(points.size());
}

// Reports a missing point only through its result and leaves out untouched; logging is up to the
// caller.
bool Curve::ReadPoint(std::size_t index, bool worldSpace, glm::vec3& out) const {
    const engine::Node* point = index < points.size() ? points[index].Get() : nullptr;
    if (point == nullptr) {
        return false;
    }
    out = worldSpace ? point->transform()->position() : point->transform()->localPosition();
    return true;
}

glm::vec3 Curve::GetPointPosition(int index, bool worldSpace) const {
    glm::vec3 position(0.0f);
    if (index < 0 || !ReadPoint(static_cast<std::size_t>(index), worldSpace, position)) {
        engine::Log::Error("Curve '" + node()->name() + "': control point " + std::to_string(index) +
                           " is missing or destroyed");
        return glm::vec3(0.0f);
    }
    return position;
}

glm::vec3 Curve::GetPosition(float pos, bool worldSpace) const {
    const float t = std::clamp(pos, 0.0f, 1.0f);
    const std::size_t n = points.size();
    // Three entries mean a single child, which has no segment to travel along.
    if (n <= 3) {
        return GetPointPosition(0, worldSpace);
    }
    const SegmentAt segment = LocateSegment(t, n);
    glm::vec3 p[4];
    for (std::size_t i = 0; i < 4; ++i) {
        if (!ReadPoint(segment.index + i, worldSpace, p[i])) {
            // Looks the missing entry up again through GetPointPosition, which logs its index and
            // returns zero.
            return GetPointPosition(static_cast<int>(segment.index + i), worldSpace);
        }
    }
    return CatmullRom(p[0], p[1], p[2], p[3], segment.fraction);
}

float Curve::GetLength(bool worldSpace) const {
    const std::size_t n = points.size();
    if (n < 3) {
        return 0.0f;
    }
    float length = 0.0f;
    glm::vec3 previous(0.0f);
    if (!ReadPoint(1, worldSpace, previous)) {
        return 0.0f;
    }
    // Starts after the first child and stops before the closing duplicate. Children at x = 0, 3
    // and 7 make n = 5, and entries 2 and 3 add 3 + 4 = 7.
    for (std::size_t i = 2; i + 1 < n; ++i) {
        glm::vec3 next(0.0f);
        if (!ReadPoint(i, worldSpace, next)) {
            return 0.0f;
        }
        length += engine::Distance(previous, next);
        previous = next;
    }
    return length;
}

glm::vec3 Curve::GetForwardNormal(float p, float sampleDist, bool worldSpace) const {
    const float length = GetLength(worldSpace);
    if (!(length > 0.0f)) {
        return glm::vec3(0.0f);
    }
    // Turns a distance into a parameter step: 0.5 units on a length of 10 gives 0.05. It is
    // approximate where the points are unevenly spaced, since the parameter is shared equally
    // among segments.
    const float d = sampleDist / length;
    const glm::vec3 c = GetPosition(p);
    const glm::vec3 ahead = engine::Normalize(GetPosition(p + d) - c);
    const glm::vec3 back = engine::Normalize(GetPosition(p - d) - c);
    // back points against the travel, so it is negated before taking the direction halfway between
    // the two.
    return engine::Normalize(engine::Slerp(ahead, -back, 0.5f));
}

// Adds no padding of its own: the path runs from the second point to the last but one, and the
// outer two only shape the ends. A caller that wants to reach them must double them.
glm::vec3 Curve::Interpolate(std::span<const glm::vec3> p, float pos) {
    const std::size_t n = p.size();
    if (n <= 3) {
        return glm::vec3(0.0f);
    }
    const SegmentAt segment = LocateSegment(std::clamp(pos, 0.0f, 1.0f), n);
    const std::size_t i = segment.index;
    return CatmullRom(p[i], p[i + 1], p[i + 2], p[i + 3], segment.fraction);
}

// The padded point list is derived state: it is rebuilt before the curve's first frame, so content
// saves only the children.
TV_REFLECT(Curve, "Curve", engine::Behaviour) {
    // Scripts see a curve only as a type to pass on, so its fields are for templates alone.
    using engine::FieldFlags;
    type.Field("refreshPoints", &Curve::refreshPoints, FieldFlags::ScriptHidden)
        .Field("points", &Curve::points, FieldFlags::Transient | FieldFlags::ScriptHidden)
        .Field("pointsLength", &Curve::pointsLength, FieldFlags::Transient | FieldFlags::ScriptHidden);
}
