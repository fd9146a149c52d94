/*
 * Collects UI elements that asked for a rebuild and runs them in one go, the layout queue first
 * and the graphics queue after it. An element sits in each queue at most once, and each queue
 * refuses new entries while its own pass runs. A graphic request made during layout is therefore
 * served in the same update, while a layout request made during graphics waits for the next. The
 * queues and the two running flags are static state without a lock, so calls must not overlap
 * between threads.
 */
#include "engine/ui/CanvasUpdateRegistry.h"

#include "engine/core/Log.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "engine/scene/WeakRef.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace engine {
namespace {

struct Queued {
    ICanvasElement* element = nullptr;  // null once unregistered during a pass
    WeakRef<Object> object;             // set when the element is an Object
    // Tells an emptied weak reference, whose object is gone, from one that was never set because
    // the element isn't an Object.
    bool isObject = false;
};

struct RegistryState {
    std::vector<Queued> layout;
    std::vector<Queued> graphics;
    bool rebuildingLayout = false;
    bool rebuildingGraphics = false;
};

RegistryState& State() {
    static RegistryState state;
    return state;
}

// True when the element may still be called.
bool Alive(const Queued& q) {
    if (!q.element) {
        return false;
    }
    // Must come before the call below, which would otherwise run on an object that no longer
    // exists.
    if (q.isObject && !q.object) {
        return false;
    }
    return !q.element->IsDestroyed();
}

// Compares addresses, so an entry nulled during a pass no longer counts as its element.
bool Contains(const std::vector<Queued>& queue, const ICanvasElement* element) {
    return std::any_of(queue.begin(), queue.end(),
                       [element](const Queued& q) { return q.element == element; });
}

// False means that nothing was added: the element was null or already queued.
bool Add(std::vector<Queued>& queue, ICanvasElement* element) {
    if (!element || Contains(queue, element)) {
        return false;
    }
    Queued q;
    q.element = element;
    if (auto* object = dynamic_cast<Object*>(element)) {
        q.object = object;
        q.isObject = true;
    }
    queue.push_back(q);
    UiSystem::EnsureInstalled();
    return true;
}

void Remove(std::vector<Queued>& queue, const ICanvasElement* element, bool running) {
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (it->element == element) {
            // Erasing would move the later entries down by one, and the walk would miss the next
            // element.
            if (running) {
                it->element = nullptr;  // the pass is walking the queue by index
            } else {
                queue.erase(it);
            }
            return;
        }
    }
}

// Logs what an element throws and carries on, so one failing element neither keeps the others from
// their rebuild nor leaves the running flag set.
template <typename F>
void Guarded(const char* what, F&& call) {
    try {
        call();
    } catch (const std::exception& error) {
        Log::Error(Concat("Exception in a UI ", what, ": ", error.what()));
    } catch (...) {
        Log::Error(Concat("Exception in a UI ", what, ": unknown exception"));
    }
}

// Depth below the root: 0 for a root, 2 for a button in a panel under it. Dead entries and
// elements without a transform count as 0.
int ParentCount(const Queued& q) {
    int count = 0;
    const Transform* t = Alive(q) ? q.element->elementTransform() : nullptr;
    while (t && t->parent()) {
        ++count;
        t = t->parent();
    }
    return count;
}

void RunLayout(RegistryState& state) {
    std::erase_if(state.layout, [](const Queued& q) { return !Alive(q); });
    std::vector<std::pair<int, Queued>> keyed;
    keyed.reserve(state.layout.size());
    for (const Queued& q : state.layout) {
        keyed.emplace_back(ParentCount(q), q);
    }
    // Parents come before their children, and elements of equal depth keep the order they
    // registered in. Depths are worked out once beforehand, not in each comparison.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        state.layout[i] = keyed[i].second;
    }
    state.rebuildingLayout = true;
    // Stages are the outer loop: the whole queue finishes one stage before any element starts the
    // next, so a stage can rely on the results of the one before.
    for (int stage = 0; stage <= static_cast<int>(CanvasUpdate::PostLayout); ++stage) {
        for (std::size_t i = 0; i < state.layout.size(); ++i) {
            // Checked again at each step, because an earlier Rebuild may have unregistered or
            // destroyed this element.
            if (Alive(state.layout[i])) {
                ICanvasElement* e = state.layout[i].element;
                Guarded("layout rebuild", [&] { e->Rebuild(static_cast<CanvasUpdate>(stage)); });
            }
        }
    }
    for (std::size_t i = 0; i < state.layout.size(); ++i) {
        if (Alive(state.layout[i])) {
            ICanvasElement* e = state.layout[i].element;
            Guarded("layout completion", [&] { e->LayoutComplete(); });
        }
    }
    // Nothing is lost here, since registering was refused for as long as the flag was set.
    state.layout.clear();
    state.rebuildingLayout = false;
}

