/*
 * Flattens a canvas's tree into one vertex and index list, with batches that each cover a run of
 * indices. A walker goes down the nodes in draw order, carrying the clip rect, group alpha and
 * mask depth that apply at the current node, and undoes its changes on the way back up. Each
 * visible graphic is appended with that state and joins the previous batch if nothing in the
 * drawing state differs.
 */
#include "engine/ui/CanvasBatcher.h"

#include "engine/scene/Node.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UiNodeParts.h"

namespace engine {

// The clip rect counts only when clipping is on. Index ranges and graphic counts are left out,
// since they differ between batches that may still merge.
bool UiBatch::SameState(const UiBatch& o) const {
    return texture == o.texture && material == o.material && text == o.text && clip == o.clip &&
           (!clip || clipRect == o.clipRect) && stencil == o.stencil && stencilDepth == o.stencilDepth &&
           colorWrite == o.colorWrite;
}

// Clearing keeps the vectors' capacity, so a list reused for the next build need not grow again.
void UiDrawList::Clear() {
    vertices.clear();
    indices.clear();
    batches.clear();
    usesStencil = false;
    worldSpace = false;
}

namespace {

class Walker {
  public:
    Walker(const Component* camera, bool stencilMasks, UiDrawList& out)
        : camera_(camera), stencilMasks_(stencilMasks), out_(out) {}

    void Walk(Transform* t, bool isStart) {
        Node* node = t->node();
        if (!node->activeInHierarchy()) {
            return;
        }
        const UiNodeParts parts = UiNodeParts::Of(*node);
        if (!isStart && parts.canvas && parts.canvas->isActiveAndEnabled() &&
            parts.canvas->overrideSorting()) {
            return;  // draws on its own
        }
        Graphic* graphic = parts.graphic && parts.graphic->isActiveAndEnabled() ? parts.graphic : nullptr;
        const Mask* mask = parts.mask;
        const bool masking = mask && mask->isActiveAndEnabled() && graphic;
        // Without stencil masks, an active Mask with a graphic narrows the clip rect instead.
        const bool clipping =
            (parts.rectMask && parts.rectMask->isActiveAndEnabled()) || (masking && !stencilMasks_);

        // Saved so that siblings of this node do not inherit its clip or alpha.
        const bool savedClip = clip_;
        const Rect savedRect = clipRect_;
        const float savedAlpha = alpha_;
        if (const CanvasGroup* group = parts.group; group && group->isActiveAndEnabled()) {
            // Under a parent alpha of 0.5, a group of 0.8 gives 0.4, or 0.8 if it ignores its
            // parents.
            alpha_ = group->ignoreParentGroups ? group->alpha : alpha_ * group->alpha;
        }
        if (graphic) {
            if (masking && stencilMasks_) {
                // Raised before the push, so the outermost mask and the graphics below it use
                // depth 1.
                ++depth_;
                Emit(*graphic, parts.renderer, UiStencil::Push, mask->showMaskGraphic);
            } else if (!masking || mask->showMaskGraphic) {
                Emit(*graphic, parts.renderer, depth_ > 0 ? UiStencil::Test : UiStencil::None, true);
            }
        }
        if (clipping) {
            // A RectMask2D clips what is below it, not its own graphic.
            const Rect screen =
                RectTransformUtility::ScreenRect(dynamic_cast<const RectTransform*>(t), camera_);
            clipRect_ = clip_ ? Rect::Intersect(clipRect_, screen) : screen;
            clip_ = true;
        }
        for (int i = 0; i < t->childCount(); ++i) {
            Walk(t->GetChild(i), false);
        }
        clip_ = savedClip;
        clipRect_ = savedRect;
        alpha_ = savedAlpha;
        // The clip is restored first, so the pop covers the same pixels as the push, which was
        // drawn before this node's own clipping. The depth drops only afterwards, because the pop
        // needs the push's reference value.
        if (masking && stencilMasks_) {
            Emit(*graphic, parts.renderer, UiStencil::Pop, false);
            --depth_;
        }
    }

  private:
    void Emit(const Graphic& graphic, const CanvasRenderer* renderer, UiStencil stencil, bool colorWrite) {
        if (!renderer || renderer->cull() || renderer->indices().empty()) {
            return;
        }
        // Mask draws are exempt: a fully transparent mask still has to shape the stencil, and each
        // push needs its pop.
        if (stencil != UiStencil::Pop && stencil != UiStencil::Push &&
            renderer->GetAlpha() * alpha_ <= 0.0f) {
            return;
        }
        const bool masked = graphic.IsMaskable();
        UiBatch batch;
        batch.texture = renderer->texture();
        batch.material = renderer->material();
        batch.text = graphic.DrawsText();
        // A graphic that is not maskable escapes both the clip rect and the stencil test, but a
        // mask's push and pop stay as they are.
        batch.clip = clip_ && masked;
        batch.clipRect = batch.clip ? clipRect_ : Rect();
        batch.stencil = stencil == UiStencil::Test && !masked ? UiStencil::None : stencil;
        batch.stencilDepth = batch.stencil == UiStencil::None ? 0 : depth_;
        batch.colorWrite = colorWrite;
        out_.usesStencil = out_.usesStencil || batch.stencil != UiStencil::None;

        // The renderer's indices count from the graphic's own first vertex. With 8 vertices
        // already in the list, its index 2 becomes 10.
        const auto base = static_cast<std::uint32_t>(out_.vertices.size());
        if (out_.worldSpace) {
            graphic.AppendScreenMesh(out_.vertices, nullptr, alpha_);  // no camera: world space as is
        } else {
            graphic.AppendScreenMesh(out_.vertices, camera_, alpha_);
            for (std::size_t i = base; i < out_.vertices.size(); ++i) {
                out_.vertices[i].position.z = 0.0f;
            }
        }
        batch.firstIndex = static_cast<int>(out_.indices.size());
        for (int index : renderer->indices()) {
            out_.indices.push_back(base + static_cast<std::uint32_t>(index));
        }
        batch.indexCount = static_cast<int>(out_.indices.size()) - batch.firstIndex;
        batch.graphicCount = 1;
        // Only the last batch is considered, which keeps the draw order. Its indices end where the
        // new ones begin, so a longer count is enough: 6 indices from 0 and 6 from 6 become 12
        // from 0.
        if (!out_.batches.empty() && out_.batches.back().SameState(batch)) {
            out_.batches.back().indexCount += batch.indexCount;
            ++out_.batches.back().graphicCount;
        } else {
            out_.batches.push_back(batch);
        }
    }

    const Component* camera_;
    bool stencilMasks_;
    UiDrawList& out_;
    bool clip_ = false;
    Rect clipRect_;
    float alpha_ = 1.0f;  // canvas groups at and above the node
    int depth_ = 0;
};

}  // namespace

void CanvasBatcher::Build(const Canvas& canvas, const Component* camera, bool stencilMasks, UiDrawList& out) {
    out.Clear();
    if (!canvas.node() || !canvas.node()->activeInHierarchy()) {
        return;
    }
    // A world-space canvas without a camera takes the screen path, with its depth flattened to 0.
    out.worldSpace = canvas.renderMode() == RenderMode::WorldSpace && camera != nullptr;
    // Starting with true keeps a canvas that overrides sorting from being skipped at its own node.
    Walker(camera, stencilMasks, out).Walk(canvas.transform(), true);
}

}  // namespace engine
