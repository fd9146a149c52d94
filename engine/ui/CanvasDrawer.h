#pragma once

#include "engine/ui/CanvasBatcher.h"

#include <vector>

namespace engine {

class Canvas;
struct CameraView;

// Draws canvases through the graphics device: the render stage calls it once per camera (the
// camera canvases of that camera, and world-space canvases on layers it sees) and once for the
// screen-space overlay (overlay canvases, and camera canvases without a camera), each set by
// sorting order, then in the order the canvases were enabled. A canvas's draw list (CanvasBatcher)
// goes out as one vertex upload and one draw call per batch: batches set the scissor for their
// clip rect and the stencil for masks (the stencil is cleared first when a list needs it), and draw
// with their material (or the built-in "UI/Default", "UI/Text" for labels), with the batch's
// texture as "_MainTex". Mask graphics write the stencil where their alpha is above zero.
// Screen-space canvases draw in pixels with an orthographic projection of the viewport; world-space
// canvases draw in world space with the camera's matrices, depth-tested against the scene.
class CanvasDrawer {
  public:
    // Hands the drawers to the render stage (done by the UI when it starts).
    static void Install();

    static void DrawCameraCanvases(const CameraView& view);
    static void DrawOverlayCanvases(const CameraView& view);
    // One canvas's list into the view (tests and tools).
    static void Submit(const UiDrawList& list, const CameraView& view);

    // The canvases a view draws, in draw order.
    static std::vector<Canvas*> CanvasesFor(const CameraView& view);
    // Batches drawn since the start of the frame's first canvas pass.
    static int drawCallsThisFrame();
};

}  // namespace engine
