#include "engine/ui/CanvasBatcher.h"

#include "engine/scene/Node.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Mask.h"
#include "engine/ui/MaskableGraphic.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Text.h"

namespace engine {

bool UiBatch::SameState(const UiBatch& o) const {
    return texture == o.texture && material == o.material && text == o.text && clip == o.clip &&
           (!clip || clipRect == o.clipRect) && stencil == o.stencil && stencilDepth == o.stencilDepth &&
           colorWrite == o.colorWrite;
}

void UiDrawList::Clear() {
    vertices.clear();
    indices.clear();
    batches.clear();
    usesStencil = false;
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
        if (!isStart) {
            if (Canvas* nested = node->GetComponent<Canvas>();
                nested && nested->isActiveAndEnabled() && nested->overrideSorting()) {
                return;  // draws on its own
            }
        }
        Graphic* graphic = node->GetComponent<Graphic>();
        if (graphic && !graphic->isActiveAndEnabled()) {
            graphic = nullptr;
        }
        const Mask* mask = node->GetComponent<Mask>();
        const bool masking = mask && mask->isActiveAndEnabled() && graphic;
        const RectMask2D* rectMask = node->GetComponent<RectMask2D>();
        const bool clipping = (rectMask && rectMask->isActiveAndEnabled()) || (masking && !stencilMasks_);

        const bool savedClip = clip_;
        const Rect savedRect = clipRect_;
        if (graphic) {
            if (masking && stencilMasks_) {
                ++depth_;
                Emit(*graphic, UiStencil::Push, mask->showMaskGraphic);
            } else if (!masking || mask->showMaskGraphic) {
                Emit(*graphic, depth_ > 0 ? UiStencil::Test : UiStencil::None, true);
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
        if (masking && stencilMasks_) {
            Emit(*graphic, UiStencil::Pop, false);
            --depth_;
        }
    }

  private:
    void Emit(const Graphic& graphic, UiStencil stencil, bool colorWrite) {
        const CanvasRenderer* renderer = graphic.canvasRenderer();
        if (!renderer || renderer->cull() || renderer->indices().empty()) {
            return;
        }
        if (stencil != UiStencil::Pop && stencil != UiStencil::Push &&
            renderer->GetAlpha() * CanvasGroup::InheritedAlpha(graphic.node()) <= 0.0f) {
            return;
        }
        const auto* maskable = dynamic_cast<const MaskableGraphic*>(&graphic);
        const bool masked = maskable && maskable->maskable();
        UiBatch batch;
        batch.texture = renderer->texture();
        batch.material = renderer->material();
        batch.text = dynamic_cast<const Text*>(&graphic) != nullptr;
        batch.clip = clip_ && masked;
        batch.clipRect = batch.clip ? clipRect_ : Rect();
        batch.stencil = stencil == UiStencil::Test && !masked ? UiStencil::None : stencil;
        batch.stencilDepth = batch.stencil == UiStencil::None ? 0 : depth_;
        batch.colorWrite = colorWrite;
        out_.usesStencil = out_.usesStencil || batch.stencil != UiStencil::None;

        const auto base = static_cast<std::uint32_t>(out_.vertices.size());
        graphic.AppendScreenMesh(out_.vertices, camera_);
        batch.firstIndex = static_cast<int>(out_.indices.size());
        for (int index : renderer->indices()) {
            out_.indices.push_back(base + static_cast<std::uint32_t>(index));
        }
        batch.indexCount = static_cast<int>(out_.indices.size()) - batch.firstIndex;
        batch.graphicCount = 1;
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
    int depth_ = 0;
};

}  // namespace

void CanvasBatcher::Build(const Canvas& canvas, const Component* camera, bool stencilMasks, UiDrawList& out) {
    out.Clear();
    if (!canvas.node() || !canvas.node()->activeInHierarchy()) {
        return;
    }
    Walker(camera, stencilMasks, out).Walk(canvas.transform(), true);
}

}  // namespace engine
