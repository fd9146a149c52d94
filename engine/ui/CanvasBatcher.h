#pragma once

#include "engine/math/Rect.h"
#include "engine/ui/VertexHelper.h"

#include <cstdint>
#include <vector>

namespace engine {

class Canvas;
class Component;
class Material;
class Object;

// How a batch uses the stencil buffer for Mask components. A mask at nesting depth d (1 for the
// outermost) draws its graphic with Push (where the stencil is d - 1, raise it to d), the graphics
// below it test Equal d, and after its subtree it draws its graphic again with Pop (lower d back).
enum class UiStencil : std::uint8_t { None, Test, Push, Pop };

// Consecutive graphics drawn with one draw call: same texture, material, clip rect and stencil use.
struct UiBatch {
    Object* texture = nullptr;     // null samples white
    Material* material = nullptr;  // null: the default UI material (text: the default text material)
    bool text = false;
    bool clip = false;  // scissor to clipRect (screen pixels, RectMask2D)
    Rect clipRect;
    UiStencil stencil = UiStencil::None;
    int stencilDepth = 0;    // the reference value the stencil is tested against
    bool colorWrite = true;  // false for a mask that hides its own graphic, and for every Pop
    int firstIndex = 0;
    int indexCount = 0;
    int graphicCount = 0;

    bool SameState(const UiBatch& other) const;
};

// One canvas's geometry for the frame: vertices in screen pixels (z 0), or in world space for a
// world-space canvas, indices (three per triangle) and the batches over them, in draw order.
struct UiDrawList {
    std::vector<UIVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<UiBatch> batches;
    bool usesStencil = false;
    bool worldSpace = false;

    void Clear();
};

// Builds the draw list of a sorting-root canvas (its graphics and those of nested canvases that do
// not sort on their own, in draw order) as seen through `camera` (null: overlay). A world-space
// canvas keeps its vertices in world space (drawn with the camera's matrices); clip rects are
// screen pixels either way. With stencil masks off (a target without a stencil buffer), a Mask
// clips to its rect like a RectMask2D.
// Graphics culled, without geometry or fully transparent (tint × group alpha 0) add nothing.
class CanvasBatcher {
  public:
    static void Build(const Canvas& canvas, const Component* camera, bool stencilMasks, UiDrawList& out);
};

}  // namespace engine
