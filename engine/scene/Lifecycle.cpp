/*
 * Keeps component hooks in step with node state: Sync compares the state a component should have
 * with its recorded flags and runs Awake, OnEnable or OnDisable to close the gap. A newly enabled
 * component waits in the start queue until RunStart calls Start, and AddToPhases then puts it into
 * the lists that RunPhase walks. Destruction, immediate or taken from the destroy queue, runs the
 * last hooks before memory is released. Hooks can re-enter these functions, so flags are set
 * before a hook runs and objects are held through WeakRef across it.
 */
#include "engine/scene/Lifecycle.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneRegistry.h"
#include "engine/scene/Transform.h"
#include "engine/task/TaskScheduler.h"

#include <algorithm>
#include <exception>

namespace engine::detail {

namespace {

struct PhaseEntry {
    Component* component;
    HookCall call;
};

struct UpdateList {
    std::vector<PhaseEntry> items;
    // Must equal the number of null entries in items: PhaseListSize subtracts it and Walk uses it
    // to decide when to compact.
    std::size_t holes = 0;
};

struct DestroyRequest {
    WeakRef<Object> object;
    double dueTime;
};

struct LifecycleState {
    UpdateList phases[kUpdatePhaseCount];
    std::vector<WeakRef<Component>> startQueue;
    std::vector<DestroyRequest> destroyQueue;
};

LifecycleState& State() {
    static LifecycleState state;
    return state;
}

constexpr std::uint8_t Bit(UpdatePhase phase) {
    return static_cast<std::uint8_t>(1u << static_cast<int>(phase));
}

constexpr std::string_view PhaseName(UpdatePhase phase) {
    switch (phase) {
        case UpdatePhase::FixedUpdate:
            return "FixedUpdate";
        case UpdatePhase::Update:
            return "Update";
        case UpdatePhase::LateUpdate:
            return "LateUpdate";
    }
    return "?";
}

// Order must follow the phase numbers, because CallFor indexes this table with them.
constexpr HookCall kVirtualCalls[kUpdatePhaseCount] = {
    [](Component* component) { component->FixedUpdate(); },
    [](Component* component) { component->Update(); },
    [](Component* component) { component->LateUpdate(); },
};

// Falls back to virtual dispatch when the component supplies no direct table. AddToPhases stores
// the result in the entry, so a walk doesn't choose again.
HookCall CallFor(const Component* component, int phase) {
    const HookCalls* direct = component->DirectHookCalls();
    if (direct == nullptr) {
        return kVirtualCalls[phase];
    }
    const HookCall calls[kUpdatePhaseCount] = {direct->fixedUpdate, direct->update, direct->lateUpdate};
    return calls[phase];
}

// Slides live entries down in place, keeping their order, and rewrites their slots so Unregister
// still finds them. For [A, null, C], C goes from index 2 to 1, its slot becomes 1 and the size
// drops to 2. Must not run in the middle of a walk, since indices shift.
void Compact(UpdateList& list, int phase) {
    std::size_t write = 0;
    for (const PhaseEntry& entry : list.items) {
        if (entry.component != nullptr) {
            list.items[write] = entry;
            Lifecycle::PhaseSlot(entry.component, phase) = static_cast<std::int32_t>(write);
            ++write;
        }
    }
    list.items.resize(write);
    list.holes = 0;
}

template <UpdatePhase Phase>
void Walk(UpdateList& list) {
    // Strictly more than a quarter: with 100 entries, 25 holes give 100 > 100 and stay, while 26
    // trigger compaction.
    if (list.holes * 4 > list.items.size()) {
        Compact(list, static_cast<int>(Phase));
    }
    // Components enabled during the walk are appended and wait for the next frame; removed ones
    // leave a null behind, so indices stay valid whatever the hooks do.
    const std::size_t count = list.items.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Copied, because a hook that enables a component can grow the vector and invalidate
        // references into it. A started component switched off and on again before its turn is
        // appended past count, so it skips this walk.
        const PhaseEntry entry = list.items[i];
        if (entry.component == nullptr) {
            continue;
        }
        try {
            entry.call(entry.component);
        } catch (...) {
            // Still listed means still alive; otherwise the hook destroyed its own component.
            Lifecycle::LogHookException(
                list.items[i].component == entry.component ? entry.component : nullptr, PhaseName(Phase));
        }
    }
}

// Recomputes the flag top-down and appends a changed node before its children. The node's own
// switch, its parent and its scene must all allow activity, so a switched-on child of a parent
// that just went inactive gets true && false and is recorded too.
void CollectChanged(Node* node, bool parentActive, std::vector<WeakRef<Node>>& changed) {
    const bool active = node->activeSelf() && parentActive && node->scene()->isLoaded();
    if (active == node->activeInHierarchy()) {
        return;  // nothing below can change either
    }
    Lifecycle::SetActiveInHierarchy(node, active);
    changed.emplace_back(node);
    Lifecycle::Children(node->transform()).ForEach([&](Transform* child) {
        CollectChanged(child->node(), active, changed);
    });
}

std::vector<WeakRef<Component>> SnapshotComponents(const Node* node) {
    std::vector<WeakRef<Component>> out;
    out.reserve(node->components().size());
    for (const auto& component : node->components()) {
        out.emplace_back(component.get());
    }
    return out;
}

void CollectLive(Node* node, std::vector<WeakRef<Component>>& out) {
    if (!node->activeInHierarchy()) {
        return;
    }
    for (const auto& component : node->components()) {
        if (component->isActiveAndEnabled()) {
            out.emplace_back(component.get());
        }
    }
    Lifecycle::Children(node->transform()).ForEach([&out](Transform* child) {
        CollectLive(child->node(), out);
    });
}

// Gathers the targets before the first call, so a hook that changes the tree doesn't disturb the
// traversal. Each one is checked again just before its call, as an earlier hook may have destroyed
// or disabled it.
template <typename Call>
void Broadcast(std::string_view hook, Call call) {
    std::vector<WeakRef<Component>> targets;
    for (Scene* scene : SceneRegistry::Get().LiveScenesInSearchOrder()) {
        for (Node* root : scene->roots()) {
            CollectLive(root, targets);
        }
    }
    for (const auto& ref : targets) {
        Component* component = ref.Get();
        if (component == nullptr || component->IsDestroyed() || !component->isActiveAndEnabled()) {
            continue;
        }
        try {
            call(component);
        } catch (...) {
            Lifecycle::LogHookException(ref.Get(), hook);
        }
    }
}

}  // namespace

