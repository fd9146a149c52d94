#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"
#include "engine/scene/WeakRef.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {
class Node;
}

namespace engine::detail {

// The engine side of the component lifecycle: keeps each component's hook state in step with its
// node, runs the per-phase update lists, Start and deferred destruction. Internal to the engine.
//
// Update lists hold only components that are started, active and enabled and override the hook, in
// the order they started. Removal leaves a hole; holes are squeezed out before a walk once they make
// up a quarter of the list, so a walk never allocates and never visits the tree.
class Lifecycle {
  public:
    // Brings a component's hook state in line with its node (Awake, OnEnable, OnDisable as needed).
    // Idempotent, so re-entrant calls from inside hooks are harmless.
    static void Sync(Component* component);
    // Recomputes activeInHierarchy for node and its subtree, then runs the hooks of every node whose
    // state changed, parents first; deactivated nodes' tasks are stopped.
    static void RefreshActivation(Node* node);

    static void DestroyComponent(Component* component);
    static void DestroyNode(Node* node);
    static void QueueDestroy(Object* object, double delaySeconds);

    static void RunStart();
    static void RunPhase(UpdatePhase phase);
    static void ProcessDestroyQueue();

    static void MarkHookUnused(Component* component, UpdatePhase phase);
    static void BroadcastFocus(bool focused);
    static void BroadcastPause(bool paused);

    static std::size_t PhaseListSize(UpdatePhase phase);
    static std::size_t StartQueueSize();
    static void Clear();

    // Call from inside a catch block only.
    static void LogHookException(const Component* component, std::string_view hook);

    // Access to the private state of components, nodes and transforms for the helpers here.
    static std::int32_t& PhaseSlot(Component* component, int phase) { return component->phaseIndex_[phase]; }
    static void SetActiveInHierarchy(Node* node, bool active);
    static const SlotList<Transform, ChildSlot>& Children(const Transform* transform);
    static void RemoveComponent(Node* node, Component* component);
    static void DetachToRoot(Transform* transform);
    static void UnlinkNode(Node* node);
    static void FreeNode(Node* node);

  private:
    static void Register(Component* component);
    static void Unregister(Component* component);
    static void AddToPhases(Component* component);
    static void RunDestroyHooks(Component* component);
    template <typename Hook>
    static bool CallHook(Component* component, std::string_view name, Hook&& hook);
};

}  // namespace engine::detail
