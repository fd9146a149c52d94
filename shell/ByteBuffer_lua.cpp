/*
 * Registers ByteBuffer with the script binding, so Lua can write and read the same encoding as
 * native code. A script picks the direction when it creates the buffer, calls the matching write
 * or read methods in the order of the data's fields, and finishes with ToBytes or Close.
 */
#include <optional>
#include <utility>
#include <vector>

#include "luabind/LuaBind.h"
#include "shell/ByteBuffer.h"

namespace TvFramework {

// Byte arrays are Lua strings both ways. ByteBufferError (wrong direction, past the end, after
// Close) reaches the script as a Lua error through the binding's exception barrier.
void RegisterByteBuffer(luabind::Registry& registry) {
    // Borrowing and ReadBytesView are left out: both depend on memory whose lifetime a script
    // cannot control. Scripts get ReadBytes and ToBytes instead, which return independent copies.
    // The methods are bound directly, so range and state checks stay in ByteBuffer itself.
    luabind::Class<ByteBuffer>(registry, "ByteBuffer")
        // ByteBuffer.New() writes; ByteBuffer.New(bytes) reads; New(nil) is New().
        .Constructor([](std::optional<std::vector<uint8_t>> data) {
            // The choice depends on whether an argument is present, not on its length: an empty
            // string gives a readable buffer with nothing in it, where the first ReadByte fails,
            // and not a writable one. The vector is moved, so its bytes are not copied a second
            // time.
            return data ? ByteBuffer(std::move(*data)) : ByteBuffer();
        })
        .Doc("data?",
             "ByteBuffer.New() makes a buffer to write; ByteBuffer.New(bytes) one that reads the bytes (a "
             "Lua string).")
        .Method("Close", &ByteBuffer::Close)
        .Doc("", "Ends the buffer; reading or writing it afterwards raises an error.")
        .Method("WriteByte", &ByteBuffer::WriteByte)
        .Doc("value", "Appends one byte (0..255).")
        .Method("WriteInt", &ByteBuffer::WriteInt)
        .Doc("value", "Appends a 32-bit integer, little-endian.")
        .Method("WriteShort", &ByteBuffer::WriteShort)
        .Doc("value", "Appends a 16-bit integer, little-endian.")
        .Method("WriteLong", &ByteBuffer::WriteLong)
        .Doc("value", "Appends a 64-bit integer, little-endian.")
        .Method("WriteFloat", &ByteBuffer::WriteFloat)
        .Doc("value", "Appends a 32-bit float, big-endian.")
        .Method("WriteDouble", &ByteBuffer::WriteDouble)
        .Doc("value", "Appends a 64-bit float, big-endian.")
        .Method("WriteString", &ByteBuffer::WriteString)
        .Doc("text", "Appends a 16-bit byte count and the UTF-8 bytes of the text.")
        .Method("WriteBytes", &ByteBuffer::WriteBytes)
        .Doc("bytes", "Appends a 32-bit byte count and the bytes.")
        .Method("ReadByte", &ByteBuffer::ReadByte)
        .Doc("", "Reads one byte.")
        .Method("ReadInt", &ByteBuffer::ReadInt)
        .Doc("", "Reads a 32-bit integer.")
        .Method("ReadShort", &ByteBuffer::ReadShort)
        .Doc("", "Reads a 16-bit integer.")
        .Method("ReadLong", &ByteBuffer::ReadLong)
        .Doc("", "Reads a 64-bit integer.")
        .Method("ReadFloat", &ByteBuffer::ReadFloat)
        .Doc("", "Reads a 32-bit float.")
        .Method("ReadDouble", &ByteBuffer::ReadDouble)
        .Doc("", "Reads a 64-bit float.")
        .Method("ReadString", &ByteBuffer::ReadString)
        .Doc("", "Reads a string written by WriteString.")
        .Method("ReadBytes", &ByteBuffer::ReadBytes)
        .Doc("", "Reads bytes written by WriteBytes.")
        .Method("ToBytes", &ByteBuffer::ToBytes)
        .Doc("", "Everything written so far, as a Lua string.")
        .Method("Flush", &ByteBuffer::Flush)
        .Doc("", "Flushes what was written (kept for scripts; the bytes are already in the buffer).");
}

}  // namespace TvFramework
