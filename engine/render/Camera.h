#pragma once

#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Glm.h"
#include "engine/math/Ray.h"
#include "engine/math/Rect.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/WeakRef.h"

namespace engine {

class RenderTexture;

// What a camera clears its target to before it draws.
enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

// A view into the scene: the projection and the placement its node gives it, and the conversions
// between world, viewport (0..1 across the camera's rect, y up) and screen points (pixels of the
// target, origin bottom-left, y up). Camera space looks down -z (see engine/math/Matrix.h), so a
// point in front of the camera has a negative camera-space z; the z that these conversions report
// and take is the distance in front of the camera along its forward axis.
//
// The target is the screen unless targetTexture is set (held weakly: a render texture destroyed
// puts the camera back on the screen). Aspect follows the pixel rect until it is set, and
// the matrices follow the settings and the node until a custom one is set; ResetAspect and the
// Reset...Matrix calls go back to following.
class Camera final : public Behaviour {
    ENGINE_COMPONENT(Camera)
  public:
    Camera() = default;

    float fieldOfView() const { return fieldOfView_; }
    // Vertical, in degrees; clamped to 0.00001..179.
    void SetFieldOfView(float degrees);
    float nearClipPlane() const { return near_; }
    void SetNearClipPlane(float distance) { near_ = distance; }
    float farClipPlane() const { return far_; }
    void SetFarClipPlane(float distance) { far_ = distance; }
    bool orthographic() const { return orthographic_; }
    void SetOrthographic(bool value) { orthographic_ = value; }
    // Half the vertical size of the view, in world units.
    float orthographicSize() const { return orthographicSize_; }
    void SetOrthographicSize(float size) { orthographicSize_ = size; }
    // Draw order among cameras: lower depths draw first.
    float depth() const { return depth_; }
    void SetDepth(float depth) { depth_ = depth; }
    CameraClearFlags clearFlags() const { return clearFlags_; }
    void SetClearFlags(CameraClearFlags flags) { clearFlags_ = flags; }
    const Color& backgroundColor() const { return backgroundColor_; }
    void SetBackgroundColor(const Color& color) { backgroundColor_ = color; }
    // Layers drawn: bit n for layer n.
    int cullingMask() const { return cullingMask_; }
    void SetCullingMask(int mask) { cullingMask_ = mask; }

    // The part of the target drawn to, normalised (0,0 bottom-left .. 1,1 top-right).
    const Rect& rect() const { return rect_; }
    void SetRect(const Rect& rect) { rect_ = rect; }
    // The same in pixels of the target.
    Rect pixelRect() const;
    void SetPixelRect(const Rect& pixels);
    int pixelWidth() const;
    int pixelHeight() const;

    RenderTexture* targetTexture() const;
    void SetTargetTexture(RenderTexture* texture);

    // Draws the camera now, into its target, as the frame's render stage would (also when the
    // camera is disabled). Does nothing without a graphics device.
    void Render();

    // Width / height of the pixel rect unless set.
    float aspect() const;
    void SetAspect(float aspect);
    void ResetAspect() { aspectSet_ = false; }

    glm::mat4 projectionMatrix() const;
    void SetProjectionMatrix(const glm::mat4& matrix);
    void ResetProjectionMatrix() { projectionSet_ = false; }
    glm::mat4 worldToCameraMatrix() const;
    void SetWorldToCameraMatrix(const glm::mat4& matrix);
    void ResetWorldToCameraMatrix() { viewSet_ = false; }
    glm::mat4 cameraToWorldMatrix() const;

    // x, y in viewport units, z the distance in front of the camera.
    glm::vec3 WorldToViewportPoint(const glm::vec3& position) const;
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
    // x, y in pixels of the target, z the distance in front of the camera.
    glm::vec3 WorldToScreenPoint(const glm::vec3& position) const;
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    glm::vec3 ScreenToViewportPoint(const glm::vec3& screen) const;
    glm::vec3 ViewportToScreenPoint(const glm::vec3& viewport) const;
    // From the near plane through the point, away from the camera.
    Ray ViewportPointToRay(const glm::vec3& viewport) const;
    Ray ScreenPointToRay(const glm::vec3& screen) const;

    // The first enabled camera (in the order they were enabled) tagged "MainCamera", or null.
    static Camera* main();
    // Every enabled camera, by depth (ties in the order they were enabled).
    static std::vector<Camera*> allCameras();
    static int allCamerasCount();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    glm::vec2 targetSize() const;

    float fieldOfView_ = 60.0f;
    float near_ = 0.3f;
    float far_ = 1000.0f;
    bool orthographic_ = false;
    float orthographicSize_ = 5.0f;
    float depth_ = 0.0f;
    CameraClearFlags clearFlags_ = CameraClearFlags::Skybox;
    Color backgroundColor_{0.19215687f, 0.3019608f, 0.4745098f, 0.0f};
    int cullingMask_ = -1;
    Rect rect_{0.0f, 0.0f, 1.0f, 1.0f};
    WeakRef<RenderTexture> targetTexture_;
    float aspect_ = 1.0f;
    bool aspectSet_ = false;
    glm::mat4 projection_{1.0f};
    bool projectionSet_ = false;
    glm::mat4 view_{1.0f};
    bool viewSet_ = false;
};

}  // namespace engine
