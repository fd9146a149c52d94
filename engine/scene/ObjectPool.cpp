#include "engine/scene/ObjectPool.h"

#include <sys/mman.h>

#include <array>
#include <cstdint>
#include <new>

#include "engine/core/Sanitizer.h"

namespace engine::detail {

namespace {

constexpr std::size_t kGranule = 16;  // every object keeps the general allocator's alignment
constexpr std::size_t kClassCount = ObjectPool::kMaxPooledBytes / kGranule;
// Large enough that mapping and unmapping slabs is rare next to the objects they hold; a slab
// commits only the pages its cells have touched.
constexpr std::size_t kSlabBytes = 256 * 1024;
constexpr std::size_t kHeaderBytes = 64;

struct FreeCell {
    FreeCell* next;
};

struct SizeClass;

// Sits at the start of its slab; slabs are aligned to their size, so a cell finds its slab by
// masking its address.
struct Slab {
    Slab* prev = nullptr;  // in its class's list of slabs with room
    Slab* next = nullptr;
    FreeCell* freeCells = nullptr;
    std::byte* unused = nullptr;  // cells past here were never handed out
    std::byte* end = nullptr;
    SizeClass* owner = nullptr;
    std::uint32_t live = 0;
    bool hasRoom = false;
};
static_assert(sizeof(Slab) <= kHeaderBytes);

struct SizeClass {
    std::size_t cellBytes = 0;
    Slab* withRoom = nullptr;  // the first one serves allocations
    Slab* spare = nullptr;
};

struct PoolState {
    std::array<SizeClass, kClassCount> classes{};
    std::size_t slabs = 0;
    std::size_t live = 0;
};

PoolState& State() {
    static PoolState state = [] {
        PoolState made;
        for (std::size_t i = 0; i < kClassCount; ++i) {
            made.classes[i].cellBytes = (i + 1) * kGranule;
        }
        return made;
    }();
    return state;
}

Slab* SlabOf(void* cell) {
    return reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(cell) & ~(kSlabBytes - 1));
}

void* MapAligned() {
    // Map twice the size and trim to an aligned slab; the trimmed ends go straight back.
    void* raw = mmap(nullptr, 2 * kSlabBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) {
        throw std::bad_alloc();
    }
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kSlabBytes - 1) & ~(kSlabBytes - 1);
    if (aligned > start) {
        munmap(raw, aligned - start);
    }
    const std::uintptr_t tail = aligned + kSlabBytes;
    const std::uintptr_t mappedEnd = start + 2 * kSlabBytes;
    if (mappedEnd > tail) {
        munmap(reinterpret_cast<void*>(tail), mappedEnd - tail);
    }
    return reinterpret_cast<void*>(aligned);
}

void Reset(Slab* slab, SizeClass* owner) {
    auto* base = reinterpret_cast<std::byte*>(slab);
    slab->prev = slab->next = nullptr;
    slab->freeCells = nullptr;
    slab->unused = base + kHeaderBytes;
    slab->end = base + kHeaderBytes + (kSlabBytes - kHeaderBytes) / owner->cellBytes * owner->cellBytes;
    slab->owner = owner;
    slab->live = 0;
    slab->hasRoom = false;
}

void LinkWithRoom(Slab* slab) {
    SizeClass& owner = *slab->owner;
    slab->prev = nullptr;
    slab->next = owner.withRoom;
    if (owner.withRoom != nullptr) {
        owner.withRoom->prev = slab;
    }
    owner.withRoom = slab;
    slab->hasRoom = true;
}

void UnlinkWithRoom(Slab* slab) {
    SizeClass& owner = *slab->owner;
    (slab->prev != nullptr ? slab->prev->next : owner.withRoom) = slab->next;
    if (slab->next != nullptr) {
        slab->next->prev = slab->prev;
    }
    slab->prev = slab->next = nullptr;
    slab->hasRoom = false;
}

Slab* NewSlab(SizeClass& owner) {
    Slab* slab = owner.spare;
    if (slab != nullptr) {
        owner.spare = nullptr;
    } else {
        slab = static_cast<Slab*>(MapAligned());
        ++State().slabs;
    }
    Reset(slab, &owner);
    LinkWithRoom(slab);
    return slab;
}

void Release(Slab* slab) {
    SizeClass& owner = *slab->owner;
    UnlinkWithRoom(slab);
    if (owner.spare == nullptr) {
        owner.spare = slab;  // one kept, so a class hovering at a slab's edge does not map and unmap
        return;
    }
    munmap(slab, kSlabBytes);
    --State().slabs;
}

constexpr bool kPooled = !kAddressSanitizer;

bool Pooled(std::size_t bytes) {
    return kPooled && bytes != 0 && bytes <= ObjectPool::kMaxPooledBytes;
}

}  // namespace

void* ObjectPool::Allocate(std::size_t bytes) {
    if (!Pooled(bytes)) {
        return ::operator new(bytes);
    }
    SizeClass& owner = State().classes[(bytes - 1) / kGranule];
    Slab* slab = owner.withRoom != nullptr ? owner.withRoom : NewSlab(owner);
    void* cell;
    if (slab->freeCells != nullptr) {
        cell = slab->freeCells;
        slab->freeCells = slab->freeCells->next;
    } else {
        cell = slab->unused;
        slab->unused += owner.cellBytes;
    }
    ++slab->live;
    ++State().live;
    if (slab->freeCells == nullptr && slab->unused == slab->end) {
        UnlinkWithRoom(slab);
    }
    return cell;
}

void ObjectPool::Free(void* object, std::size_t bytes) noexcept {
    if (object == nullptr) {
        return;
    }
    if (!Pooled(bytes)) {
        ::operator delete(object);
        return;
    }
    Slab* slab = SlabOf(object);
    auto* cell = static_cast<FreeCell*>(object);
    cell->next = slab->freeCells;
    slab->freeCells = cell;
    --slab->live;
    --State().live;
    if (!slab->hasRoom) {
        LinkWithRoom(slab);
    }
    if (slab->live == 0) {
        Release(slab);
    }
}

ObjectPool::Stats ObjectPool::stats() {
    return {State().slabs, State().live};
}

bool ObjectPool::pooled() {
    return kPooled;
}

}  // namespace engine::detail
