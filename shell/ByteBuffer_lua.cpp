#include <optional>
#include <utility>
#include <vector>

#include "luabind/LuaBind.h"
#include "shell/ByteBuffer.h"

namespace TvFramework {

// Byte arrays are Lua strings both ways. ByteBufferError (wrong direction, past the end, after
// Close) reaches the script as a Lua error through the binding's exception barrier.
void RegisterByteBuffer(luabind::Registry& registry) {
    luabind::Class<ByteBuffer>(registry, "ByteBuffer")
        // ByteBuffer.New() writes; ByteBuffer.New(bytes) reads; New(nil) is New().
        .Constructor([](std::optional<std::vector<uint8_t>> data) {
            return data ? ByteBuffer(std::move(*data)) : ByteBuffer();
        })
        .Method("Close", &ByteBuffer::Close)
        .Method("WriteByte", &ByteBuffer::WriteByte)
        .Method("WriteInt", &ByteBuffer::WriteInt)
        .Method("WriteShort", &ByteBuffer::WriteShort)
        .Method("WriteLong", &ByteBuffer::WriteLong)
        .Method("WriteFloat", &ByteBuffer::WriteFloat)
        .Method("WriteDouble", &ByteBuffer::WriteDouble)
        .Method("WriteString", &ByteBuffer::WriteString)
        .Method("WriteBytes", &ByteBuffer::WriteBytes)
        .Method("ReadByte", &ByteBuffer::ReadByte)
        .Method("ReadInt", &ByteBuffer::ReadInt)
        .Method("ReadShort", &ByteBuffer::ReadShort)
        .Method("ReadLong", &ByteBuffer::ReadLong)
        .Method("ReadFloat", &ByteBuffer::ReadFloat)
        .Method("ReadDouble", &ByteBuffer::ReadDouble)
        .Method("ReadString", &ByteBuffer::ReadString)
        .Method("ReadBytes", &ByteBuffer::ReadBytes)
        .Method("ToBytes", &ByteBuffer::ToBytes)
        .Method("Flush", &ByteBuffer::Flush);
}

}  // namespace TvFramework
