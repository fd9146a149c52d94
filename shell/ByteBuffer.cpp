/*
 * Implements the buffer as a three-state machine: writing, reading or closed. Each write first
 * passes RequireWritable and then grows data_ through Append or push_back, while each read goes
 * through Take, which checks the state and the bounds before it moves readPos_. Reads use
 * readData_ and readSize_ rather than data_, so the same code serves owned and borrowed bytes.
 * Moving from a buffer or closing it ends in Release, after which any read or write throws
 * ByteBufferError.
 */
#include "shell/ByteBuffer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "engine/core/LittleEndian.h"
#include "engine/core/Log.h"

namespace TvFramework {
namespace {

using engine::LoadLittle;
using engine::StoreLittle;

// Copies the float's bit pattern into an unsigned integer of the same size and emits it from the
// top byte down, so the result does not depend on the machine's byte order. For 1.0f the bits are
// 0x3F800000 and the shifts 24, 16, 8, 0 give 3F 80 00 00.
template <typename Float, typename Bits>
void StoreBigFloat(Float value, uint8_t* p) {
    const Bits bits = std::bit_cast<Bits>(value);
    for (size_t i = 0; i < sizeof(Bits); ++i) {
        p[i] = static_cast<uint8_t>(bits >> (8 * (sizeof(Bits) - 1 - i)));
    }
}

// Inverse of StoreBigFloat: each step shifts the earlier bytes up by eight and adds the next one,
// so the first byte ends up highest. The exact bits come back, NaN payloads and negative zero
// included.
template <typename Float, typename Bits>
Float LoadBigFloat(const uint8_t* p) {
    Bits bits = 0;
    for (size_t i = 0; i < sizeof(Bits); ++i) {
        bits = static_cast<Bits>((bits << 8) | p[i]);
    }
    return std::bit_cast<Float>(bits);
}

}  // namespace

ByteBuffer::ByteBuffer() : mode_(Mode::Write) {}

// data_ is declared before readData_ and readSize_ and so is initialised first; both then describe
// the vector after the move. Reordering the members would make them read an unconstructed vector.
ByteBuffer::ByteBuffer(std::vector<uint8_t> data)
    : mode_(Mode::Read), data_(std::move(data)), readData_(data_.data()), readSize_(data_.size()) {}

ByteBuffer ByteBuffer::Borrowing(std::span<const uint8_t> data) {
    // Passing an empty vector selects the reading constructor; a default-constructed buffer would
    // be in write mode. The read range is then pointed at the caller's bytes while data_ stays
    // empty.
    ByteBuffer buffer{std::vector<uint8_t>()};
    buffer.readData_ = data.data();
    buffer.readSize_ = data.size();
    return buffer;
}

// The member initialisers first make this a closed, empty buffer, so the assignment has a valid
// object to overwrite.
ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept {
    *this = std::move(other);
}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
    if (this != &other) {
        // Tells owned bytes from borrowed ones, and must be worked out before data_ is moved,
        // because the move changes what other.data_.data() returns. A borrowed pointer is carried
        // over unchanged.
        const bool ownsReadData = other.mode_ == Mode::Read && other.readData_ == other.data_.data();
        mode_ = other.mode_;
        readPos_ = other.readPos_;
        readSize_ = other.readSize_;
        data_ = std::move(other.data_);
        // A moved vector keeps its heap block, but re-point anyway so no pointer into the
        // source survives.
        readData_ = ownsReadData ? data_.data() : other.readData_;
        // Leaves the source closed, so using it later throws instead of reading bytes that now
        // belong to this buffer.
        other.Release();
    }
    return *this;
}

void ByteBuffer::RequireWritable(const char* operation) const {
    if (mode_ == Mode::Closed) {
        throw ByteBufferError(engine::Concat("ByteBuffer.", operation, ": the buffer is closed"));
    }
    if (mode_ != Mode::Write) {
        throw ByteBufferError(
            engine::Concat("ByteBuffer.", operation, ": the buffer is readable, not writable"));
    }
}

// The single gate for reading: returns a view of the next count bytes and steps past them. When it
// throws, the position has not moved.
std::span<const uint8_t> ByteBuffer::Take(size_t count, const char* operation) {
    if (mode_ == Mode::Closed) {
        throw ByteBufferError(engine::Concat("ByteBuffer.", operation, ": the buffer is closed"));
    }
    if (mode_ != Mode::Read) {
        throw ByteBufferError(
            engine::Concat("ByteBuffer.", operation, ": the buffer is writable, not readable"));
    }
    // Cannot wrap below zero, since readPos_ only advances by counts that passed the check below.
    // Comparing count with what is left also avoids an overflow in readPos_ + count: with 10 bytes
    // and position 8, a request for 4 sees 2 left and throws.
    const size_t left = readSize_ - readPos_;
    if (count > left) {
        throw ByteBufferError(engine::Concat("ByteBuffer.", operation, ": needs ", count, " bytes at offset ",
                                             readPos_, ", only ", left, " left"));
    }
    std::span<const uint8_t> out(readData_ + readPos_, count);
    readPos_ += count;
    return out;
}

void ByteBuffer::Append(const void* bytes, size_t count) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    data_.insert(data_.end(), p, p + count);
}

void ByteBuffer::WriteByte(uint8_t value) {
    RequireWritable("WriteByte");
    data_.push_back(value);
}

// Stores the low byte first, so 0x1234 is appended as 34 12.
void ByteBuffer::WriteShort(uint16_t value) {
    RequireWritable("WriteShort");
    uint8_t b[2];
    StoreLittle(value, b);
    Append(b, sizeof b);
}