// Logs whatever the hook throws and reports whether the component still exists. On false the
// caller must not touch the pointer again. The weak reference is taken first because the pointer
// may dangle after the hook.
template <typename Hook>
bool Lifecycle::CallHook(Component* component, std::string_view name, Hook&& hook) {
    WeakRef<Component> ref(component);
    try {
        hook();
    } catch (...) {
        LogHookException(ref.Get(), name);
    }
    return static_cast<bool>(ref);
}

void Lifecycle::LogHookException(const Component* component, std::string_view hook) {
    std::string what = "unknown exception";
    try {
        throw;
    } catch (const std::exception& error) {
        what = error.what();
    } catch (...) {
    }
    if (component != nullptr) {
        Log::Error(Concat("Exception in ", hook, " of ", component->TypeName(), " on '", component->name(),
                          "': ", what));
    } else {
        Log::Error(Concat("Exception in ", hook, " of a component destroyed meanwhile: ", what));
    }
}

void Lifecycle::Sync(Component* component) {
    if (component->isTransform_ || component->IsDestroyed()) {
        return;
    }
    Node* node = component->node_;
    if (node->activeInHierarchy() && !component->awake_) {
        // Set before the hook, so a nested Sync from inside Awake doesn't call Awake again. The
        // same holds for enabledState_ below.
        component->awake_ = true;
        if (!CallHook(component, "Awake", [component] { component->Awake(); })) {
            return;
        }
    }
    // Evaluated after Awake, which may have disabled the component, deactivated the node or begun
    // destruction.
    const bool wanted =
        node->activeInHierarchy() && component->enabled_ && component->awake_ && !component->IsDestroyed();
    if (wanted && !component->enabledState_) {
        component->enabledState_ = true;
        if (!CallHook(component, "OnEnable", [component] { component->OnEnable(); })) {
            return;
        }
        // OnEnable may have switched it off again (a nested Sync then ran OnDisable).
        if (component->enabledState_) {
            Register(component);
        }
    } else if (!wanted && component->enabledState_) {
        component->enabledState_ = false;
        // Leaves the lists before OnDisable runs, so an OnDisable that enables the component again
        // gets a fresh registration that isn't removed afterwards.
        Unregister(component);
        CallHook(component, "OnDisable", [component] { component->OnDisable(); });
    }
}

