#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace DaxFramework {

// The stream codec shared with the shell's data pack: little-endian integers, floating-point
// values with their bytes reversed (big-endian), strings as an unsigned 16-bit byte count
// and UTF-8, byte arrays as a signed 32-bit count. A buffer is either writable (the default
// constructor) or readable (constructed over bytes), never both. Misuse, reads past the end
// and over-long strings raise ByteBufferError.
class StreamByteBuffer {
  public:
    StreamByteBuffer();
    explicit StreamByteBuffer(std::vector<uint8_t> data);

    void WriteByte(uint8_t value);
    void WriteShort(uint16_t value);
    void WriteInt(int32_t value);
    void WriteLong(int64_t value);
    void WriteFloat(float value);
    void WriteDouble(double value);
    // Refuses a text of more than 65535 UTF-8 bytes.
    void WriteString(std::string_view value);
    void WriteBytes(const std::vector<uint8_t>& value);

    uint8_t ReadByte();
    uint16_t ReadShort();
    int32_t ReadInt();
    int64_t ReadLong();
    float ReadFloat();
    double ReadDouble();
    std::string ReadString();
    std::vector<uint8_t> ReadBytes();

    std::vector<uint8_t> ToBytes() const;
    void Flush() {}
    void Close();

    bool IsWritable() const { return state_ == State::Writing; }
    bool IsReadable() const { return state_ == State::Reading; }

  private:
    enum class State { Writing, Reading, Closed };

    void NeedWriter() const;
    const uint8_t* Take(size_t count);
    void PutLittle(uint64_t value, int bytes);
    uint64_t GetLittle(int bytes);

    std::vector<uint8_t> stream;
    size_t readPos_ = 0;
    State state_;
};

}  // namespace DaxFramework
