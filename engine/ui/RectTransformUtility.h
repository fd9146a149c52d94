#pragma once

#include "engine/math/Glm.h"
#include "engine/math/Ray.h"
#include "engine/math/Rect.h"

#include <functional>

namespace engine {

class Canvas;
class Component;
class RectTransform;

// How the UI reaches cameras without depending on the rendering layer: the rendering layer installs
// these once (they survive Runtime::Reset). A camera is passed as the component it is.
struct UiCameraBridge {
    // A ray from the camera through a screen point (pixels, origin bottom-left).
    std::function<Ray(const Component* camera, glm::vec2 screenPoint)> screenPointToRay;
    // The screen point (pixels) a world point projects to.
    std::function<glm::vec2(const Component* camera, glm::vec3 worldPoint)> worldToScreenPoint;
    // The camera's viewing direction in world space.
    std::function<glm::vec3(const Component* camera)> forward;
    // Places a screen-space camera canvas in front of its camera (size and scale are already set).
    std::function<void(Canvas& canvas, Component* camera)> placeCanvas;
};

// Conversions between screen points and UI rects. A null camera means a screen-space overlay
// canvas, whose world space is screen pixels: screen point (x, y) looks along +z from (x, y, -100).
// With a camera the bridge answers; without an installed bridge camera conversions fail (false, a
// warning in the log once).
class RectTransformUtility {
  public:
    static Ray ScreenPointToRay(const Component* camera, glm::vec2 screenPoint);
    static glm::vec2 WorldToScreenPoint(const Component* camera, glm::vec3 worldPoint);

    // Where the ray through the screen point meets the plane of rect; false when it misses (the
    // plane is edge-on, or behind the ray).
    static bool ScreenPointToWorldPointInRectangle(const RectTransform* rect, glm::vec2 screenPoint,
                                                   const Component* camera, glm::vec3& worldPoint);
    // The same point in rect's local space (relative to its pivot).
    static bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, glm::vec2 screenPoint,
                                                   const Component* camera, glm::vec2& localPoint);
    // Whether the screen point falls inside rect (min edges inclusive, max edges exclusive).
    static bool RectangleContainsScreenPoint(const RectTransform* rect, glm::vec2 screenPoint,
                                             const Component* camera = nullptr);

    // The screen-aligned bounds (pixels) of rect's corners as seen through the camera.
    static Rect ScreenRect(const RectTransform* rect, const Component* camera);

    static void SetCameraBridge(UiCameraBridge bridge);
    // Installs the bridge for the engine's Camera components (done when the UI starts, unless a
    // bridge is already set); a component that is no Camera converts like an overlay canvas.
    static void InstallCameraBridge();
    static const UiCameraBridge& cameraBridge();
};

}  // namespace engine