// A component that hasn't started reaches the phase lists only through RunStart; one that has is
// listed directly. startQueued_ prevents a second queue entry when the component is toggled off
// and on before Start.
void Lifecycle::Register(Component* component) {
    if (!component->started_) {
        if (!component->startQueued_) {
            component->startQueued_ = true;
            State().startQueue.emplace_back(component);
        }
        return;
    }
    AddToPhases(component);
}

void Lifecycle::AddToPhases(Component* component) {
    for (int phase = 0; phase < kUpdatePhaseCount; ++phase) {
        // A non-negative index means already listed. This matters when OnEnable toggles a started
        // component: the nested Sync registers it, and the outer Sync then registers it again.
        if ((component->unusedHooks_ & Bit(static_cast<UpdatePhase>(phase))) != 0 ||
            component->phaseIndex_[phase] >= 0) {
            continue;
        }
        UpdateList& list = State().phases[phase];
        component->phaseIndex_[phase] = static_cast<std::int32_t>(list.items.size());
        list.items.push_back({component, CallFor(component, phase)});
    }
}

// Nulls the entry instead of erasing it, because a walk may be in progress and erasing would shift
// later indices. A start queue entry stays; RunStart drops it by checking enabledState_.
void Lifecycle::Unregister(Component* component) {
    for (int phase = 0; phase < kUpdatePhaseCount; ++phase) {
        std::int32_t& index = component->phaseIndex_[phase];
        if (index >= 0) {
            UpdateList& list = State().phases[phase];
            list.items[static_cast<std::size_t>(index)].component = nullptr;
            ++list.holes;
            index = -1;
        }
    }
}

void Lifecycle::MarkHookUnused(Component* component, UpdatePhase phase) {
    component->unusedHooks_ |= Bit(phase);
    std::int32_t& index = component->phaseIndex_[static_cast<int>(phase)];
    if (index >= 0) {
        UpdateList& list = State().phases[static_cast<int>(phase)];
        list.items[static_cast<std::size_t>(index)].component = nullptr;
        ++list.holes;
        index = -1;
    }
}

void Lifecycle::RefreshActivation(Node* node) {
    const Transform* parent = node->transform()->parent();
    const bool parentActive = parent == nullptr || parent->node()->activeInHierarchy();
    std::vector<WeakRef<Node>> changed;
    CollectChanged(node, parentActive, changed);
    // All flags are settled before any hook runs, so every hook sees the final state.
    for (const auto& ref : changed) {
        Node* current = ref.Get();
        if (current == nullptr || current->IsDestroyed()) {
            continue;
        }
        const auto components = SnapshotComponents(current);
        for (const auto& componentRef : components) {
            if (Component* component = componentRef.Get()) {
                Sync(component);
            }
        }
        // Comes after the Sync loop, so tasks started in OnDisable are stopped too. The flag is
        // read again because a hook may have reactivated the node.
        if (!current->activeInHierarchy()) {
            for (const auto& componentRef : components) {
                if (Component* component = componentRef.Get()) {
                    TaskScheduler::Instance().StopAll(component);
                }
            }
        }
    }
}

