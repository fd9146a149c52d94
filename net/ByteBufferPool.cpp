// The process-wide pool of ByteBuffer objects and small arrays.
//
// The shared pool (m_Pool of idle objects and the five size caches of idle arrays) lives
// under one lock. Every thread keeps a small front cache before it and takes the lock only
// to move a batch at a time: with one locked step per call, threads exchanging message
// buffers spend most of their time on the contended lock. The front cache also keeps a
// released object together with its array when the array has one of the cached sizes,
// since the next request of that size would pair the two up again anyway, and hands such
// pairs to the shared pool in whole batches: when one thread takes buffers and another
// releases them (the I/O thread fills, the main thread reads), the taker then gets a batch
// of ready buffers per locked step instead of taking the lock for every array.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "net/ByteBuffer.h"
#include "net/GQueue.h"

namespace DaxFramework {
namespace {

constexpr size_t kLocalMax = 64;  // per-thread cap of each list of the front cache
constexpr size_t kBatch = 32;     // moved from the shared pool in one locked step

int SizeClass(size_t len) {
    switch (len) {
        case 16:
            return 0;
        case 32:
            return 1;
        case 64:
            return 2;
        case 128:
            return 3;
        case 256:
            return 4;
        default:
            return -1;
    }
}

struct LocalCache;

// Set once a thread's front cache is gone, so a buffer released during that thread's
// later exit steps goes straight to the shared pool instead of reviving the cache.
thread_local bool t_cacheGone = false;
thread_local LocalCache* t_local = nullptr;

struct SharedPool {
    std::mutex m_Lock;
    GQueue<ByteBuffer*> m_Pool{128, true};
    GQueue<std::vector<uint8_t>> list[ByteBuffer::kCachedSizes] = {
        {128, true}, {128, true}, {128, true}, {128, true}, {128, true}};
    // Idle objects still holding an array of the matching size, in the batches threads
    // spilled them in.
    std::vector<std::vector<ByteBuffer*>> armed[ByteBuffer::kCachedSizes];
    // The sizes of `armed`, read without the lock so a thread need not take it to learn
    // that there is nothing to take.
    std::atomic<size_t> armedBatches[ByteBuffer::kCachedSizes] = {};
    std::vector<LocalCache*> locals;
    int64_t retiredGets = 0;
    int64_t retiredReleases = 0;
    std::atomic<int64_t> created{0};
};

// Never destroyed: threads return their front caches here when they exit, whatever the
// order of static destruction.
SharedPool& Shared() {
    static SharedPool* pool = new SharedPool();
    return *pool;
}

}  // namespace

// Friend of ByteBuffer: reaches the storage of pooled objects.
struct BufferPool {
    static std::vector<uint8_t> Detach(ByteBuffer* buffer) {
        std::vector<uint8_t> array = std::move(buffer->m_Buf);
        buffer->m_Buf = std::vector<uint8_t>();
        buffer->m_Capacity = 0;
        return array;
    }
    static void Attach(ByteBuffer* buffer, std::vector<uint8_t> array) {
        buffer->SetStorage(std::move(array));
    }
    static void MarkPooled(ByteBuffer* buffer) { buffer->isPool = true; }
    static bool HasStorage(const ByteBuffer* buffer) { return !buffer->m_Buf.empty(); }

    static ByteBuffer::Ptr Get(int32_t capacity);
    static void Release(ByteBuffer* buffer);
    static std::vector<uint8_t> TakeArray(int32_t len);
    static void GiveArray(std::vector<uint8_t> data);
};

namespace {

struct LocalCache {
    std::vector<ByteBuffer*> armed[ByteBuffer::kCachedSizes];  // idle objects holding an array of that size
    std::vector<ByteBuffer*> bare;                             // idle objects without storage
    std::vector<std::vector<uint8_t>> arrays[ByteBuffer::kCachedSizes];
    // Written only by the owning thread; read by GetPoolStats from any thread.
    std::atomic<int64_t> gets{0};
    std::atomic<int64_t> releases{0};

    LocalCache() {
        auto& shared = Shared();
        std::lock_guard lock(shared.m_Lock);
        shared.locals.push_back(this);
    }

    ~LocalCache() {
        auto& shared = Shared();
        std::lock_guard lock(shared.m_Lock);
        for (int i = 0; i < ByteBuffer::kCachedSizes; ++i) {
            if (!armed[i].empty()) {
                shared.armed[i].push_back(std::move(armed[i]));
                shared.armedBatches[i].store(shared.armed[i].size(), std::memory_order_relaxed);
            }
            for (auto& array : arrays[i]) {
                shared.list[i].enqueue(std::move(array));
            }
        }
        for (ByteBuffer* buffer : bare) {
            shared.m_Pool.enqueue(buffer);
        }
        shared.retiredGets += gets.load(std::memory_order_relaxed);
        shared.retiredReleases += releases.load(std::memory_order_relaxed);
        std::erase(shared.locals, this);
        t_cacheGone = true;
        t_local = nullptr;
    }

