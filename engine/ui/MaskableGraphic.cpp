#include "engine/ui/MaskableGraphic.h"

#include "engine/scene/Node.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransformUtility.h"

#include <algorithm>

namespace engine {
namespace {

Rect ScreenRectOf(const RectTransform* rect, const Component* camera);

Rect Intersect(const Rect& a, const Rect& b) {
    const float xMin = std::max(a.xMin(), b.xMin());
    const float yMin = std::max(a.yMin(), b.yMin());
    const float xMax = std::min(a.xMax(), b.xMax());
    const float yMax = std::min(a.yMax(), b.yMax());
    return Rect::MinMaxRect(xMin, yMin, std::max(xMin, xMax), std::max(yMin, yMax));
}

}  // namespace

void MaskableGraphic::SetMaskable(bool value) {
    if (maskable_ != value) {
        maskable_ = value;
        SetMaterialDirty();
    }
}

bool MaskableGraphic::GetClipRect(Rect& clip) const {
    if (!maskable_ || !node()) {
        return false;
    }
    bool clipped = false;
    const Component* camera = eventCamera();
    for (Transform* t = transform(); t; t = t->parent()) {
        const Node* n = t->node();
        const RectMask2D* rectMask = n->GetComponent<RectMask2D>();
        const Mask* mask = n->GetComponent<Mask>();
        const bool masks = (rectMask && rectMask->isActiveAndEnabled()) ||
                           (mask && mask->isActiveAndEnabled() && n != node());
        if (!masks) {
            continue;
        }
        const Rect screen = ScreenRectOf(dynamic_cast<const RectTransform*>(t), camera);
        clip = clipped ? Intersect(clip, screen) : screen;
        clipped = true;
    }
    return clipped;
}

void MaskableGraphic::RefreshClipping() {
    CanvasRenderer* renderer = canvasRenderer();
    if (!renderer) {
        return;
    }
    Rect clip;
    if (GetClipRect(clip)) {
        renderer->EnableRectClipping(clip);
    } else {
        renderer->DisableRectClipping();
    }
}

void MaskableGraphic::UpdateGeometry() {
    Graphic::UpdateGeometry();
    RefreshClipping();
}

namespace {

Rect ScreenRectOf(const RectTransform* rect, const Component* camera) {
    if (!rect) {
        return Rect();
    }
    glm::vec3 world[4];
    rect->GetWorldCorners(world);
    glm::vec2 lo(0.0f), hi(0.0f);
    for (int i = 0; i < 4; ++i) {
        const glm::vec2 p = RectTransformUtility::WorldToScreenPoint(camera, world[i]);
        lo = i == 0 ? p : glm::min(lo, p);
        hi = i == 0 ? p : glm::max(hi, p);
    }
    return Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y);
}

}  // namespace

}  // namespace engine
