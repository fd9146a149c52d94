/*
 * Queues layout work by root and runs it when the canvas update pass asks for it.
 * MarkLayoutForRebuild finds the root and registers a rebuilder with CanvasUpdateRegistry; the
 * pass then calls Rebuild, which runs the layout, and LayoutComplete, which frees the rebuilder.
 * ForceRebuildLayoutImmediate runs the same layout directly and leaves the queue as it is.
 */
#include "engine/ui/LayoutRebuilder.h"

#include "engine/scene/Node.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/CanvasUpdateRegistry.h"
#include "engine/ui/LayoutInterfaces.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace engine {
namespace {

// Rebuilders waiting in the layout queue; at most one per root. They stay owned here until their
// LayoutComplete, so the registry never holds a freed one.
std::vector<std::unique_ptr<LayoutRebuilder>>& Pending() {
    static std::vector<std::unique_ptr<LayoutRebuilder>> pending;
    return pending;
}

// Finds components by interface with a dynamic_cast, in component order. The pointers are borrowed
// from the node, so they must not outlive its components.
template <typename I>
std::vector<I*> ActiveOn(const Transform* transform) {
    std::vector<I*> out;
    for (const auto& component : transform->node()->components()) {
        if (auto* match = dynamic_cast<I*>(component.get()); match && component->isActiveAndEnabled()) {
            out.push_back(match);
        }
    }
    return out;
}

bool HasActiveLayoutGroup(const Transform* transform) {
    return transform && !ActiveOn<ILayoutGroup>(transform).empty();
}

// A child that is no RectTransform is left out, and the subtree below it too, since both
// traversals descend only through this list.
std::vector<RectTransform*> RectChildren(const Transform* transform) {
    std::vector<RectTransform*> out;
    for (int i = 0; i < transform->childCount(); ++i) {
        if (auto* rect = dynamic_cast<RectTransform*>(transform->GetChild(i))) {
            out.push_back(rect);
        }
    }
    return out;
}

template <typename F>
void PerformCalculation(RectTransform* rect, F action) {
    if (!rect || !rect->node()->activeInHierarchy()) {
        return;
    }
    const std::vector<ILayoutElement*> elements = ActiveOn<ILayoutElement>(rect);
    // A subtree below a node with nothing to say (no element, no group) cannot affect layout.
    if (elements.empty() && !HasActiveLayoutGroup(rect)) {
        return;
    }
    // Children go first so that an element on this node can read their fresh inputs.
    for (RectTransform* child : RectChildren(rect)) {
        PerformCalculation(child, action);
    }
    for (ILayoutElement* element : elements) {
        action(element);
    }
}

template <typename F>
void PerformControl(RectTransform* rect, F action) {
    if (!rect || !rect->node()->activeInHierarchy()) {
        return;
    }
    const std::vector<ILayoutController*> controllers = ActiveOn<ILayoutController>(rect);
    // A node without a controller ends the descent; a group further down is the root of its own
    // layout.
    if (controllers.empty()) {
        return;
    }
    // Self controllers settle this rect's size before the groups divide it among the children.
    for (ILayoutController* c : controllers) {
        if (dynamic_cast<ILayoutSelfController*>(c)) {
            action(c);
        }
    }
    for (ILayoutController* c : controllers) {
        if (!dynamic_cast<ILayoutSelfController*>(c)) {
            action(c);
        }
    }
    // Children come last, as their controllers work inside the rects just set here.
    for (RectTransform* child : RectChildren(rect)) {
        PerformControl(child, action);
    }
}

// Widths are set before vertical inputs are calculated, so a height that depends on width sees the
// new one.
void RunLayout(RectTransform* root) {
    PerformCalculation(root, [](ILayoutElement* e) { e->CalculateLayoutInputHorizontal(); });
    PerformControl(root, [](ILayoutController* c) { c->SetLayoutHorizontal(); });
    PerformCalculation(root, [](ILayoutElement* e) { e->CalculateLayoutInputVertical(); });
    PerformControl(root, [](ILayoutController* c) { c->SetLayoutVertical(); });
}

}  // namespace

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rect) {
    if (!rect || rect->IsDestroyed()) {
        return;
    }
    RectTransform* layoutRoot = rect;
    // The chain of active groups must be unbroken. With A over B over C and groups on A and B,
    // marking C gives root A; with B's group disabled, C itself is the root.
    while (auto* parent = dynamic_cast<RectTransform*>(layoutRoot->parent())) {
        if (!HasActiveLayoutGroup(parent)) {
            break;
        }
        layoutRoot = parent;
    }
    if (layoutRoot == rect && ActiveOn<ILayoutController>(rect).empty()) {
        return;
    }
    auto& pending = Pending();
    // Entries whose root was destroyed are dropped only once the registry no longer queues them,
    // because it holds plain pointers to them.
    std::erase_if(pending, [](const auto& r) {
        return !r->root_ && !CanvasUpdateRegistry::IsQueuedForLayout(r.get());
    });
    // Layout reads the state at the time it runs, so a rebuilder already waiting covers this
    // change as well.
    for (const auto& existing : pending) {
        if (existing->root() == layoutRoot) {
            return;
        }
    }
    std::unique_ptr<LayoutRebuilder> rebuilder(new LayoutRebuilder(layoutRoot));
    // If the registry refuses the rebuilder, the local unique_ptr frees it on return.
    if (CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(rebuilder.get())) {
        pending.push_back(std::move(rebuilder));
    }
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* layoutRoot) {
    if (layoutRoot && !layoutRoot->IsDestroyed()) {
        RunLayout(layoutRoot);
    }
}

void LayoutRebuilder::Rebuild(CanvasUpdate executing) {
    // The weak root is empty if the rect was destroyed while queued, and then there is nothing to
    // lay out.
    if (executing == CanvasUpdate::Layout && root_) {
        RunLayout(root_.Get());
    }
}

Transform* LayoutRebuilder::elementTransform() const {
    return root_.Get();
}

void LayoutRebuilder::LayoutComplete() {
    // Called by the registry's pass, which clears its queue right after: freeing now is safe
    // because the pass no longer reads this element.
    auto& pending = Pending();
    auto it = std::find_if(pending.begin(), pending.end(), [this](const auto& r) { return r.get() == this; });
    if (it != pending.end()) {
        // Ownership moves to a local first, so erase removes an emptied slot and not the object
        // whose method is running.
        std::unique_ptr<LayoutRebuilder> self = std::move(*it);
        pending.erase(it);
        // `self` dies at the end of this scope, after the last use of members.
    }
}

void LayoutRebuilder::ClearAll() {
    Pending().clear();
}

}  // namespace engine
