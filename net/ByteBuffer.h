#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace DaxFramework {

// Raised when a caller breaks a precondition of ByteBuffer: a fixed-width write without
// room, a read past the write position, a string too long for its length field, bad
// offsets. The buffer is left as it was before the refused operation.
class ByteBufferError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The message buffer of the networking library: a growable byte array with independent
// read and write positions, big-endian fixed-width fields, length-prefixed UTF-8 strings
// and a process-wide pool of buffer objects and small arrays.
//
// Buffers are held through ByteBuffer::Ptr. Releasing the Ptr disposes the buffer; a pooled
// buffer then returns to the pool. Dispose() may also be called early (it is idempotent);
// the object itself goes back to the pool only when its Ptr is released, so a stale second
// Dispose can never touch a buffer that the pool has already handed to someone else.
class ByteBuffer {
  public:
    struct Releaser {
        void operator()(ByteBuffer* buffer) const noexcept;
    };
    using Ptr = std::unique_ptr<ByteBuffer, Releaser>;

    // The exact array sizes the size cache keeps: 16, 32, 64, 128 and 256 bytes.
    static constexpr int kCachedSizes = 5;
    // Largest capacity a buffer may grow to.
    static constexpr int32_t kMaxCapacity = 1 << 30;

    struct PoolStats {
        int64_t created = 0;  // pooled buffer objects ever made
        int64_t inUse = 0;    // pooled objects handed out and not yet released
        int64_t idle = 0;     // pooled objects waiting in the pool
    };

    explicit ByteBuffer(int32_t capacity);
    // Takes the bytes over without copying them (pass an rvalue): read position 0, write
    // position and capacity = their length.
    explicit ByteBuffer(std::vector<uint8_t> bytes);
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;
    ~ByteBuffer() = default;

