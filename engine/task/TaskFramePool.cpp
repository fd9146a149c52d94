#include "engine/task/Task.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

// Coroutine frames of stepped tasks, recycled by size class. Tasks start and end by the thousand
// (one per loading step, per tween, per script wait); the general allocator is noticeably slower
// than popping a free list, and frames of one task function all have the same size.
//
// The free frames of a class are a stack of pointers, not a list threaded through the frames: a
// threaded list makes every allocation wait for a load from the frame freed before it, which for a
// hundred thousand tasks is a cache miss each, one after another. Popping from an array streams.
namespace engine::detail {

namespace {

// Frames keep the general allocator's alignment and are packed tight: the frames of tasks started
// together are walked together, so density matters more than starting each on a cache line.
constexpr std::size_t kGranule = 16;
constexpr std::size_t kClasses = 128;  // frames up to 2 KiB; larger ones use the general allocator
constexpr std::size_t kChunkBytes = 256 * 1024;

struct SizeClass {
    std::vector<void*> free;
    std::size_t carved = 0;  // frames of this class ever handed out; `free` has room for them all
};

struct FramePool {
    constexpr FramePool() = default;
    std::array<SizeClass, kClasses> classes{};
    std::vector<std::unique_ptr<std::byte[]>> chunks;
    std::byte* cursor = nullptr;
    std::byte* end = nullptr;

    void* Allocate(std::size_t size) {
        SizeClass& sizeClass = classes[(size - 1) / kGranule];
        if (!sizeClass.free.empty()) {
            void* frame = sizeClass.free.back();
            sizeClass.free.pop_back();
            return frame;
        }
        return Carve(sizeClass, ((size - 1) / kGranule + 1) * kGranule);
    }

    // Never allocates: Carve made room for every frame of the class.
    void Free(void* frame, std::size_t size) noexcept {
        classes[(size - 1) / kGranule].free.push_back(frame);
    }

    void* Carve(SizeClass& sizeClass, std::size_t bytes) {
        if (sizeClass.free.capacity() <= sizeClass.carved) {
            sizeClass.free.reserve(std::max<std::size_t>(64, 2 * sizeClass.free.capacity()));
        }
        if (cursor == nullptr || static_cast<std::size_t>(end - cursor) < bytes) {
            chunks.reserve(chunks.size() + 1);
            std::byte* chunk =
                chunks.emplace_back(std::make_unique_for_overwrite<std::byte[]>(kChunkBytes)).get();
            cursor = chunk;
            end = chunk + kChunkBytes;
        }
        void* frame = cursor;
        cursor += bytes;
        ++sizeClass.carved;
        return frame;
    }
};

constinit FramePool g_pool;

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
    return g_pool.Allocate(size);
}

void FreeTaskFrame(void* frame, std::size_t size) noexcept {
    if (frame == nullptr) {
        return;
    }
    if (!kPooled || size == 0 || size > kGranule * kClasses) {
        ::operator delete(frame);
        return;
    }
    g_pool.Free(frame, size);
}

}  // namespace engine::detail
