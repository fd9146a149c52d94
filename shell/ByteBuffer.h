#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace TvFramework {

// Raised by every ByteBuffer operation that cannot be carried out (wrong direction, past the
// end, after Close, a length the encoding cannot hold). The script binding turns it into a Lua
// error of the calling script; native callers catch it.
class ByteBufferError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The shell's byte buffer and the encoding of the data pack: integers little-endian, floating
// point big-endian, strings as a 16-bit byte count plus UTF-8, byte arrays as a 32-bit count.
// A buffer is writable (default constructor) or readable (constructed over bytes), never both,
// and reads only forwards.
class ByteBuffer {
  public:
    static constexpr size_t kMaxStringBytes = 0xFFFF;

    ByteBuffer();
    explicit ByteBuffer(std::vector<uint8_t> data);
    // A readable buffer over bytes it does not own (a mapped file, a fetch result); they must
    // outlive the buffer. Saves copying a whole data pack.
    static ByteBuffer Borrowing(std::span<const uint8_t> data);

    ByteBuffer(ByteBuffer&& other) noexcept;
    ByteBuffer& operator=(ByteBuffer&& other) noexcept;
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    bool IsWritable() const { return mode_ == Mode::Write; }
    bool IsReadable() const { return mode_ == Mode::Read; }
    bool IsClosed() const { return mode_ == Mode::Closed; }

    void WriteByte(uint8_t value);
    void WriteShort(uint16_t value);
    void WriteInt(int32_t value);
    void WriteLong(int64_t value);
    void WriteFloat(float value);
    void WriteDouble(double value);
    // Refuses texts of more than 65,535 bytes: the length field has 16 bits.
    void WriteString(std::string_view utf8);
    void WriteBytes(std::span<const uint8_t> bytes);

    uint8_t ReadByte();
    uint16_t ReadShort();
    int32_t ReadInt();
    int64_t ReadLong();
    float ReadFloat();
    double ReadDouble();
    std::string ReadString();
    std::vector<uint8_t> ReadBytes();
    // Like ReadBytes, without the copy: the view lives as long as this buffer stays open.
    std::span<const uint8_t> ReadBytesView();

    // Everything written so far (writable buffers only).
    std::vector<uint8_t> ToBytes() const;
    void Flush();
    // Drops the data; every later operation fails, a second Close included.
    void Close();

    // Bytes consumed and left (readable buffers only); the data pack reader reports them.
    size_t Position() const;
    size_t Remaining() const;

  private:
    enum class Mode { Write, Read, Closed };

    void RequireWritable(const char* operation) const;
    // Close without the closed check: a moved-from or failed buffer may already be closed.
    void Release();
    std::span<const uint8_t> Take(size_t count, const char* operation);
    void Append(const void* bytes, size_t count);

    Mode mode_ = Mode::Closed;
    std::vector<uint8_t> data_;  // written bytes, or owned bytes to read
    const uint8_t* readData_ = nullptr;
    size_t readSize_ = 0;
    size_t readPos_ = 0;
};

}  // namespace TvFramework