    static Ptr Allocate(int32_t capacity);
    static Ptr Allocate(std::vector<uint8_t> bytes);
    static Ptr GetFromPool(int32_t capacity);
    // An idle array of exactly len bytes from the size cache, or an empty vector.
    static std::vector<uint8_t> GetCache(int32_t len);
    // Keeps arrays of the five cached sizes; drops any other.
    static void PutCache(std::vector<uint8_t> data);
    static int32_t FixLength(int32_t length) {
        if (length <= 2) {
            return 2;
        }
        if (length > kMaxCapacity) {
            ThrowTooLong(length);
        }
        return length <= 8 ? 8 : static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(length)));
    }
    static PoolStats GetPoolStats();

    void Dispose();
    void Clear() {
        m_ReadIndex = 0;
        m_WriteIndex = 0;
        m_MarkReadIndex = 0;
        m_MarkWirteIndex = 0;
    }

    // Growing writes.
    void WriteByte(uint8_t value) {
        if (m_WriteIndex >= m_Capacity) {
            FixSize(int64_t{m_WriteIndex} + 1);
        }
        m_Buf[static_cast<size_t>(m_WriteIndex++)] = value;
    }
    void WriteBytes(std::span<const uint8_t> bytes, int32_t startIndex, int32_t length);
    void WriteBytes(std::span<const uint8_t> bytes, int32_t length);
    void WriteBytes(std::span<const uint8_t> bytes) {
        if (m_WriteIndex >= 0 && bytes.size() <= static_cast<size_t>(m_Capacity - m_WriteIndex)) {
            if (!bytes.empty()) {
                std::memcpy(m_Buf.data() + m_WriteIndex, bytes.data(), bytes.size());
            }
            m_WriteIndex += static_cast<int32_t>(bytes.size());
            return;
        }
        WriteBytesGrowing(bytes);
    }
    void WriteBuffer(const ByteBuffer& buff);
    // Signed 16-bit byte count, then the UTF-8 bytes. The count needs room already; the
    // bytes grow the array. More than 32767 bytes is refused.
    void WriteUTF8String(std::string_view content);

    // Fixed-width writes: they need the room already (size the buffer first).
    void WriteBoolean(bool value) {
        uint8_t* at = Room(1, "WriteBoolean");
        at[0] = value ? 1 : 0;
        m_WriteIndex += 1;
    }
    void WriteShort(int16_t value) { WriteChar(static_cast<uint16_t>(value)); }
    void WriteChar(uint16_t value) {
        uint8_t* at = Room(2, "WriteChar");
        at[0] = static_cast<uint8_t>(value >> 8);
        at[1] = static_cast<uint8_t>(value);
        m_WriteIndex += 2;
    }
    void WriteInt(int32_t value) {
        uint8_t* at = Room(4, "WriteInt");
        PutBig(at, static_cast<uint64_t>(static_cast<uint32_t>(value)), 4);
        m_WriteIndex += 4;
    }
    void WriteLong(int64_t value) {
        uint8_t* at = Room(8, "WriteLong");
        PutBig(at, static_cast<uint64_t>(value), 8);
        m_WriteIndex += 8;
    }

    uint8_t ReadByte() { return *Take(1, "ReadByte"); }
    bool ReadBoolean() { return *Take(1, "ReadBoolean") != 0; }
    int16_t ReadShort() { return static_cast<int16_t>(ReadChar()); }
    uint16_t ReadChar() {
        const uint8_t* at = Take(2, "ReadChar");
        return static_cast<uint16_t>((at[0] << 8) | at[1]);
    }
    int32_t ReadInt() { return static_cast<int32_t>(static_cast<uint32_t>(GetBig(Take(4, "ReadInt"), 4))); }
    int64_t ReadLong() { return static_cast<int64_t>(GetBig(Take(8, "ReadLong"), 8)); }
    std::vector<uint8_t> ReadBytes(int32_t len);
    int32_t ReadBytes(std::span<uint8_t> dest);
    void ReadBytes(std::span<uint8_t> dest, int32_t offset, int32_t len) {
        if (offset < 0 || len < 0 || static_cast<size_t>(offset) + static_cast<size_t>(len) > dest.size()) {
            ThrowRange(offset, len, dest.size());
        }
        const uint8_t* at = Take(len, "ReadBytes");
        if (len > 0) {
            std::memcpy(dest.data() + offset, at, static_cast<size_t>(len));
        }
    }
    // Invalid UTF-8 sequences come back as U+FFFD.
    std::string ReadUTF8String();
    void Skip(int32_t len) { Take(len, "Skip"); }

    int32_t GetReadIndex() const { return m_ReadIndex; }
    int32_t GetWriterIndex() const { return m_WriteIndex; }
    int32_t ReadableBytes() const { return m_WriteIndex - m_ReadIndex; }
    void MarkReaderIndex() { m_MarkReadIndex = m_ReadIndex; }
    void ResetReaderIndex() { m_ReadIndex = m_MarkReadIndex; }
    void MarkWriterIndex() { m_MarkWirteIndex = m_WriteIndex; }
    void ResetWriterIndex() { m_WriteIndex = m_MarkWirteIndex; }
    uint8_t GetByte(int32_t index) const;
    std::span<uint8_t> GetBuffer() { return {m_Buf.data(), m_Buf.size()}; }
    std::span<const uint8_t> GetBuffer() const { return {m_Buf.data(), m_Buf.size()}; }
    int32_t GetCapacity() const { return m_Capacity; }
    bool IsPooled() const { return isPool; }
    // Bytes [0, write position): from the start of the storage, not from the read position.
    std::vector<uint8_t> ToArray() const;
    void DiscardReadBytes();
    // A new unpooled buffer holding a copy of the readable bytes.
    Ptr Copy() const;
    Ptr Clone() const { return Copy(); }

    // Moves the write position over bytes a caller filled through GetBuffer().
    void AdvanceWriter(int32_t count) {
        if (count < 0) {
            ThrowRoom(count, "AdvanceWriter");
        }
        Room(count, "AdvanceWriter");
        m_WriteIndex += count;
    }

  private:
    friend struct BufferPool;

    void FixSize(int64_t futureLen);
    void NeedRoom(int32_t bytes, const char* what) const {
        if (static_cast<int64_t>(m_WriteIndex) + bytes > m_Capacity || m_WriteIndex < 0) {
            ThrowRoom(bytes, what);
        }
    }
    void NeedReadable(int32_t bytes, const char* what) const {
        if (bytes < 0 || m_ReadIndex < 0 || static_cast<int64_t>(m_ReadIndex) + bytes > m_WriteIndex) {
            ThrowReadable(bytes, what);
        }
    }
    uint8_t* Room(int32_t bytes, const char* what) {
        NeedRoom(bytes, what);
        return m_Buf.data() + m_WriteIndex;
    }
    const uint8_t* Take(int32_t bytes, const char* what) {
        NeedReadable(bytes, what);
        const uint8_t* at = m_Buf.data() + m_ReadIndex;
        m_ReadIndex += bytes;
        return at;
    }
    static void PutBig(uint8_t* at, uint64_t value, int bytes) {
        for (int i = bytes - 1; i >= 0; --i) {
            at[i] = static_cast<uint8_t>(value);
            value >>= 8;
        }
    }
    static uint64_t GetBig(const uint8_t* at, int bytes) {
        uint64_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            value = (value << 8) | at[i];
        }
        return value;
    }
    [[noreturn]] void ThrowRoom(int32_t bytes, const char* what) const;
    [[noreturn]] void ThrowReadable(int32_t bytes, const char* what) const;
    [[noreturn]] static void ThrowTooLong(int64_t length);
    [[noreturn]] static void ThrowRange(int32_t offset, int32_t len, size_t size);
    void WriteBytesGrowing(std::span<const uint8_t> bytes);
    void SetStorage(std::vector<uint8_t> storage) {
        m_Buf = std::move(storage);
        m_Capacity = static_cast<int32_t>(m_Buf.size());
    }

    std::vector<uint8_t> m_Buf;
    int32_t m_ReadIndex = 0;
    int32_t m_WriteIndex = 0;
    int32_t m_MarkReadIndex = 0;
    int32_t m_MarkWirteIndex = 0;
    int32_t m_Capacity = 0;
    bool isPool = false;
};

}  // namespace DaxFramework