// Works like the layout pass but without the depth sort: elements run in the order they
// registered, from the PreRender stage on.
void RunGraphics(RegistryState& state) {
    std::erase_if(state.graphics, [](const Queued& q) { return !Alive(q); });
    state.rebuildingGraphics = true;
    for (int stage = static_cast<int>(CanvasUpdate::PreRender); stage < kCanvasUpdateCount; ++stage) {
        for (std::size_t i = 0; i < state.graphics.size(); ++i) {
            if (Alive(state.graphics[i])) {
                ICanvasElement* e = state.graphics[i].element;
                Guarded("graphic rebuild", [&] { e->Rebuild(static_cast<CanvasUpdate>(stage)); });
            }
        }
    }
    for (std::size_t i = 0; i < state.graphics.size(); ++i) {
        if (Alive(state.graphics[i])) {
            ICanvasElement* e = state.graphics[i].element;
            Guarded("graphic completion", [&] { e->GraphicUpdateComplete(); });
        }
    }
    state.graphics.clear();
    state.rebuildingGraphics = false;
}

}  // namespace

// False covers a refusal during the pass, a null element and one already queued, so it doesn't
// always mean that no rebuild is coming.
bool CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(ICanvasElement* element) {
    RegistryState& state = State();
    if (state.rebuildingLayout) {
        Log::Error(
            "Trying to add a UI element for layout rebuild while a layout rebuild is running; ignored.");
        return false;
    }
    return Add(state.layout, element);
}

void CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(ICanvasElement* element) {
    TryRegisterCanvasElementForLayoutRebuild(element);
}

bool CanvasUpdateRegistry::TryRegisterCanvasElementForGraphicRebuild(ICanvasElement* element) {
    RegistryState& state = State();
    if (state.rebuildingGraphics) {
        Log::Error(
            "Trying to add a UI element for graphic rebuild while a graphic rebuild is running; ignored.");
        return false;
    }
    return Add(state.graphics, element);
}

void CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(ICanvasElement* element) {
    TryRegisterCanvasElementForGraphicRebuild(element);
}

void CanvasUpdateRegistry::UnRegisterCanvasElementForLayoutRebuild(ICanvasElement* element) {
    // The flag decides whether the entry is erased or just nulled for the walk in progress.
    Remove(State().layout, element, State().rebuildingLayout);
}

void CanvasUpdateRegistry::UnRegisterCanvasElementForGraphicRebuild(ICanvasElement* element) {
    Remove(State().graphics, element, State().rebuildingGraphics);
}

void CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(ICanvasElement* element) {
    UnRegisterCanvasElementForLayoutRebuild(element);
    UnRegisterCanvasElementForGraphicRebuild(element);
}

bool CanvasUpdateRegistry::IsRebuildingLayout() {
    return State().rebuildingLayout;
}
bool CanvasUpdateRegistry::IsRebuildingGraphics() {
    return State().rebuildingGraphics;
}

// Stays true while the layout pass runs, even after the element's own turn, because the queue is
// emptied at the end.
bool CanvasUpdateRegistry::IsQueuedForLayout(const ICanvasElement* element) {
    return Contains(State().layout, element);
}
bool CanvasUpdateRegistry::IsQueuedForGraphics(const ICanvasElement* element) {
    return Contains(State().graphics, element);
}

void CanvasUpdateRegistry::PerformUpdate() {
    RegistryState& state = State();
    // A nested run would clear the queue that the outer pass is still walking.
    if (state.rebuildingLayout || state.rebuildingGraphics) {
        Log::Error("CanvasUpdateRegistry::PerformUpdate called from inside a UI rebuild; ignored.");
        return;
    }
    // Layout goes first so that graphics are rebuilt with the sizes it has settled.
    RunLayout(state);
    RunGraphics(state);
}

// Drops waiting requests without calling their elements, and resets the flags so that registering
// works again.
void CanvasUpdateRegistry::Clear() {
    RegistryState& state = State();
    state.layout.clear();
    state.graphics.clear();
    state.rebuildingLayout = false;
    state.rebuildingGraphics = false;
}

}  // namespace engine
