#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Glm.h"
#include "engine/math/Rect.h"

namespace engine {

class Camera;
class RenderTexture;
namespace gl {
class Framebuffer;
}

// Where a camera (or the overlay pass) is drawing: the bound target, its size, the viewport in
// its pixels (origin bottom-left) and the camera's matrices. Handed to the canvas drawers.
struct CameraView {
    Camera* camera = nullptr;  // null in the overlay pass
    const gl::Framebuffer* framebuffer = nullptr;
    int targetWidth = 0;
    int targetHeight = 0;
    Rect viewport;
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    bool hasStencil = false;
};

// The frame's drawing, run at FramePoint::Render and FramePoint::Overlay once installed (the
// player installs it when it has a graphics device; without one nothing here runs):
//
//   for each enabled camera by depth (Camera::allCameras):
//     bind its target (targetTexture, or a temporary when it has post-process effects, else the
//     screen), viewport and scissor = pixelRect, clear by clearFlags,
//     draw the renderers on layers in its cullingMask that its frustum reaches: queues up to
//     2500 front to back, then the rest back to front, each by queue first,
//     the camera drawer (canvases rendered by this camera),
//     the post-process chain (IRenderImageEffect components of its node)
//   the overlay drawer (screen-space overlay canvases, by sorting order)
//   the immediate-mode Gui overlay
//
// "The screen" is a framebuffer of Screen::width x height that the window presents and that
// frames are read from, so headless and windowed draw the same picture.
class RenderStage {
  public:
    using Drawer = std::function<void(const CameraView&)>;

    // Registers the frame hooks (and again after every Runtime::Reset).
    static void Install();
    static void Uninstall();
    static bool installed();

    // Draws one camera now, as the stage would (Camera.Render()): also a disabled camera.
    static void RenderCamera(Camera& camera);
    // What the stage runs at FramePoint::Render and FramePoint::Overlay; tests call them directly.
    static void RenderCameras();
    static void RenderOverlay();

    // Canvases rendered by a camera, drawn after that camera's renderers. The UI installs it.
    static void SetCameraDrawer(Drawer drawer);
    // Screen-space overlay canvases, drawn after every camera.
    static void SetOverlayDrawer(Drawer drawer);

    // The screen's framebuffer at the current Screen size (made or resized on demand); null without
    // a device.
    static const gl::Framebuffer* screenFramebuffer();
    // The screen's pixels, bottom row first. False without a device.
    static bool ReadScreen(int& width, int& height, std::vector<Color32>& pixels);
    // Binds the target: a render texture, or the screen for null. Sets a full viewport and no
    // scissor. Returns the framebuffer (null when there is none).
    static const gl::Framebuffer* BindTarget(RenderTexture* target);

    // Draw calls of the last frame (cameras, canvases and overlay together).
    static int lastFrameDrawCalls();
};

}  // namespace engine