// Marks the component first, which makes Sync and DestroyComponent return early if a hook calls
// them. OnDestroy is reserved for components whose Awake was called.
void Lifecycle::RunDestroyHooks(Component* component) {
    component->MarkDestroying();
    if (component->enabledState_) {
        component->enabledState_ = false;
        Unregister(component);
        CallHook(component, "OnDisable", [component] { component->OnDisable(); });
    }
    TaskScheduler::Instance().StopAll(component);
    if (component->awake_) {
        CallHook(component, "OnDestroy", [component] { component->OnDestroy(); });
    }
    // Repeated because OnDestroy may have started new tasks.
    TaskScheduler::Instance().StopAll(component);
}

void Lifecycle::DestroyComponent(Component* component) {
    if (component->IsDestroyed()) {
        return;
    }
    if (component->isTransform_) {
        Log::Error(
            Concat("Can't destroy the Transform of '", component->name(), "'; destroy the node instead."));
        return;
    }
    RunDestroyHooks(component);
    RemoveComponent(component->node_, component);
}

// Works depth-first: children, then components, then the node itself. Components are only marked
// and given their hooks here; the node's destructor frees them. The node pointer is invalid on
// return.
void Lifecycle::DestroyNode(Node* node) {
    node->MarkDestroying();
    Transform* transform = node->transform();
    // Hooks may add children or components while this runs; keep going until nothing is left.
    for (bool work = true; work;) {
        work = false;
        for (;;) {
            // Children leave from the front, so the first live one is found without a scan.
            Transform* next = Lifecycle::Children(transform).FindFirst(
                [](const Transform* child) { return !child->node()->IsDestroyed(); });
            if (next == nullptr) {
                break;
            }
            DestroyNode(next->node());
            work = true;
        }
        for (;;) {
            Component* next = nullptr;
            const auto& components = node->components();
            // Starts at 1 because slot 0 holds the transform, which gets no hooks. The scan
            // restarts after each component, since hooks may change the vector.
            for (std::size_t i = 1; i < components.size(); ++i) {
                if (!components[i]->IsDestroyed()) {
                    next = components[i].get();
                    break;
                }
            }
            if (next == nullptr) {
                break;
            }
            RunDestroyHooks(next);
            work = true;
        }
    }
    // A child still present is mid-destruction further up the stack (its hook destroyed this
    // parent): hand it to the scene's roots so it never points at freed memory.
    while (!Lifecycle::Children(transform).empty()) {
        Transform* orphan = Lifecycle::Children(transform).back();
        DetachToRoot(orphan);
    }
    UnlinkNode(node);
    FreeNode(node);
}

void Lifecycle::QueueDestroy(Object* object, double delaySeconds) {
    // A negative delay counts as zero: at frame time 10, -2 gives a due time of 10 and 0.5 gives
    // 10.5.
    State().destroyQueue.push_back({WeakRef<Object>(object), FrameTime() + std::max(0.0, delaySeconds)});
}

void Lifecycle::ProcessDestroyQueue() {
    auto& queue = State().destroyQueue;
    // The small margin lets a request through when rounding leaves its due time a hair above the
    // frame time.
    const double now = FrameTime() + 1e-9;
    std::vector<WeakRef<Object>> due;
    // Destroy hooks may ask for more destruction; those requests are honoured in this same pass, up
    // to a bound that stops a hook which keeps asking from hanging the frame.
    for (int pass = 0; pass < 16; ++pass) {
        due.clear();
        std::size_t write = 0;
        for (std::size_t i = 0; i < queue.size(); ++i) {
            if (queue[i].dueTime <= now) {
                due.push_back(queue[i].object);
            } else {
                queue[write++] = queue[i];
            }
        }
        queue.resize(write);
        if (due.empty()) {
            return;
        }
        // The queue is already trimmed and due is a separate list, so hooks can append requests
        // without disturbing this loop. An object freed earlier in the pass resolves to null.
        for (const auto& ref : due) {
            if (Object* object = ref.Get()) {
                Object::DestroyImmediate(object);
            }
        }
    }
}

