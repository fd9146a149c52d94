#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "engine/core/Sanitizer.h"

namespace engine {

namespace detail {

// Blocks of one size cut from large chunks and handed back to a free list. The chunks stay until
// the process ends; memory is bounded by the most blocks ever held at once.
template <std::size_t Size, std::size_t Align>
class NodePool {
  public:
    static NodePool& Get() {
        static NodePool* pool = new NodePool();  // never destroyed: tables may outlive static teardown
        return *pool;
    }

    void* Take() {
        std::lock_guard lock(mutex_);
        if (free_ == nullptr) {
            Grow();
        }
        Free* block = free_;
        free_ = block->next;
        return block;
    }

    void Give(void* block) {
        std::lock_guard lock(mutex_);
        Push(block);
    }

  private:
    struct Free {
        Free* next;
    };
    static constexpr std::size_t kBlock = Size < sizeof(Free) ? sizeof(Free) : Size;
    static constexpr std::size_t kAlign = Align < alignof(Free) ? alignof(Free) : Align;
    static constexpr std::size_t kStride = (kBlock + kAlign - 1) / kAlign * kAlign;
    static constexpr std::size_t kPerChunk = kStride < 64 * 1024 ? 64 * 1024 / kStride : 1;

    void Push(void* block) {
        auto* freed = static_cast<Free*>(block);
        freed->next = free_;
        free_ = freed;
    }

    void Grow() {
        auto* chunk = static_cast<std::byte*>(::operator new(kPerChunk* kStride, std::align_val_t(kAlign)));
        chunks_.push_back(chunk);
        // Handed out in address order, so nodes made one after another sit side by side.
        for (std::size_t i = kPerChunk; i-- > 0;) {
            Push(chunk + i * kStride);
        }
    }

    std::mutex mutex_;
    Free* free_ = nullptr;
    std::vector<std::byte*> chunks_;
};

}  // namespace detail

// For node-based containers that live long and are searched often (the tables of loaded bundles):
// their nodes come from a pool of their own, packed together, instead of lying one per cache line
// among the megabytes of everything else those bundles allocate. A search then finds its nodes in
// the cache even with thousands of bundles loaded. Arrays (a hash table's buckets) come from the
// ordinary heap, and so does everything under AddressSanitizer, as for the scene's pools.
template <typename T>
struct DenseNodeAllocator {
    using value_type = T;

    DenseNodeAllocator() = default;
    template <typename U>
    DenseNodeAllocator(const DenseNodeAllocator<U>&) {}

    T* allocate(std::size_t count) {
        if (count == 1 && !kAddressSanitizer) {
            return static_cast<T*>(detail::NodePool<sizeof(T), alignof(T)>::Get().Take());
        }
        return std::allocator<T>().allocate(count);
    }
    void deallocate(T* block, std::size_t count) {
        if (count == 1 && !kAddressSanitizer) {
            detail::NodePool<sizeof(T), alignof(T)>::Get().Give(block);
            return;
        }
        std::allocator<T>().deallocate(block, count);
    }

    template <typename U>
    bool operator==(const DenseNodeAllocator<U>&) const {
        return true;
    }
};

}  // namespace engine
