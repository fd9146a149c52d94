#pragma once

#include "engine/render/RenderStage.h"

namespace engine {

class Bounds;
class Renderer;

// The renderer part of a camera's drawing: gathers the enabled renderers on the camera's layers
// that its frustum reaches, sorts them (by queue; opaque queues front to back, the rest back to
// front) and draws each sub-mesh with its material's passes.
class SceneDraw {
  public:
    static void DrawRenderers(const CameraView& view, int cullingMask);
    // Whether a world-space box touches the frustum of viewProjection (clip z in -1..1).
    static bool InFrustum(const glm::mat4& viewProjection, const Bounds& worldBounds);
    // The world-space box a renderer covers; false when it has nothing to draw.
    static bool WorldBounds(const Renderer& renderer, Bounds& out);
    // Renderers drawn by the last DrawRenderers call.
    static int lastDrawnCount();
};

}  // namespace engine
