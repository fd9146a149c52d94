#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Object;

namespace detail {

// The slot table behind weak references. A reference is (slot, generation); the generation moves on
// when the object goes, so a stale reference reads as empty without ever touching freed memory.
// Slot 0 is never handed out. Main thread only, like the rest of the scene graph.
struct ObjectSlot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
    std::uint32_t nextFree = 0;
};

std::vector<ObjectSlot>& ObjectSlots();

inline Object* LookupObject(std::uint32_t index, std::uint32_t generation) {
    const ObjectSlot& slot = ObjectSlots()[index];
    return slot.generation == generation ? slot.object : nullptr;
}

}  // namespace detail

// Base of everything the scene graph and the asset registry hand out: nodes, components, scenes and
// assets. Ownership is a tree (scene -> nodes -> components; registry -> assets); every other holder
// keeps a WeakRef, which reads as empty once the object is gone.
class Object {
  public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // A component's name is its node's name, so these are virtual.
    virtual const std::string& name() const { return name_; }
    virtual void SetName(std::string name) { name_ = std::move(name); }

    // Unique for the life of the process; never reused, not even after Runtime::Reset.
    int instanceId() const { return instanceId_; }

    // True from the moment destruction begins (its disable and destroy hooks are running). After
    // destruction completes the memory is gone: hold a WeakRef to ask later.
    bool IsDestroyed() const { return destroying_; }

    // Destroys at the end of the current frame (or of the next frame when called between frames),
    // or at the end of the first frame at least delaySeconds of scaled time later.
    static void Destroy(Object* object, double delaySeconds = 0.0);
    // Destroys at once: hooks run inside this call. Safe while the engine walks the tree.
    static void DestroyImmediate(Object* object);

  protected:
    explicit Object(std::string name = {});

    // Tears the object down. Nodes, components and scenes override this. The default marks the
    // object destroyed and empties its weak references but frees nothing: whoever owns such an
    // object (an asset registry) frees it.
    virtual void DestroyNow();

    void MarkDestroying() { destroying_ = true; }
    // Weak references read as empty from here on.
    void ReleaseHandle();

  private:
    template <typename T>
    friend class WeakRef;

    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
    int instanceId_ = 0;
    bool destroying_ = false;
    std::string name_;
};

}  // namespace engine
