/*
 * Implements what all components share: node-backed properties, the enabled flag and the tasks a
 * component owns. Name, tag and transform are read through the node, with empty or null results
 * when there is none. Changes of enabled state and destruction are handed to Lifecycle, and tasks
 * to the scheduler with this component as their owner.
 */
#include "engine/scene/Component.h"

#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"
#include "engine/scene/Lifecycle.h"
#include "engine/scene/Node.h"
#include "engine/scene/ObjectFields.h"
#include "engine/scene/Transform.h"
#include "engine/task/TaskScheduler.h"

namespace engine {

namespace {
// The accessors return references, so the fallback needs a string that outlives the call.
const std::string& EmptyString() {
    static const std::string empty;
    return empty;
}
}  // namespace

Component::Component() = default;

// Destruction stops tasks before this runs; a component freed another way (a Transform replaced by
// a RectTransform) must not leave tasks pointing at it.
Component::~Component() {
    if (HasTasks()) {
        detail::TaskScheduler::Instance().StopAll(this);
    }
}

std::string Component::TaskOwnerDescription() const {
    return Concat(TypeName(), " on '", name(), "'");
}

Transform* Component::transform() const {
    return node_ != nullptr ? node_->transform() : nullptr;
}

const std::string& Component::name() const {
    return node_ != nullptr ? node_->name() : EmptyString();
}

void Component::SetName(std::string name) {
    if (node_ != nullptr) {
        node_->SetName(std::move(name));
    }
}

const std::string& Component::tag() const {
    return node_ != nullptr ? node_->tag() : EmptyString();
}

bool Component::CompareTag(std::string_view tag) const {
    return node_ != nullptr && node_->CompareTag(tag);
}

void Component::FixedUpdate() {
    detail::Lifecycle::MarkHookUnused(this, UpdatePhase::FixedUpdate);
}
void Component::Update() {
    detail::Lifecycle::MarkHookUnused(this, UpdatePhase::Update);
}
void Component::LateUpdate() {
    detail::Lifecycle::MarkHookUnused(this, UpdatePhase::LateUpdate);
}

void Component::SetEnabledFlag(bool enabled) {
    // Setting the same value again returns here, so it triggers no second OnEnable or OnDisable.
    if (enabled_ == enabled) {
        return;
    }
    // Stored before Sync, which receives only the component and so has to find the new value on
    // it. Without a node just the flag changes.
    enabled_ = enabled;
    if (node_ != nullptr) {
        detail::Lifecycle::Sync(this);
    }
}

void Component::DestroyNow() {
    detail::Lifecycle::DestroyComponent(this);
}

TaskHandle Component::StartTask(Task task, std::string name) {
    // An empty task gives an empty handle without logging; only a real task that is refused counts
    // as an error.
    if (!task) {
        return {};
    }
    if (IsDestroyed() || node_ == nullptr || !node_->activeInHierarchy()) {
        Log::Error(Concat("Task '", name, "' could not be started: ", TypeName(), " on '", this->name(),
                          IsDestroyed() ? "' is being destroyed" : "' is not active"));
        return {};
    }
    // Release hands the coroutine over to the scheduler, so the local Task no longer owns it when
    // this returns.
    return detail::TaskScheduler::Instance().Start(task.Release(), this, std::move(name));
}

bool Component::StopTask(TaskHandle handle) {
    // Passing this as owner is what confines the stop to the component's own tasks.
    return detail::TaskScheduler::Instance().Stop(this, handle);
}

int Component::StopTask(std::string_view name) {
    return detail::TaskScheduler::Instance().StopNamed(this, name);
}

void Component::StopAllTasks() {
    detail::TaskScheduler::Instance().StopAll(this);
}

int Component::runningTaskCount() const {
    return detail::TaskScheduler::CountOwned(this);
}

}  // namespace engine

TV_REFLECT(engine::Component, "Component", void) {
    type.Property("node", &Component::node)
        .Property("transform", &Component::transform)
        .Property("name", &Component::name)
        .Property("tag", &Component::tag)
        .Property("enabled", &Component::enabled)
        .Property("isActiveAndEnabled", &Component::isActiveAndEnabled);
}
