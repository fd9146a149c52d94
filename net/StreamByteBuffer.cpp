/*
 * Encodes values by appending to a byte vector and decodes them by moving a read position over
 * one. Writes pass NeedWriter first and reads go through Take, so the mode and bounds checks sit
 * in these two places. Values carry no type tags, so a reader must ask for the same types in the
 * order they were written. The mode is set at construction and changes only when Close ends both
 * uses.
 */
#include "net/StreamByteBuffer.h"

#include <bit>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "net/ByteBuffer.h"

namespace DaxFramework {

StreamByteBuffer::StreamByteBuffer() : state_(State::Writing) {}

StreamByteBuffer::StreamByteBuffer(std::vector<uint8_t> data)
    : stream(std::move(data)), state_(State::Reading) {}

void StreamByteBuffer::NeedWriter() const {
    if (state_ != State::Writing) {
        throw ByteBufferError(state_ == State::Closed ? "StreamByteBuffer: the buffer is closed"
                                                      : "StreamByteBuffer: write on a readable buffer");
    }
}

const uint8_t* StreamByteBuffer::Take(size_t count) {
    if (state_ != State::Reading) {
        throw ByteBufferError(state_ == State::Closed ? "StreamByteBuffer: the buffer is closed"
                                                      : "StreamByteBuffer: read on a writable buffer");
    }
    // Written as a subtraction because readPos_ never passes the size, whereas adding a huge count
    // could wrap. With 10 bytes and readPos_ at 8, a count of 4 exceeds the 2 left and throws,
    // leaving the position unchanged.
    if (count > stream.size() - readPos_) {
        throw ByteBufferError(engine::Concat("StreamByteBuffer: read of ", count, " bytes at ", readPos_,
                                             " passes the end of ", stream.size(), " bytes"));
    }
    const uint8_t* at = stream.data() + readPos_;
    readPos_ += count;
    return at;
}

void StreamByteBuffer::PutLittle(uint64_t value, int bytes) {
    NeedWriter();
    for (int i = 0; i < bytes; ++i) {
        // Lowest byte first: 0x01020304 in 4 bytes is stored as 04 03 02 01.
        stream.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

uint64_t StreamByteBuffer::GetLittle(int bytes) {
    const uint8_t* at = Take(static_cast<size_t>(bytes));
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        // Widened before the shift, since a byte promoted to a 32-bit int could not be shifted by
        // 32 or more for 8-byte values.
        value |= uint64_t{at[i]} << (8 * i);
    }
    return value;
}

void StreamByteBuffer::WriteByte(uint8_t value) {
    PutLittle(value, 1);
}
void StreamByteBuffer::WriteShort(uint16_t value) {
    PutLittle(value, 2);
}
void StreamByteBuffer::WriteInt(int32_t value) {
    PutLittle(static_cast<uint32_t>(value), 4);
}
void StreamByteBuffer::WriteLong(int64_t value) {
    PutLittle(static_cast<uint64_t>(value), 8);
}

// Floating-point values are stored with their bytes reversed relative to the integers.
void StreamByteBuffer::WriteFloat(float value) {
    NeedWriter();
    const auto bits = std::bit_cast<uint32_t>(value);
    // Highest byte first: 1.0f has the bits 0x3F800000 and is stored as 3F 80 00 00.
    for (int i = 3; i >= 0; --i) {
        stream.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    }
}

void StreamByteBuffer::WriteDouble(double value) {
    NeedWriter();
    const auto bits = std::bit_cast<uint64_t>(value);
    for (int i = 7; i >= 0; --i) {
        stream.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    }
}

void StreamByteBuffer::WriteString(std::string_view value) {
    NeedWriter();
    // Declared outside the if because value may view it until the bytes are appended.
    std::string repaired;
    if (!engine::Utf8::IsValid(value)) {
        repaired = engine::Utf8::Sanitize(value);
        value = repaired;
    }
    // Checked after the repair, which can change the length, and before anything is appended, so a
    // refused string leaves the stream as it was.
    if (value.size() > 65535) {
        throw ByteBufferError(
            engine::Concat("StreamByteBuffer: string of ", value.size(),
                           " UTF-8 bytes does not fit the 16-bit length field (at most 65535)"));
    }
    PutLittle(value.size(), 2);
    stream.insert(stream.end(), value.begin(), value.end());
}

void StreamByteBuffer::WriteBytes(const std::vector<uint8_t>& value) {
    NeedWriter();
    if (value.size() > 0x7FFFFFFF) {
        throw ByteBufferError("StreamByteBuffer: byte array too large for its 32-bit count");
    }
    PutLittle(value.size(), 4);
    stream.insert(stream.end(), value.begin(), value.end());
}

uint8_t StreamByteBuffer::ReadByte() {
    return static_cast<uint8_t>(GetLittle(1));
}
uint16_t StreamByteBuffer::ReadShort() {
    return static_cast<uint16_t>(GetLittle(2));
}
int32_t StreamByteBuffer::ReadInt() {
    return static_cast<int32_t>(static_cast<uint32_t>(GetLittle(4)));
}
int64_t StreamByteBuffer::ReadLong() {
    return static_cast<int64_t>(GetLittle(8));
}

float StreamByteBuffer::ReadFloat() {
    const uint8_t* at = Take(4);
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) {
        bits = (bits << 8) | at[i];
    }
    return std::bit_cast<float>(bits);
}

double StreamByteBuffer::ReadDouble() {
    const uint8_t* at = Take(8);
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) {
        bits = (bits << 8) | at[i];
    }
    return std::bit_cast<double>(bits);
}

std::string StreamByteBuffer::ReadString() {
    const auto length = static_cast<size_t>(GetLittle(2));
    // The length prefix is already consumed here, so a string cut short throws with the position
    // just after its prefix.
    const uint8_t* at = Take(length);
    std::string_view raw(reinterpret_cast<const char*>(at), length);
    return engine::Utf8::IsValid(raw) ? std::string(raw) : engine::Utf8::Sanitize(raw);
}

std::vector<uint8_t> StreamByteBuffer::ReadBytes() {
    const auto length = static_cast<int32_t>(static_cast<uint32_t>(GetLittle(4)));
    // A count of 0xFFFFFFFF arrives as -1 and is refused before the cast to size_t could make it a
    // huge value.
    if (length < 0) {
        throw ByteBufferError(engine::Concat("StreamByteBuffer: negative byte array length ", length));
    }
    const uint8_t* at = Take(static_cast<size_t>(length));
    return std::vector<uint8_t>(at, at + length);
}

std::vector<uint8_t> StreamByteBuffer::ToBytes() const {
    // Only a writer can be copied out; it stays writable, so more can be appended afterwards.
    NeedWriter();
    return stream;
}

void StreamByteBuffer::Close() {
    state_ = State::Closed;
    stream = std::vector<uint8_t>();
    readPos_ = 0;
}

}  // namespace DaxFramework
