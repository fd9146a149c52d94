/*
 * Gives each object a slot in one shared table, so a slot and generation pair can tell whether it
 * still exists. Construction takes a slot; DestroyNow gives it back early, or the destructor does
 * at the latest. Delayed destruction goes to the lifecycle queue, while DestroyImmediate tears
 * down inside the call.
 */
#include "engine/scene/Object.h"

#include "engine/scene/Lifecycle.h"

namespace engine {

namespace detail {

std::vector<ObjectSlot>& ObjectSlots() {
    // Index 0 is filled from the start, so 0 can mean both "no slot" and the end of the free list.
    static std::vector<ObjectSlot> slots(1);
    return slots;
}

namespace {

std::uint32_t g_freeSlot = 0;
int g_nextInstanceId = 1;

void AcquireSlot(Object* object, std::uint32_t& index, std::uint32_t& generation) {
    std::vector<ObjectSlot>& slots = ObjectSlots();
    if (g_freeSlot != 0) {
        index = g_freeSlot;
        g_freeSlot = slots[index].nextFree;
    } else {
        index = static_cast<std::uint32_t>(slots.size());
        slots.emplace_back();
    }
    slots[index].object = object;
    slots[index].nextFree = 0;
    generation = slots[index].generation;
}

void FreeSlot(std::uint32_t index) {
    ObjectSlot& slot = ObjectSlots()[index];
    slot.object = nullptr;
    // Generation 0 is never current, so a wrapped counter cannot revive a zeroed reference.
    if (++slot.generation == 0) {
        slot.generation = 1;
    }
    // The last slot freed is reused first.
    slot.nextFree = g_freeSlot;
    g_freeSlot = index;
}

}  // namespace
}  // namespace detail

Object::Object(std::string name) : instanceId_(detail::g_nextInstanceId++), name_(std::move(name)) {
    detail::AcquireSlot(this, slot_, generation_);
}

Object::~Object() {
    ReleaseHandle();
}

void Object::ReleaseHandle() {
    if (slot_ != 0) {
        detail::FreeSlot(slot_);
        // Zero marks the slot as given back, so the destructor does not free it again.
        slot_ = 0;
    }
}

void Object::DestroyNow() {
    MarkDestroying();
    ReleaseHandle();
}

void Object::Destroy(Object* object, double delaySeconds) {
    if (object == nullptr) {
        return;
    }
    detail::Lifecycle::QueueDestroy(object, delaySeconds);
}

void Object::DestroyImmediate(Object* object) {
    if (object == nullptr || object->IsDestroyed()) {
        return;
    }
    object->DestroyNow();
}

}  // namespace engine
