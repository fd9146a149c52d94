/*
 * Implements a growable byte buffer with separate read and write positions: writes append at
 * m_WriteIndex, reads consume from m_ReadIndex, and the bytes between the two are the readable
 * part. The writers here call FixSize, which may replace the array with a larger one, so pointers
 * into it must not be kept across a write. Ranges that do not fit raise ByteBufferError before a
 * position moves. DiscardReadBytes reclaims the consumed space at the front.
 */
#include "net/ByteBuffer.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "net/Bits.h"

namespace DaxFramework {

ByteBuffer::ByteBuffer(int32_t capacity) {
    if (capacity < 0 || capacity > kMaxCapacity) {
        throw ByteBufferError(engine::Concat("ByteBuffer: invalid capacity ", capacity));
    }
    SetStorage(std::vector<uint8_t>(static_cast<size_t>(capacity)));
}

ByteBuffer::ByteBuffer(std::vector<uint8_t> bytes) {
    if (bytes.size() > static_cast<size_t>(kMaxCapacity)) {
        throw ByteBufferError(
            engine::Concat("ByteBuffer: ", bytes.size(), " bytes exceed the largest capacity"));
    }
    // The size is taken before the vector is moved away. The whole array counts as written, so a
    // following write appends after it.
    m_WriteIndex = static_cast<int32_t>(bytes.size());
    SetStorage(std::move(bytes));
}

ByteBuffer::Ptr ByteBuffer::Allocate(int32_t capacity) {
    return Ptr(new ByteBuffer(capacity));
}

ByteBuffer::Ptr ByteBuffer::Allocate(std::vector<uint8_t> bytes) {
    return Ptr(new ByteBuffer(std::move(bytes)));
}

void ByteBuffer::ThrowRoom(int32_t bytes, const char* what) const {
    throw ByteBufferError(engine::Concat("ByteBuffer: ", what, " of ", bytes, " bytes at write position ",
                                         m_WriteIndex, " passes the capacity ", m_Capacity));
}

void ByteBuffer::ThrowReadable(int32_t bytes, const char* what) const {
    throw ByteBufferError(engine::Concat("ByteBuffer: ", what, " of ", bytes, " bytes at read position ",
                                         m_ReadIndex, " passes the write position ", m_WriteIndex));
}

void ByteBuffer::ThrowTooLong(int64_t length) {
    throw ByteBufferError(engine::Concat("ByteBuffer: length ", length, " exceeds the largest capacity"));
}

void ByteBuffer::FixSize(int64_t futureLen) {
    if (m_Capacity >= futureLen) {
        return;
    }
    if (futureLen > kMaxCapacity) {
        throw ByteBufferError(
            engine::Concat("ByteBuffer: growing to ", futureLen, " bytes exceeds the largest capacity"));
    }
    // Growth doubles the result of FixLength, in 64 bits so that the doubling cannot overflow. A
    // capacity of 2 asked for 3 bytes becomes 4; asked for 5, it becomes twice FixLength(5)
    // instead.
    int64_t capacity = m_Capacity <= 2 ? 4 : 2 * int64_t{FixLength(m_Capacity)};
    if (capacity < futureLen) {
        capacity = 2 * int64_t{FixLength(static_cast<int32_t>(futureLen))};
    }
    // The cap cannot cut below the request, because futureLen was already checked against
    // kMaxCapacity.
    capacity = std::min<int64_t>(capacity, kMaxCapacity);
    std::vector<uint8_t> grown(static_cast<size_t>(capacity));
    // The whole old array is copied, not just the readable part, so the read and write positions
    // keep their meaning.
    std::copy(m_Buf.begin(), m_Buf.end(), grown.begin());
    // The old array is not offered to the size cache: a grown buffer is rare and the copy
    // keeps the rule that the cache only ever receives arrays from disposal.
    SetStorage(std::move(grown));
}

void ByteBuffer::WriteBytes(std::span<const uint8_t> bytes, int32_t startIndex, int32_t length) {
    // Negative values are rejected first because the casts to size_t would turn them into huge
    // numbers.
    if (startIndex < 0 || length < 0 ||
        static_cast<size_t>(startIndex) + static_cast<size_t>(length) > bytes.size()) {
        throw ByteBufferError(engine::Concat("ByteBuffer: WriteBytes range ", startIndex, "+", length,
                                             " is outside an array of ", bytes.size()));
    }
    if (length == 0) {
        return;
    }
    // Widened to 64 bits before adding, so a sum beyond the int32_t range reaches the capacity
    // check in FixSize instead of overflowing.
    FixSize(int64_t{m_WriteIndex} + length);
    std::memcpy(m_Buf.data() + m_WriteIndex, bytes.data() + startIndex, static_cast<size_t>(length));
    m_WriteIndex += length;
}

void ByteBuffer::WriteBytes(std::span<const uint8_t> bytes, int32_t length) {
    WriteBytes(bytes, 0, length);
}

void ByteBuffer::WriteBytesGrowing(std::span<const uint8_t> bytes) {
    // Checked before the size is narrowed to int32_t for WriteBytes.
    if (bytes.size() > static_cast<size_t>(kMaxCapacity)) {
        throw ByteBufferError("ByteBuffer: WriteBytes of an array larger than the largest capacity");
    }
    WriteBytes(bytes, 0, static_cast<int32_t>(bytes.size()));
}

// Appends the readable part of buff without moving its read position, so one source can be written
// to several buffers.
void ByteBuffer::WriteBuffer(const ByteBuffer& buff) {
    int32_t readable = buff.ReadableBytes();
    if (readable <= 0) {
        return;
    }
    WriteBytes(buff.GetBuffer(), buff.m_ReadIndex, readable);
}

void ByteBuffer::WriteUTF8String(std::string_view content) {
    // Declared outside the if because content becomes a view of it and must stay valid until the
    // memcpy.
    std::string repaired;
    if (!engine::Utf8::IsValid(content)) {
        repaired = engine::Utf8::Sanitize(content);
        content = repaired;
    }
    // Measured after the repair, since the repaired bytes are the ones stored. The limit is 32767
    // and not 65535 because ReadUTF8String takes the length as signed and rejects negative values.
    if (content.size() > 32767) {
        throw ByteBufferError(
            engine::Concat("ByteBuffer: string of ", content.size(),
                           " UTF-8 bytes does not fit the 16-bit length field (at most 32767)"));
    }
    const auto length = static_cast<int32_t>(content.size());
    NeedRoom(2, "WriteUTF8String length");
    // One growth covers prefix and text: "abc" at write position 10 needs 15 bytes, is stored as
    // 00 03 and three characters, and leaves the position at 15.
    FixSize(int64_t{m_WriteIndex} + 2 + length);
    Bits::Put16(m_Buf.data() + m_WriteIndex, static_cast<uint16_t>(length));
    std::memcpy(m_Buf.data() + m_WriteIndex + 2, content.data(), content.size());
    m_WriteIndex += 2 + length;
}

std::vector<uint8_t> ByteBuffer::ReadBytes(int32_t len) {
    NeedReadable(len, "ReadBytes");
    std::vector<uint8_t> out(m_Buf.begin() + m_ReadIndex, m_Buf.begin() + m_ReadIndex + len);
    m_ReadIndex += len;
    return out;
}

// A short read is not an error here: a destination of 8 with 5 readable bytes receives 5, and the
// return value says so. With nothing readable or an empty destination it returns 0.
int32_t ByteBuffer::ReadBytes(std::span<uint8_t> dest) {
    int32_t count =
        static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(dest.size()), ReadableBytes()));
    if (count <= 0) {
        return 0;
    }
    std::memcpy(dest.data(), m_Buf.data() + m_ReadIndex, static_cast<size_t>(count));
    m_ReadIndex += count;
    return count;
}

