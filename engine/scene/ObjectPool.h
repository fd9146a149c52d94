#pragma once

#include <cstddef>
#include <new>

namespace engine::detail {

// The memory of nodes and components: slabs per size class, so the objects of one type sit side
// by side in creation order instead of interleaved with everything else the general allocator
// hands out. A frame's update walk and a teardown then stream through memory rather than hop.
//
// Freeing is a push onto the slab's own free list. A slab left empty is kept as its class's one
// spare or given back to the system, whatever the count, so the cost per object is the same for
// ten nodes as for a million and a big level's memory does not stay behind after it unloads.
//
// Main thread only, like the rest of the scene graph. Under AddressSanitizer everything goes to the
// general allocator so use-after-free is still caught.
class ObjectPool {
  public:
    // Largest size served from slabs; bigger objects use the general allocator.
    static constexpr std::size_t kMaxPooledBytes = 2048;

    static void* Allocate(std::size_t bytes);
    // `bytes` is the size passed to Allocate.
    static void Free(void* object, std::size_t bytes) noexcept;

    struct Stats {
        std::size_t slabs = 0;        // mapped, spares included
        std::size_t liveObjects = 0;  // allocated and not yet freed, over all classes
    };
    static Stats stats();
    static bool pooled();
};

// Base of the classes whose objects live in the pool (nodes and components). Deleting through a
// base pointer reaches the right class because their destructors are virtual, and sized delete
// hands back the size the object was made with.
struct PooledAllocation {
    static void* operator new(std::size_t bytes) { return ObjectPool::Allocate(bytes); }
    static void operator delete(void* object, std::size_t bytes) noexcept { ObjectPool::Free(object, bytes); }
    // Over-aligned types keep the general allocator; without these they would be handed a cell.
    static void* operator new(std::size_t bytes, std::align_val_t alignment) {
        return ::operator new(bytes, alignment);
    }
    static void operator delete(void* object, std::size_t bytes, std::align_val_t alignment) noexcept {
        // Sized aligned delete is not declared where sized deallocation is off (clang before 19).
        (void)bytes;
        ::operator delete(object, alignment);
    }
};

}  // namespace engine::detail
