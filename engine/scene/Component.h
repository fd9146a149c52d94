#pragma once

#include "engine/scene/Object.h"
#include "engine/scene/ObjectPool.h"
#include "engine/scene/WeakRef.h"
#include "engine/task/Task.h"
#include "engine/task/TaskOwner.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace engine {

class Component;
class Node;
class Transform;

namespace detail {
class Lifecycle;
class TaskScheduler;

// The per-frame hooks of one component type, called without virtual dispatch: the update lists
// keep them beside each component, so a walk reaches the hook without reading the component.
using HookCall = void (*)(Component*);
struct HookCalls {
    HookCall fixedUpdate;
    HookCall update;
    HookCall lateUpdate;
};
}  // namespace detail

// Put first in the body of every concrete component: gives the type its stable name, the one that
// templates, scenes, reflection and the Lua classes use, and its direct hook calls. A subclass
// that leaves the macro out inherits the name but not the calls, and is dispatched virtually.
// ENGINE_COMPONENT_NAMED gives a name other than the class's own (a dotted one, "Kit.Type").
#define ENGINE_COMPONENT(Type) ENGINE_COMPONENT_NAMED(Type, #Type)
#define ENGINE_COMPONENT_NAMED(Type, Name)                                                    \
  public:                                                                                     \
    static constexpr std::string_view kTypeName = Name;                                       \
    std::string_view TypeName() const override {                                              \
        return kTypeName;                                                                     \
    }                                                                                         \
    const ::engine::detail::HookCalls* DirectHookCalls() const override {                     \
        static constexpr ::engine::detail::HookCalls calls{                                   \
            [](::engine::Component* self) { static_cast<Type*>(self)->Type::FixedUpdate(); }, \
            [](::engine::Component* self) { static_cast<Type*>(self)->Type::Update(); },      \
            [](::engine::Component* self) { static_cast<Type*>(self)->Type::LateUpdate(); }}; \
        return typeid(*this) == typeid(Type) ? &calls : nullptr;                              \
    }

enum class UpdatePhase : std::uint8_t { FixedUpdate = 0, Update = 1, LateUpdate = 2 };
inline constexpr int kUpdatePhaseCount = 3;

// Code attached to a node, called at the engine's lifecycle points:
//
//   Awake        once, when the component first finds its node active in a loaded scene (inside
//                AddComponent when the node already is)
//   OnEnable     each time it becomes active and enabled (right after Awake the first time)
//   Start        once, in the Start phase of the first frame after it was first enabled, before
//                its first Update
//   FixedUpdate  each fixed step;   Update  each frame;   LateUpdate  after the frame's updates
//   OnDisable    each time it stops being active and enabled (also before destruction)
//   OnDestroy    once, when destroyed, if Awake ran
//
// The per-frame hooks cost nothing for components that do not override them: the base versions
// take the component off that hook's list on their first call. An override must therefore never
// call Component::Update (or FixedUpdate, LateUpdate) itself.
//
// Exceptions escaping a hook are logged with the node and type, and the frame goes on.
class Component : public Object, public TaskOwner, public detail::PooledAllocation {
  public:
    ~Component() override;

    virtual std::string_view TypeName() const = 0;
    // Null: call the hooks virtually. Asked once each time the component joins an update list.
    virtual const detail::HookCalls* DirectHookCalls() const { return nullptr; }

    Node* node() const { return node_; }
    Transform* transform() const;

    // A component shares its node's name.
    const std::string& name() const override;
    void SetName(std::string name) override;
    std::string TaskOwnerDescription() const override;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    // Always true for components that are not behaviours.
    bool enabled() const { return enabled_; }
    // Enabled, on a node active in a loaded scene, and its OnEnable has run.
    bool isActiveAndEnabled() const { return enabledState_; }

    template <typename T>
    T* GetComponent() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent(bool includeInactive = false) const;

    // Starts a task owned by this component and runs it up to its first suspension. Refused (with
    // an error in the log, the task discarded) while the node is inactive or the component is being
    // destroyed. Several tasks may share a name; StopTask(name) stops them all.
    TaskHandle StartTask(Task task, std::string name = {});
    // Only stops tasks of this component.
    bool StopTask(TaskHandle handle);
    int StopTask(std::string_view name);
    void StopAllTasks();
    int runningTaskCount() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate();
    virtual void Update();
    virtual void LateUpdate();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    // Trigger contacts, raised by the physics step on both components' nodes.
    virtual void OnTriggerEnter(Component* /*other*/) {}
    virtual void OnTriggerExit(Component* /*other*/) {}
    // Each physics step while the contact lasts.
    virtual void OnTriggerStay(Component* /*other*/) {}
    // A message sent by name to the node (Node::SendMessage), e.g. from the native bridge.
    // Return true when handled.
    virtual bool ReceiveMessage(std::string_view /*method*/, std::string_view /*argument*/) { return false; }

  protected:
    Component();
    // For Behaviour: changes the enabled flag and runs OnEnable/OnDisable as it takes effect.
    void SetEnabledFlag(bool enabled);
    void DestroyNow() override;

  private:
    friend class Node;
    friend class Transform;
    friend class detail::Lifecycle;

    Node* node_ = nullptr;
    std::int32_t phaseIndex_[kUpdatePhaseCount] = {-1, -1, -1};
    std::uint8_t unusedHooks_ = 0;  // bit per UpdatePhase whose hook is the base version
    bool enabled_ = true;
    bool awake_ = false;
    bool started_ = false;
    bool enabledState_ = false;
    bool startQueued_ = false;
    bool isTransform_ = false;
};

}  // namespace engine

#include "engine/scene/Node.h"