void ByteBuffer::ThrowRange(int32_t offset, int32_t len, size_t size) {
    throw ByteBufferError(engine::Concat("ByteBuffer: ReadBytes range ", offset, "+", len,
                                         " is outside a destination of ", size));
}

std::string ByteBuffer::ReadUTF8String() {
    NeedReadable(2, "ReadUTF8String length");
    // Going through int16_t turns a prefix of FF FF into -1, which is rejected, rather than a
    // length of 65535.
    const int32_t length = static_cast<int16_t>(Bits::Get16(m_Buf.data() + m_ReadIndex));
    if (length < 0) {
        throw ByteBufferError(
            engine::Concat("ByteBuffer: ReadUTF8String found the negative length ", length));
    }
    // Tested before m_ReadIndex moves, so after a failure the position still stands on the length
    // prefix.
    if (int64_t{m_ReadIndex} + 2 + length > m_WriteIndex) {
        throw ByteBufferError(engine::Concat("ByteBuffer: ReadUTF8String of ", length,
                                             " bytes at read position ", m_ReadIndex + 2,
                                             " passes the write position ", m_WriteIndex));
    }
    std::string_view raw(reinterpret_cast<const char*>(m_Buf.data()) + m_ReadIndex + 2,
                         static_cast<size_t>(length));
    m_ReadIndex += 2 + length;
    return engine::Utf8::IsValid(raw) ? std::string(raw) : engine::Utf8::Sanitize(raw);
}

