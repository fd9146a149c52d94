/*
 * Derives a camera's viewport, matrices and point conversions from its settings and node on every
 * call, without caching the results. The target's size gives the pixel rect, the rect gives the
 * aspect, and the aspect shapes the projection; a custom aspect, projection or view replaces its
 * own step. Conversions meet in viewport space: the matrices link it to the world and the pixel
 * rect links it to the screen. A shared list, maintained by OnEnable and OnDisable, supplies the
 * main camera and the list of all cameras.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Matrix.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/RenderStage.h"
#include "engine/render/RenderTexture.h"
#include "engine/runtime/Screen.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"

namespace engine {
namespace {

// Enabled cameras in the order they were enabled. Disable (which destruction and Runtime::Reset
// run) takes a camera off, so the list never names a dead camera; the weak handles are a second
// line of defence for code that reads it from inside a destroy hook.
std::vector<WeakRef<Camera>>& EnabledCameras() {
    static std::vector<WeakRef<Camera>> cameras;
    return cameras;
}

}  // namespace

// An angle of 0 or 180 degrees has no usable perspective projection, so the limits stay just
// inside both.
void Camera::SetFieldOfView(float degrees) {
    fieldOfView_ = std::clamp(degrees, 0.00001f, 179.0f);
}

glm::vec2 Camera::targetSize() const {
    if (const RenderTexture* texture = targetTexture_.Get()) {
        return {static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    }
    return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

// On a 1920x1080 target, a rect at x 0.5 with width 1 spans 0.5..1.5, is clipped to 0.5..1 and
// gives x 960, width 960. A rect wholly outside the target collapses to zero size.
Rect Camera::pixelRect() const {
    const glm::vec2 size = targetSize();
    // The normalised rect is clipped to the target, as a viewport can never leave it.
    const float xMin = std::clamp(rect_.xMin(), 0.0f, 1.0f);
    const float yMin = std::clamp(rect_.yMin(), 0.0f, 1.0f);
    const float xMax = std::clamp(rect_.xMax(), 0.0f, 1.0f);
    const float yMax = std::clamp(rect_.yMax(), 0.0f, 1.0f);
    return Rect(xMin * size.x, yMin * size.y, std::max(0.0f, xMax - xMin) * size.x,
                std::max(0.0f, yMax - yMin) * size.y);
}

// Stored normalised, so the area scales if the target is resized later: x 480 on a 1920-wide
// target is kept as 0.25. Nothing is clipped here, since pixelRect clips on reading. A target
// without area would mean dividing by zero, so the old rect stays.
void Camera::SetPixelRect(const Rect& pixels) {
    const glm::vec2 size = targetSize();
    if (size.x <= 0.0f || size.y <= 0.0f) {
        return;
    }
    rect_ = Rect(pixels.x / size.x, pixels.y / size.y, pixels.width / size.x, pixels.height / size.y);
}

RenderTexture* Camera::targetTexture() const {
    return targetTexture_.Get();
}
void Camera::SetTargetTexture(RenderTexture* texture) {
    targetTexture_ = texture;
}

void Camera::Render() {
    RenderStage::RenderCamera(*this);
}

// Rounds to the nearest pixel: half of a 1365-pixel target is 682.5 and reports 683, where a plain
// cast would give 682.
int Camera::pixelWidth() const {
    return static_cast<int>(std::lround(pixelRect().width));
}
int Camera::pixelHeight() const {
    return static_cast<int>(std::lround(pixelRect().height));
}

float Camera::aspect() const {
    if (aspectSet_) {
        return aspect_;
    }
    const Rect pixels = pixelRect();
    // A rect without height falls back to a square aspect, which avoids a division by zero here.
    return pixels.height > 0.0f ? pixels.width / pixels.height : 1.0f;
}

void Camera::SetAspect(float aspect) {
    aspect_ = aspect;
    aspectSet_ = true;
}

glm::mat4 Camera::projectionMatrix() const {
    if (projectionSet_) {
        return projection_;
    }
    const float a = aspect();
    // The size is half the height, so size 5 with aspect 2 covers -10..10 across and -5..5 up.
    if (orthographic_) {
        return Ortho(-orthographicSize_ * a, orthographicSize_ * a, -orthographicSize_, orthographicSize_,
                     near_, far_);
    }
    return Perspective(fieldOfView_, a, near_, far_);
}

void Camera::SetProjectionMatrix(const glm::mat4& matrix) {
    projection_ = matrix;
    projectionSet_ = true;
}

glm::mat4 Camera::worldToCameraMatrix() const {
    if (viewSet_) {
        return view_;
    }
    const Transform* t = transform();
    // Only position and rotation go in, so the node's scale does not affect the view.
    return WorldToCameraMatrix(t->position(), t->rotation());
}

void Camera::SetWorldToCameraMatrix(const glm::mat4& matrix) {
    view_ = matrix;
    viewSet_ = true;
}

glm::mat4 Camera::cameraToWorldMatrix() const {
    // Inverts the view actually in use, so a custom world-to-camera matrix is respected here too.
    return Inverse(worldToCameraMatrix());
}

// Goes through camera space and clip space, then maps -1..1 to 0..1, so clip x 0 lands at 0.5. The
// depth comes from camera space, not from the projection: a point with eye z -5 reports 5.
glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& position) const {
    const glm::vec3 eye = MultiplyPoint3x4(worldToCameraMatrix(), position);
    const glm::vec4 clip = projectionMatrix() * glm::vec4(eye, 1.0f);
    // A point on the camera's own plane has no projection; report the centre rather than inf.
    const float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    return {(clip.x / w + 1.0f) * 0.5f, (clip.y / w + 1.0f) * 0.5f, -eye.z};
}

// Reverses WorldToViewportPoint, with viewport.z as the distance in front of the camera.
glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& viewport) const {
    // The viewport point is a line through camera space (from the near to the far plane for either
    // projection, and for a custom one); the answer is where that line reaches the asked depth.
    const glm::mat4 inverseProjection = Inverse(projectionMatrix());
    const float x = viewport.x * 2.0f - 1.0f;
    const float y = viewport.y * 2.0f - 1.0f;
    const glm::vec3 nearPoint = MultiplyPoint(inverseProjection, glm::vec3(x, y, -1.0f));
    const glm::vec3 farPoint = MultiplyPoint(inverseProjection, glm::vec3(x, y, 1.0f));
    const float span = farPoint.z - nearPoint.z;
    // Camera-space z is negative in front, hence the sign change. With planes at -0.3 and -1000
    // and a depth of 10, t is (-10 + 0.3) / -999.7, about 0.0097, which puts the point at z -10.
    // If the two ends share a z, the near point is used.
    const float t = std::abs(span) > 1e-12f ? (-viewport.z - nearPoint.z) / span : 0.0f;
    const glm::vec3 eye = nearPoint + (farPoint - nearPoint) * t;
    return MultiplyPoint3x4(cameraToWorldMatrix(), eye);
}

// With a rect at x 960 and width 960, screen x 1440 gives 0.5. A rect without width or height
// gives 0 on that axis instead of dividing by zero. The depth passes through unchanged.
glm::vec3 Camera::ScreenToViewportPoint(const glm::vec3& screen) const {
    const Rect pixels = pixelRect();
    return {pixels.width > 0.0f ? (screen.x - pixels.x) / pixels.width : 0.0f,
            pixels.height > 0.0f ? (screen.y - pixels.y) / pixels.height : 0.0f, screen.z};
}

glm::vec3 Camera::ViewportToScreenPoint(const glm::vec3& viewport) const {
    const Rect pixels = pixelRect();
    return {pixels.x + viewport.x * pixels.width, pixels.y + viewport.y * pixels.height, viewport.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& position) const {
    return ViewportToScreenPoint(WorldToViewportPoint(position));
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

// The incoming z is ignored. Taking both ends from the same viewport point suits either
// projection: perspective rays spread out and orthographic rays run parallel.
Ray Camera::ViewportPointToRay(const glm::vec3& viewport) const {
    const glm::vec3 origin = ViewportToWorldPoint(glm::vec3(viewport.x, viewport.y, near_));
    const glm::vec3 farPoint = ViewportToWorldPoint(glm::vec3(viewport.x, viewport.y, far_));
    return Ray(origin, farPoint - origin);
}

Ray Camera::ScreenPointToRay(const glm::vec3& screen) const {
    return ViewportPointToRay(ScreenToViewportPoint(screen));
}

void Camera::OnEnable() {
    auto& cameras = EnabledCameras();
    // Prevents a second entry for the same camera. New entries go to the end, so a camera that is
    // disabled and enabled again moves behind the others.
    if (std::find(cameras.begin(), cameras.end(), WeakRef<Camera>(this)) == cameras.end()) {
        cameras.emplace_back(this);
    }
}

void Camera::OnDisable() {
    auto& cameras = EnabledCameras();
    cameras.erase(std::remove(cameras.begin(), cameras.end(), WeakRef<Camera>(this)), cameras.end());
}

// The first match in enabling order wins, whatever its depth.
Camera* Camera::main() {
    for (const WeakRef<Camera>& ref : EnabledCameras()) {
        Camera* camera = ref.Get();
        if (camera != nullptr && camera->isActiveAndEnabled() && camera->CompareTag("MainCamera")) {
            return camera;
        }
    }
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (const WeakRef<Camera>& ref : EnabledCameras()) {
        if (Camera* camera = ref.Get(); camera != nullptr && camera->isActiveAndEnabled()) {
            out.push_back(camera);
        }
    }
    // A stable sort keeps enabling order among equal depths: A, B, C with depths 0, -1, 0 come out
    // as B, A, C.
    std::stable_sort(out.begin(), out.end(),
                     [](const Camera* a, const Camera* b) { return a->depth() < b->depth(); });
    return out;
}

// Counts the filtered list, so it agrees with allCameras, at the cost of building and sorting that
// list.
int Camera::allCamerasCount() {
    return static_cast<int>(allCameras().size());
}

}  // namespace engine

TV_REFLECT(engine::Camera, "Camera", engine::Behaviour) {
    using engine::Camera;
    using engine::CameraClearFlags;
    // Properties go through the accessors, so a field of view written by reflection is clamped
    // like any other. The target texture and the custom aspect and matrices are not listed here.
    type.Enum<CameraClearFlags>("CameraClearFlags", {{"Skybox", CameraClearFlags::Skybox},
                                                     {"SolidColor", CameraClearFlags::SolidColor},
                                                     {"Depth", CameraClearFlags::Depth},
                                                     {"Nothing", CameraClearFlags::Nothing}})
        .Property("clearFlags", &Camera::clearFlags, &Camera::SetClearFlags)
        .Property("backgroundColor", &Camera::backgroundColor, &Camera::SetBackgroundColor)
        .Property("cullingMask", &Camera::cullingMask, &Camera::SetCullingMask)
        .Property("orthographic", &Camera::orthographic, &Camera::SetOrthographic)
        .Property("orthographicSize", &Camera::orthographicSize, &Camera::SetOrthographicSize)
        .Property("fieldOfView", &Camera::fieldOfView, &Camera::SetFieldOfView)
        .Property("nearClipPlane", &Camera::nearClipPlane, &Camera::SetNearClipPlane)
        .Property("farClipPlane", &Camera::farClipPlane, &Camera::SetFarClipPlane)
        .Property("rect", &Camera::rect, &Camera::SetRect)
        .Property("depth", &Camera::depth, &Camera::SetDepth);
}
