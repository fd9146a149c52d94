#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace DaxFramework {

// A single-producer, single-consumer byte ring between the main thread and the I/O thread.
// The two positions only grow; each side writes its own and reads the other's with
// acquire, so neither side takes a lock. The sockets use one per direction to hand bytes
// over without either thread waiting for the other.
class ByteRing {
  public:
    explicit ByteRing(size_t capacity) : m_Bytes(capacity) {}

    size_t Capacity() const { return m_Bytes.size(); }
    size_t Used() const {
        return static_cast<size_t>(m_WriteAt.load(std::memory_order_acquire) -
                                   m_ReadAt.load(std::memory_order_acquire));
    }
    size_t Free() const { return Capacity() - Used(); }
    bool Empty() const { return Used() == 0; }

    // Producer: copies as many bytes as fit; returns how many.
    size_t Write(std::span<const uint8_t> bytes) {
        const uint64_t at = m_WriteAt.load(std::memory_order_relaxed);
        const size_t count = std::min(bytes.size(), Capacity() - static_cast<size_t>(at - ReadAt()));
        const size_t offset = static_cast<size_t>(at % Capacity());
        const size_t first = std::min(count, Capacity() - offset);
        if (first > 0) {
            std::memcpy(m_Bytes.data() + offset, bytes.data(), first);
        }
        if (count > first) {
            std::memcpy(m_Bytes.data(), bytes.data() + first, count - first);
        }
        m_WriteAt.store(at + count, std::memory_order_release);
        return count;
    }
    // Producer: the contiguous free space at the write position (filled in place, then
    // published with Commit).
    std::span<uint8_t> WritableSpan() {
        const uint64_t at = m_WriteAt.load(std::memory_order_relaxed);
        const size_t free = Capacity() - static_cast<size_t>(at - ReadAt());
        const size_t offset = static_cast<size_t>(at % Capacity());
        return {m_Bytes.data() + offset, std::min(free, Capacity() - offset)};
    }
    void Commit(size_t count) {
        m_WriteAt.store(m_WriteAt.load(std::memory_order_relaxed) + count, std::memory_order_release);
    }

    // Consumer: the contiguous readable bytes at the read position (released with Consume).
    std::span<const uint8_t> ReadableSpan() const {
        const uint64_t at = m_ReadAt.load(std::memory_order_relaxed);
        const size_t used = static_cast<size_t>(m_WriteAt.load(std::memory_order_acquire) - at);
        const size_t offset = static_cast<size_t>(at % Capacity());
        return {m_Bytes.data() + offset, std::min(used, Capacity() - offset)};
    }
    void Consume(size_t count) {
        m_ReadAt.store(m_ReadAt.load(std::memory_order_relaxed) + count, std::memory_order_release);
    }
    // Consumer: copies up to out.size() bytes out; returns how many.
    size_t Read(std::span<uint8_t> out) {
        size_t done = 0;
        while (done < out.size()) {
            std::span<const uint8_t> part = ReadableSpan();
            const size_t count = std::min(part.size(), out.size() - done);
            if (count == 0) {
                break;
            }
            std::memcpy(out.data() + done, part.data(), count);
            Consume(count);
            done += count;
        }
        return done;
    }

  private:
    uint64_t ReadAt() const { return m_ReadAt.load(std::memory_order_acquire); }

    std::vector<uint8_t> m_Bytes;
    alignas(64) std::atomic<uint64_t> m_WriteAt{0};
    alignas(64) std::atomic<uint64_t> m_ReadAt{0};
};

}  // namespace DaxFramework