    static void Bump(std::atomic<int64_t>& counter) {
        counter.store(counter.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }

    // An idle object without storage: a bare one, one borrowed from another size's list,
    // or a batch from the shared pool (oldest first, so the shared pool stays a FIFO).
    ByteBuffer* TakeObject() {
        if (bare.empty()) {
            for (int i = 0; i < ByteBuffer::kCachedSizes; ++i) {
                if (!armed[i].empty()) {
                    ByteBuffer* buffer = armed[i].back();
                    armed[i].pop_back();
                    GiveLooseArray(i, BufferPool::Detach(buffer));
                    return buffer;
                }
            }
            auto& shared = Shared();
            std::lock_guard lock(shared.m_Lock);
            if (shared.m_Pool.size() == 0) {
                UnpackSharedArmed(shared);
            }
            while (shared.m_Pool.size() > 0 && bare.size() < kBatch) {
                bare.push_back(shared.m_Pool.dequeue());
            }
            std::reverse(bare.begin(), bare.end());
        }
        if (bare.empty()) {
            return nullptr;
        }
        ByteBuffer* buffer = bare.back();
        bare.pop_back();
        return buffer;
    }

    void GiveLooseArray(int index, std::vector<uint8_t> array) {
        arrays[index].push_back(std::move(array));
        if (arrays[index].size() > kLocalMax) {
            auto& shared = Shared();
            std::lock_guard lock(shared.m_Lock);
            for (size_t i = 0; i < kLocalMax / 2; ++i) {
                shared.list[index].enqueue(std::move(arrays[index][i]));
            }
            arrays[index].erase(arrays[index].begin(), arrays[index].begin() + kLocalMax / 2);
        }
    }

    // With the shared lock held and no bare object left there: one batch of ready pairs goes
    // back to being objects and arrays, so an object for another size is reused, not made.
    static void UnpackSharedArmed(SharedPool& shared) {
        for (int i = 0; i < ByteBuffer::kCachedSizes; ++i) {
            if (!shared.armed[i].empty()) {
                for (ByteBuffer* buffer : shared.armed[i].back()) {
                    shared.list[i].enqueue(BufferPool::Detach(buffer));
                    shared.m_Pool.enqueue(buffer);
                }
                shared.armed[i].pop_back();
                shared.armedBatches[i].store(shared.armed[i].size(), std::memory_order_relaxed);
                return;
            }
        }
    }

    // A batch of ready pairs of this size from the shared pool; false when there is none.
    bool RefillArmed(int index) {
        auto& shared = Shared();
        if (shared.armedBatches[index].load(std::memory_order_relaxed) == 0) {
            return false;
        }
        std::lock_guard lock(shared.m_Lock);
        if (shared.armed[index].empty()) {
            return false;
        }
        armed[index].swap(shared.armed[index].back());
        shared.armed[index].pop_back();
        shared.armedBatches[index].store(shared.armed[index].size(), std::memory_order_relaxed);
        return true;
    }

    void SpillArmed(int index) {
        std::vector<ByteBuffer*> batch(armed[index].begin(), armed[index].begin() + kLocalMax / 2);
        armed[index].erase(armed[index].begin(), armed[index].begin() + kLocalMax / 2);
        auto& shared = Shared();
        std::lock_guard lock(shared.m_Lock);
        shared.armed[index].push_back(std::move(batch));
        shared.armedBatches[index].store(shared.armed[index].size(), std::memory_order_relaxed);
    }

    void SpillBare() {
        auto& shared = Shared();
        std::lock_guard lock(shared.m_Lock);
        for (size_t i = 0; i < kLocalMax / 2; ++i) {
            shared.m_Pool.enqueue(bare[i]);
        }
        bare.erase(bare.begin(), bare.begin() + kLocalMax / 2);
    }
};

// The fast path reads a plain pointer (t_local); the owning thread_local object, with its
// guarded construction, is touched only the first time a thread uses the pool.

[[gnu::noinline]] LocalCache& InitLocal() {
    thread_local LocalCache cache;
    t_local = &cache;
    return cache;
}

inline LocalCache& Local() {
    LocalCache* local = t_local;
    if (local != nullptr) [[likely]] {
        return *local;
    }
    return InitLocal();
}

}  // namespace

std::vector<uint8_t> BufferPool::TakeArray(int32_t len) {
    const int index = SizeClass(static_cast<size_t>(len));
    if (index < 0) {
        return {};
    }
    if (!t_cacheGone) {
        auto& mine = Local().arrays[index];
        if (!mine.empty()) {
            std::vector<uint8_t> array = std::move(mine.back());
            mine.pop_back();
            return array;
        }
    }
    auto& shared = Shared();
    std::lock_guard lock(shared.m_Lock);
    return shared.list[index].dequeue();
}

void BufferPool::GiveArray(std::vector<uint8_t> data) {
    const int index = SizeClass(data.size());
    if (index < 0) {
        return;
    }
    if (t_cacheGone) {
        auto& shared = Shared();
        std::lock_guard lock(shared.m_Lock);
        shared.list[index].enqueue(std::move(data));
        return;
    }
    Local().GiveLooseArray(index, std::move(data));
}

ByteBuffer::Ptr BufferPool::Get(int32_t capacity) {
    const int32_t size = std::max(ByteBuffer::FixLength(capacity), 16);
    const int index = SizeClass(static_cast<size_t>(size));
    ByteBuffer* buffer = nullptr;
    if (t_cacheGone) {
        auto& shared = Shared();
        std::lock_guard lock(shared.m_Lock);
        buffer = shared.m_Pool.dequeue();
        ++shared.retiredGets;
    } else {
        LocalCache& local = Local();
        LocalCache::Bump(local.gets);
        if (index >= 0 && (!local.armed[index].empty() || local.RefillArmed(index))) {
            buffer = local.armed[index].back();
            local.armed[index].pop_back();
            return ByteBuffer::Ptr(buffer);
        }
        buffer = local.TakeObject();
    }
    if (buffer == nullptr) {
        buffer = new ByteBuffer(size);
        MarkPooled(buffer);
        Shared().created.fetch_add(1, std::memory_order_relaxed);
        return ByteBuffer::Ptr(buffer);
    }
    std::vector<uint8_t> array = TakeArray(size);
    if (array.empty()) {
        array.resize(static_cast<size_t>(size));
    }
    Attach(buffer, std::move(array));
    return ByteBuffer::Ptr(buffer);
}

void BufferPool::Release(ByteBuffer* buffer) {
    buffer->Clear();
    const int index = HasStorage(buffer) ? SizeClass(static_cast<size_t>(buffer->GetCapacity())) : -1;
    if (t_cacheGone) {
        buffer->Dispose();
        auto& shared = Shared();
        std::lock_guard lock(shared.m_Lock);
        shared.m_Pool.enqueue(buffer);
        ++shared.retiredReleases;
        return;
    }
    LocalCache& local = Local();
    LocalCache::Bump(local.releases);
    if (index >= 0) {
        local.armed[index].push_back(buffer);
        if (local.armed[index].size() > kLocalMax) {
            local.SpillArmed(index);
        }
        return;
    }
    buffer->Dispose();  // an array of another size is dropped
    local.bare.push_back(buffer);
    if (local.bare.size() > kLocalMax) {
        local.SpillBare();
    }
}

ByteBuffer::Ptr ByteBuffer::GetFromPool(int32_t capacity) {
    return BufferPool::Get(capacity);
}

std::vector<uint8_t> ByteBuffer::GetCache(int32_t len) {
    return BufferPool::TakeArray(len);
}

void ByteBuffer::PutCache(std::vector<uint8_t> data) {
    BufferPool::GiveArray(std::move(data));
}

void ByteBuffer::Dispose() {
    Clear();
    if (isPool && !m_Buf.empty()) {
        PutCache(std::move(m_Buf));
    }
    m_Buf = std::vector<uint8_t>();
    m_Capacity = 0;
}

void ByteBuffer::Releaser::operator()(ByteBuffer* buffer) const noexcept {
    if (buffer == nullptr) {
        return;
    }
    if (buffer->isPool) {
        BufferPool::Release(buffer);
    } else {
        delete buffer;
    }
}

ByteBuffer::PoolStats ByteBuffer::GetPoolStats() {
    auto& shared = Shared();
    std::lock_guard lock(shared.m_Lock);
    int64_t gets = shared.retiredGets;
    int64_t releases = shared.retiredReleases;
    for (const LocalCache* local : shared.locals) {
        gets += local->gets.load(std::memory_order_relaxed);
        releases += local->releases.load(std::memory_order_relaxed);
    }
    PoolStats stats;
    stats.created = shared.created.load(std::memory_order_relaxed);
    stats.inUse = gets - releases;
    stats.idle = stats.created - stats.inUse;
    return stats;
}

}  // namespace DaxFramework