void ByteBuffer::WriteInt(int32_t value) {
    RequireWritable("WriteInt");
    uint8_t b[4];
    StoreLittle(value, b);
    Append(b, sizeof b);
}

void ByteBuffer::WriteLong(int64_t value) {
    RequireWritable("WriteLong");
    uint8_t b[8];
    StoreLittle(value, b);
    Append(b, sizeof b);
}

void ByteBuffer::WriteFloat(float value) {
    RequireWritable("WriteFloat");
    uint8_t b[4];
    StoreBigFloat<float, uint32_t>(value, b);
    Append(b, sizeof b);
}

void ByteBuffer::WriteDouble(double value) {
    RequireWritable("WriteDouble");
    uint8_t b[8];
    StoreBigFloat<double, uint64_t>(value, b);
    Append(b, sizeof b);
}

void ByteBuffer::WriteString(std::string_view utf8) {
    RequireWritable("WriteString");
    // Checked before anything is appended, so a refused text leaves the buffer as it was. Exactly
    // 65,535 bytes still fit.
    if (utf8.size() > kMaxStringBytes) {
        throw ByteBufferError(engine::Concat("ByteBuffer.WriteString: text of ", utf8.size(),
                                             " bytes exceeds the 65535-byte limit of its length field"));
    }
    // The count is in bytes, not characters: "é" is written as 02 00 C3 A9.
    uint8_t b[2];
    StoreLittle(static_cast<uint16_t>(utf8.size()), b);
    Append(b, sizeof b);
    Append(utf8.data(), utf8.size());
}

void ByteBuffer::WriteBytes(std::span<const uint8_t> bytes) {
    RequireWritable("WriteBytes");
    // The length field is signed, so the limit is 2,147,483,647 bytes; a larger size would turn
    // into a negative count that ReadBytesView rejects.
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        throw ByteBufferError(engine::Concat("ByteBuffer.WriteBytes: array of ", bytes.size(),
                                             " bytes exceeds the limit of its 32-bit length field"));
    }
    uint8_t b[4];
    StoreLittle(static_cast<int32_t>(bytes.size()), b);
    Append(b, sizeof b);
    Append(bytes.data(), bytes.size());
}

uint8_t ByteBuffer::ReadByte() {
    return Take(1, "ReadByte")[0];
}

uint16_t ByteBuffer::ReadShort() {
    return LoadLittle<uint16_t>(Take(2, "ReadShort").data());
}

int32_t ByteBuffer::ReadInt() {
    return LoadLittle<int32_t>(Take(4, "ReadInt").data());
}

int64_t ByteBuffer::ReadLong() {
    return LoadLittle<int64_t>(Take(8, "ReadLong").data());
}

float ByteBuffer::ReadFloat() {
    return LoadBigFloat<float, uint32_t>(Take(4, "ReadFloat").data());
}

double ByteBuffer::ReadDouble() {
    return LoadBigFloat<double, uint64_t>(Take(8, "ReadDouble").data());
}

std::string ByteBuffer::ReadString() {
    // A failed read leaves the position where it was, so the error names the record's start.
    const size_t start = readPos_;
    // If even these two bytes are missing, Take throws without moving, so only the second Take
    // needs the position restored.
    const uint16_t length = LoadLittle<uint16_t>(Take(2, "ReadString").data());
    try {
        const auto text = Take(length, "ReadString");
        return std::string(reinterpret_cast<const char*>(text.data()), text.size());
    } catch (const ByteBufferError&) {
        readPos_ = start;
        throw;
    }
}

std::span<const uint8_t> ByteBuffer::ReadBytesView() {
    const size_t start = readPos_;
    const int32_t length = LoadLittle<int32_t>(Take(4, "ReadBytes").data());
    // Must come before the cast to size_t, which would turn -1 (FF FF FF FF) into a huge count.
    // The four length bytes are already consumed here, hence the reset to start.
    if (length < 0) {
        readPos_ = start;
        throw ByteBufferError(
            engine::Concat("ByteBuffer.ReadBytes: negative length ", length, " at offset ", start));
    }
    try {
        return Take(static_cast<size_t>(length), "ReadBytes");
    } catch (const ByteBufferError&) {
        readPos_ = start;
        throw;
    }
}

// Copies the view, so the result stays valid after the buffer is closed or destroyed.
std::vector<uint8_t> ByteBuffer::ReadBytes() {
    const auto view = ReadBytesView();
    return std::vector<uint8_t>(view.begin(), view.end());
}

// Returns a copy and leaves the buffer writable, so it can be called again after more writes.
std::vector<uint8_t> ByteBuffer::ToBytes() const {
    RequireWritable("ToBytes");
    return data_;
}

// Has no data to move; it only raises the usual error when the buffer is not writable.
void ByteBuffer::Flush() {
    RequireWritable("Flush");
}

void ByteBuffer::Close() {
    if (mode_ == Mode::Closed) {
        throw ByteBufferError("ByteBuffer.Close: the buffer is closed");
    }
    Release();
}

// Does not throw on a closed buffer, which the move assignment relies on. The read pointer is
// cleared along with the vector, so nothing refers to freed or borrowed bytes.
void ByteBuffer::Release() {
    mode_ = Mode::Closed;
    data_.clear();
    data_.shrink_to_fit();
    readData_ = nullptr;
    readSize_ = 0;
    readPos_ = 0;
}

// Gives 0 for a writable or closed buffer instead of throwing, so 0 does not by itself mean an
// unread buffer.
size_t ByteBuffer::Position() const {
    return mode_ == Mode::Read ? readPos_ : 0;
}

size_t ByteBuffer::Remaining() const {
    return mode_ == Mode::Read ? readSize_ - readPos_ : 0;
}

}  // namespace TvFramework
