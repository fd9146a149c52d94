/*
 * Clips a graphic to the masks on its node and its ancestors. UpdateGeometry rebuilds the mesh and
 * then calls RefreshClipping, which gets the combined rect from GetClipRect and hands it to the
 * CanvasRenderer.
 */
#include "engine/ui/MaskableGraphic.h"

#include "engine/reflect/Reflect.h"
#include "engine/scene/Node.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransformUtility.h"

#include <algorithm>

namespace engine {

void MaskableGraphic::SetMaskable(bool value) {
    if (maskable_ != value) {
        maskable_ = value;
        SetMaterialDirty();
    }
}

// Writes clip only when it returns true; otherwise the caller's rect is left as it was.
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
        // A RectMask2D clips the graphic on its own node too, while a Mask there is skipped
        // because that graphic is its shape.
        const bool masks = (rectMask && rectMask->isActiveAndEnabled()) ||
                           (mask && mask->isActiveAndEnabled() && n != node());
        if (!masks) {
            continue;
        }
        const Rect screen = RectTransformUtility::ScreenRect(dynamic_cast<const RectTransform*>(t), camera);
        // The first mask sets the clip and later ones narrow it: x 0..100 and x 60..200 leave
        // 60..100.
        clip = clipped ? Rect::Intersect(clip, screen) : screen;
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
        // Turned off explicitly, so that a rect set under an earlier mask doesn't stay in force.
        renderer->DisableRectClipping();
    }
}

void MaskableGraphic::UpdateGeometry() {
    Graphic::UpdateGeometry();
    RefreshClipping();
}

}  // namespace engine

TV_REFLECT(engine::MaskableGraphic, "MaskableGraphic", engine::Graphic) {
    type.Property("maskable", &MaskableGraphic::maskable, &MaskableGraphic::SetMaskable);
}
