#include "engine/task/Task.h"

#include <array>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

// Coroutine frames of stepped tasks, recycled by size class. Tasks start and end by the thousand
// (one per loading step, per tween, per script wait); the general allocator is noticeably slower
// than popping a free list, and frames of one task function all have the same size.
namespace engine::detail {

namespace {

constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = 32;  // frames up to 2 KiB; larger ones use the general allocator
constexpr std::size_t kChunkBytes = 64 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

struct ChunkDeleter {
    void operator()(std::byte* chunk) const { ::operator delete (chunk, std::align_val_t{kGranule}); }
};

struct FramePool {
    constexpr FramePool() = default;
    std::array<FreeBlock*, kClasses> free{};
    std::vector<std::unique_ptr<std::byte, ChunkDeleter>> chunks;
    std::byte* cursor = nullptr;
    std::byte* end = nullptr;

    void* Allocate(std::size_t size) {
        const std::size_t index = (size - 1) / kGranule;
        if (FreeBlock* block = free[index]) {
            free[index] = block->next;
            return block;
        }
        const std::size_t bytes = (index + 1) * kGranule;
        if (cursor == nullptr || static_cast<std::size_t>(end - cursor) < bytes) {
            auto* chunk = static_cast<std::byte*>(::operator new (kChunkBytes, std::align_val_t{kGranule}));
            chunks.emplace_back(chunk);
            cursor = chunk;
            end = chunk + kChunkBytes;
        }
        void* block = cursor;
        cursor += bytes;
        return block;
    }

    void Free(void* frame, std::size_t size) {
        const std::size_t index = (size - 1) / kGranule;
        auto* block = static_cast<FreeBlock*>(frame);
        block->next = free[index];
        free[index] = block;
    }
};

constinit FramePool g_pool;
FramePool& Pool() {
    return g_pool;
}

}  // namespace

// Under AddressSanitizer every frame goes to the general allocator so use-after-free is caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

void* AllocateTaskFrame(std::size_t size) {
    if (!kPooled || size == 0 || size > kGranule * kClasses) {
        return ::operator new(size);
    }
    return Pool().Allocate(size);
}

void FreeTaskFrame(void* frame, std::size_t size) noexcept {
    if (frame == nullptr) {
        return;
    }
    if (!kPooled || size == 0 || size > kGranule * kClasses) {
        ::operator delete(frame);
        return;
    }
    Pool().Free(frame, size);
}

}  // namespace engine::detail