// The limit is the capacity, not the write position, so bytes past the written part can be fetched
// too. The read position does not move.
uint8_t ByteBuffer::GetByte(int32_t index) const {
    if (index < 0 || index >= m_Capacity) {
        throw ByteBufferError(
            engine::Concat("ByteBuffer: GetByte index ", index, " is outside the capacity ", m_Capacity));
    }
    return m_Buf[static_cast<size_t>(index)];
}

std::vector<uint8_t> ByteBuffer::ToArray() const {
    // The copy starts at index 0, so bytes that were already read are included, unlike in Copy.
    const int32_t end = std::clamp(m_WriteIndex, 0, m_Capacity);
    return std::vector<uint8_t>(m_Buf.begin(), m_Buf.begin() + end);
}

void ByteBuffer::DiscardReadBytes() {
    if (m_ReadIndex <= 0) {
        return;
    }
    const int32_t readable = m_WriteIndex - m_ReadIndex;
    if (readable > 0) {
        // The ranges can overlap, which memmove allows and memcpy does not: with read position 2
        // and write position 10, eight bytes move down by two.
        std::memmove(m_Buf.data(), m_Buf.data() + m_ReadIndex, static_cast<size_t>(readable));
    }
    const int32_t readIndex = m_ReadIndex;
    m_WriteIndex -= m_ReadIndex;
    if (m_WriteIndex < 0) {
        m_WriteIndex = 0;
        engine::Log::Warning(
            engine::Concat("DiscardReadBytes m_WriteIndex:", m_WriteIndex, " m_ReadIndex:", readIndex));
    }
    m_ReadIndex = 0;
    // The marks are positions in the layout before the move, so they are reset rather than
    // shifted.
    m_MarkReadIndex = 0;
    m_MarkWirteIndex = 0;
}

// Only unread bytes are carried over: read position 4 and write position 10 give a new buffer
// holding six bytes. With nothing to read, the result is an empty buffer of capacity 16.
ByteBuffer::Ptr ByteBuffer::Copy() const {
    const int32_t readable = ReadableBytes();
    if (m_Buf.empty() || readable <= 0) {
        return Allocate(16);
    }
    std::vector<uint8_t> bytes(m_Buf.begin() + m_ReadIndex, m_Buf.begin() + m_WriteIndex);
    return Allocate(std::move(bytes));
}

}  // namespace DaxFramework
