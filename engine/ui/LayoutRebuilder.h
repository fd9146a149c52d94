#pragma once

#include "engine/scene/RectTransform.h"
#include "engine/scene/WeakRef.h"
#include "engine/ui/ICanvasElement.h"

namespace engine {

// Runs the layout of one layout root: the topmost rect reached from a changed rect by walking up
// through parents that hold an active layout group.
//
// Rebuild(Layout): horizontal inputs (ILayoutElement, children before parents), horizontal layout
// (ILayoutController, parents before children, self controllers before groups on one node), then
// the same for vertical. Only enabled components on active nodes take part.
class LayoutRebuilder final : public ICanvasElement {
  public:
    // Queues the layout root above rect for the next layout stage. Nothing when rect has no layout
    // controller and no parent layout group (nothing would change).
    static void MarkLayoutForRebuild(RectTransform* rect);
    // Runs the layout of the subtree under layoutRoot at once.
    static void ForceRebuildLayoutImmediate(RectTransform* layoutRoot);

    void Rebuild(CanvasUpdate executing) override;
    Transform* elementTransform() const override;
    void LayoutComplete() override;
    void GraphicUpdateComplete() override {}
    bool IsDestroyed() const override { return !root_; }

    RectTransform* root() const { return root_.Get(); }

    // Drops every pending rebuilder (reset).
    static void ClearAll();

  private:
    explicit LayoutRebuilder(RectTransform* root) : root_(root) {}

    WeakRef<RectTransform> root_;
};

}  // namespace engine
