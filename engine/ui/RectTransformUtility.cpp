/*
 * Converts between screen points and the planes of UI rects. Screen-to-rect calls build on each
 * other: a ray is made, met with the rect's plane, turned into local space and tested against the
 * rect, and a failure at any step ends the chain with false. Cameras are reached through one
 * shared bridge of callbacks; a null camera needs none.
 */
#include "engine/ui/RectTransformUtility.h"

#include "engine/core/Log.h"
#include "engine/scene/RectTransform.h"

#include <cmath>

namespace engine {
namespace {

// A function-local static is built on first use, so the bridge can be installed at any point, even
// during static initialisation.
UiCameraBridge& Bridge() {
    static UiCameraBridge bridge;
    return bridge;
}

// Returns false on each call so that RayFor can return it directly; just the warning is limited to
// once.
bool CameraUnavailable() {
    static bool reported = false;
    if (!reported) {
        reported = true;
        Log::Warning(
            "UI: a camera canvas needs the camera bridge; screen conversions for it fail until one is "
            "installed");
    }
    return false;
}

bool RayFor(const Component* camera, glm::vec2 screenPoint, Ray& ray) {
    if (!camera) {
        ray = Ray(glm::vec3(screenPoint, -100.0f), glm::vec3(0.0f, 0.0f, 1.0f));
        return true;
    }
    if (!Bridge().screenPointToRay) {
        return CameraUnavailable();
    }
    ray = Bridge().screenPointToRay(camera, screenPoint);
    return true;
}

}  // namespace

Ray RectTransformUtility::ScreenPointToRay(const Component* camera, glm::vec2 screenPoint) {
    Ray ray;
    RayFor(camera, screenPoint, ray);
    return ray;
}

glm::vec2 RectTransformUtility::WorldToScreenPoint(const Component* camera, glm::vec3 worldPoint) {
    if (!camera) {
        return glm::vec2(worldPoint);
    }
    if (!Bridge().worldToScreenPoint) {
        CameraUnavailable();
        return glm::vec2(worldPoint);
    }
    return Bridge().worldToScreenPoint(camera, worldPoint);
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform* rect,
                                                              glm::vec2 screenPoint, const Component* camera,
                                                              glm::vec3& worldPoint) {
    worldPoint = glm::vec3(0.0f);
    if (!rect) {
        return false;
    }
    Ray ray;
    if (!RayFor(camera, screenPoint, ray)) {
        return false;
    }
    // The sign of the normal does not matter: flipping it flips both dot products below and leaves
    // the distance unchanged, so a rect is hit from either side.
    const glm::vec3 normal = rect->rotation() * glm::vec3(0.0f, 0.0f, -1.0f);
    const float denominator = glm::dot(ray.direction(), normal);
    // The ray runs almost parallel to the plane, and dividing would give a huge or infinite
    // distance.
    if (std::fabs(denominator) < 1e-6f) {
        return false;
    }
    // For an overlay rect at z = 0 the ray starts at z = -100, so this is -100 / -1 = 100 and the
    // hit lands on z = 0.
    const float distance = glm::dot(rect->position() - ray.origin(), normal) / denominator;
    if (distance < 0.0f) {
        return false;
    }
    worldPoint = ray.GetPoint(distance);
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect,
                                                              glm::vec2 screenPoint, const Component* camera,
                                                              glm::vec2& localPoint) {
    localPoint = glm::vec2(0.0f);
    glm::vec3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world)) {
        return false;
    }
    localPoint = glm::vec2(rect->InverseTransformPoint(world));
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform* rect, glm::vec2 screenPoint,
                                                        const Component* camera) {
    glm::vec2 local;
    // The conversion fails for a null rect, so the short circuit also guards the dereference on
    // the next line.
    return ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local) &&
           rect->rect().Contains(local);
}

Rect RectTransformUtility::ScreenRect(const RectTransform* rect, const Component* camera) {
    if (!rect) {
        return Rect();
    }
    glm::vec3 world[4];
    rect->GetWorldCorners(world);
    glm::vec2 lo(0.0f), hi(0.0f);
    for (int i = 0; i < 4; ++i) {
        const glm::vec2 p = WorldToScreenPoint(camera, world[i]);
        // The first corner seeds both bounds; starting from zero would stretch the result to the
        // screen origin.
        lo = i == 0 ? p : glm::min(lo, p);
        hi = i == 0 ? p : glm::max(hi, p);
    }
    return Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y);
}

void RectTransformUtility::SetCameraBridge(UiCameraBridge bridge) {
    Bridge() = std::move(bridge);
}

const UiCameraBridge& RectTransformUtility::cameraBridge() {
    return Bridge();
}

}  // namespace engine
