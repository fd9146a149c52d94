/*
 * Stands in for the process's malloc, free, calloc and realloc: calls go on to the next
 * definition, found with dlsym(RTLD_NEXT), and while recording is on they also leave events in one
 * fixed array. Threads share that array through an atomic counter that gives out its slots.
 * StopAllocationLog replays the events in slot order to see which blocks are still held. Requests
 * that arrive while dlsym is looking malloc up get blocks from a small static buffer, which must
 * not reach the real free or realloc.
 */
#include "AllocationLog.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace {

struct Event {
    void* pointer;
    std::size_t size;  // 0 for a free
};

// Fixed, so that logging never allocates; a recording that overflows keeps its first events.
constexpr std::size_t kCapacity = std::size_t{1} << 22;
Event g_events[kCapacity];
// Keeps counting past kCapacity, so a reader must clamp it.
std::atomic<std::size_t> g_count{0};
std::atomic<bool> g_recording{false};

void Log(void* pointer, std::size_t size) {
    const std::size_t at = g_count.fetch_add(1, std::memory_order_relaxed);
    if (at < kCapacity) {
        g_events[at] = {pointer, size};
    }
}

using MallocFn = void* (*)(std::size_t);
using FreeFn = void (*)(void*);
using CallocFn = void* (*)(std::size_t, std::size_t);
using ReallocFn = void* (*)(void*, std::size_t);

// dlsym may allocate before it has answered: those few blocks come from here and are never freed.
alignas(std::max_align_t) std::uint8_t g_bootstrap[4096];
std::size_t g_bootstrapUsed = 0;

// Null while the lookup is under way: a malloc made by dlsym re-enters here, finds resolving set
// and falls back to the bootstrap buffer instead of recursing.
MallocFn RealMalloc() {
    static MallocFn real = nullptr;
    static bool resolving = false;
    if (real == nullptr && !resolving) {
        resolving = true;
        real = reinterpret_cast<MallocFn>(::dlsym(RTLD_NEXT, "malloc"));
        resolving = false;
    }
    return real;
}

template <typename Fn>
Fn Resolve(const char* name) {
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

bool InBootstrap(const void* block) {
    const auto* byte = static_cast<const std::uint8_t*>(block);
    return byte >= g_bootstrap && byte < g_bootstrap + sizeof g_bootstrap;
}

void* BootstrapBlock(std::size_t size) {
    // Rounds up to the strictest fundamental alignment; where that is 16, a request for 20 bytes
    // takes 32.
    const std::size_t rounded = (size + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
    if (g_bootstrapUsed + rounded > sizeof g_bootstrap) {
        return nullptr;
    }
    void* block = g_bootstrap + g_bootstrapUsed;
    g_bootstrapUsed += rounded;
    return block;
}

FreeFn RealFree() {
    static const FreeFn real = reinterpret_cast<FreeFn>(::dlsym(RTLD_NEXT, "free"));
    return real;
}

}  // namespace

extern "C" void* malloc(std::size_t size) {
    const MallocFn real = RealMalloc();
    if (real == nullptr) {
        return BootstrapBlock(size);
    }
    void* block = real(size);
    // Logged after the block exists, so a free of it is always logged later.
    if (block != nullptr && g_recording.load(std::memory_order_relaxed)) {
        // Size 0 marks a free, so an empty allocation is logged as 1 byte.
        Log(block, size == 0 ? 1 : size);
    }
    return block;
}

extern "C" void free(void* block) {
    if (block == nullptr) {
        return;
    }
    if (InBootstrap(block)) {
        return;
    }
    // Logged before the block is released: afterwards another thread could get the same address
    // and log its allocation first, and the replay would then drop a live block.
    if (g_recording.load(std::memory_order_relaxed)) {
        Log(block, 0);
    }
    RealFree()(block);
}

// dlsym itself asks for zeroed memory: until malloc is resolved, that comes from the (zeroed,
// never reused) bootstrap buffer.
extern "C" void* calloc(std::size_t count, std::size_t size) {
    static CallocFn real = nullptr;
    if (real == nullptr) {
        if (RealMalloc() == nullptr) {
            return count != 0 && size > SIZE_MAX / count ? nullptr : BootstrapBlock(count * size);
        }
        real = Resolve<CallocFn>("calloc");
    }
    void* block = real(count, size);
    if (block != nullptr && g_recording.load(std::memory_order_relaxed)) {
        // The real calloc returns null when the product overflows, so here it cannot have wrapped.
        Log(block, count * size == 0 ? 1 : count * size);
    }
    return block;
}

extern "C" void* realloc(void* block, std::size_t size) {
    static const ReallocFn real = Resolve<ReallocFn>("realloc");
    if (block != nullptr && InBootstrap(block)) {
        void* moved = malloc(size);
        if (moved != nullptr) {
            // Bootstrap blocks carry no size, so the copy is also bounded by the buffer's end:
            // growing a block at offset 4000 to 200 bytes copies 96.
            std::memcpy(moved, block,
                        std::min<std::size_t>(
                            size, g_bootstrap + sizeof g_bootstrap - static_cast<std::uint8_t*>(block)));
        }
        return moved;
    }
    // Read once, so that both halves of a resize, the free and the new allocation, follow the same
    // answer.
    const bool recording = g_recording.load(std::memory_order_relaxed);
    if (recording && block != nullptr) {
        Log(block, 0);
    }
    void* moved = real(block, size);
    if (recording && moved != nullptr) {
        Log(moved, size == 0 ? 1 : size);
    }
    return moved;
}

namespace resbench {

void StartAllocationLog() {
    g_count.store(0);
    g_recording.store(true);
}

std::vector<std::size_t> StopAllocationLog() {
    // Off before the map and vector below allocate, or they would log themselves.
    g_recording.store(false);
    const std::size_t count = std::min(g_count.load(), kCapacity);
    std::unordered_map<void*, std::size_t> live;  // pointer -> allocation order
    std::vector<std::size_t> sizes;
    for (std::size_t i = 0; i < count; ++i) {
        const Event& event = g_events[i];
        if (event.size != 0) {
            // A block freed where the log cannot see it (inside the C library) comes back here.
            if (auto again = live.find(event.pointer); again != live.end()) {
                sizes[again->second] = 0;
            }
            live[event.pointer] = sizes.size();
            sizes.push_back(event.size);
        } else if (auto found = live.find(event.pointer); found != live.end()) {
            // Zeroed, not erased, because live holds positions in sizes: blocks of 32 and 64 bytes
            // with the first one freed leave {0, 64}, returned as {64}.
            sizes[found->second] = 0;
            live.erase(found);
        }
    }
    std::erase(sizes, std::size_t{0});
    return sizes;
}

}  // namespace resbench