void Lifecycle::RunStart() {
    auto& queue = State().startQueue;
    // Components enabled by a Start hook join the end of the queue and start in this same phase.
    for (std::size_t i = 0; i < queue.size(); ++i) {
        Component* component = queue[i].Get();
        if (component == nullptr) {
            continue;
        }
        // Cleared before the checks, so a component that was disabled while waiting can be queued
        // again when next enabled.
        component->startQueued_ = false;
        if (component->started_ || !component->enabledState_ || component->IsDestroyed()) {
            continue;
        }
        component->started_ = true;
        if (!CallHook(component, "Start", [component] { component->Start(); })) {
            continue;
        }
        if (component->enabledState_) {
            AddToPhases(component);
        }
    }
    queue.clear();
}

// The fixed slots 0, 1 and 2 must agree with the numeric values of UpdatePhase, since registration
// indexes the same array by casting.
void Lifecycle::RunPhase(UpdatePhase phase) {
    switch (phase) {
        case UpdatePhase::FixedUpdate:
            Walk<UpdatePhase::FixedUpdate>(State().phases[0]);
            break;
        case UpdatePhase::Update:
            Walk<UpdatePhase::Update>(State().phases[1]);
            break;
        case UpdatePhase::LateUpdate:
            Walk<UpdatePhase::LateUpdate>(State().phases[2]);
            break;
    }
}

void Lifecycle::BroadcastFocus(bool focused) {
    Broadcast("OnApplicationFocus",
              [focused](Component* component) { component->OnApplicationFocus(focused); });
}

void Lifecycle::BroadcastPause(bool paused) {
    Broadcast("OnApplicationPause",
              [paused](Component* component) { component->OnApplicationPause(paused); });
}

std::size_t Lifecycle::PhaseListSize(UpdatePhase phase) {
    const UpdateList& list = State().phases[static_cast<int>(phase)];
    return list.items.size() - list.holes;
}

std::size_t Lifecycle::StartQueueSize() {
    return State().startQueue.size();
}

void Lifecycle::Clear() {
    for (auto& list : State().phases) {
        list.items.clear();
        // Reset together with the items; a stale count would make PhaseListSize subtract from zero
        // and wrap around.
        list.holes = 0;
    }
    State().startQueue.clear();
    State().destroyQueue.clear();
}

void Lifecycle::SetActiveInHierarchy(Node* node, bool active) {
    node->activeInHierarchy_ = active;
}

const SlotList<Transform, ChildSlot>& Lifecycle::Children(const Transform* transform) {
    return transform->children_;
}

void Lifecycle::RemoveComponent(Node* node, Component* component) {
    auto& components = node->components_;
    auto it = std::find_if(components.begin(), components.end(),
                           [component](const auto& owned) { return owned.get() == component; });
    if (it != components.end()) {
        // Move it out first: its destructor must not run while it is still listed.
        std::unique_ptr<Component> doomed = std::move(*it);
        components.erase(it);
    }
}

void Lifecycle::DetachToRoot(Transform* transform) {
    transform->Unlink();
    transform->LinkTo(nullptr);
}

void Lifecycle::UnlinkNode(Node* node) {
    node->transform_->Unlink();
}

// Counterpart of the new in Node::Create. The transform must be unlinked first, as DestroyNode
// does.
void Lifecycle::FreeNode(Node* node) {
    delete node;
}

}  // namespace engine::detail
