/*
 * Reads and writes booleans and fixed-width integers in byte arrays, most significant byte first.
 * The get and put functions send their offset through Check, which throws or returns a pointer to
 * the field, and the integer ones pass that pointer to the unchecked helpers that do the shifting.
 * ByteBuffer calls those helpers directly after its own bounds tests.
 */
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace DaxFramework {

// Big-endian primitive codecs over a byte array. They check the array bounds and nothing
// else; a field that does not fit raises std::out_of_range.
class Bits {
  public:
    // Any nonzero byte reads as true, but putBoolean writes only 0 or 1, so a 2 that is read and
    // written back becomes 1.
    static bool getBoolean(std::span<const uint8_t> b, int off) { return Check(b, off, 1)[0] != 0; }
    static uint16_t getChar(std::span<const uint8_t> b, int off) { return Get16(Check(b, off, 2)); }
    // The cast reinterprets the top bit as a sign: the bytes FF FE give 65534 from getChar and -2
    // here.
    static int16_t getShort(std::span<const uint8_t> b, int off) {
        return static_cast<int16_t>(getChar(b, off));
    }
    static int32_t getInt(std::span<const uint8_t> b, int off) {
        return static_cast<int32_t>(Get32(Check(b, off, 4)));
    }
    static int64_t getLong(std::span<const uint8_t> b, int off) {
        return static_cast<int64_t>(Get64(Check(b, off, 8)));
    }

    static void putBoolean(std::span<uint8_t> b, int off, bool value) { Check(b, off, 1)[0] = value ? 1 : 0; }
    static void putChar(std::span<uint8_t> b, int off, uint16_t value) { Put16(Check(b, off, 2), value); }
    static void putShort(std::span<uint8_t> b, int off, int16_t value) {
        Put16(Check(b, off, 2), static_cast<uint16_t>(value));
    }
    static void putInt(std::span<uint8_t> b, int off, int32_t value) {
        Put32(Check(b, off, 4), static_cast<uint32_t>(value));
    }
    static void putLong(std::span<uint8_t> b, int off, int64_t value) {
        Put64(Check(b, off, 8), static_cast<uint64_t>(value));
    }

    // Unchecked forms for callers that have already checked the room.
    static uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
    // Each byte is widened to uint32_t before the shift; promoted to a signed int instead, a first
    // byte of 0x80 or more would be shifted into the sign bit.
    static uint32_t Get32(const uint8_t* p) {
        return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
    }
    static uint64_t Get64(const uint8_t* p) { return (uint64_t{Get32(p)} << 32) | Get32(p + 4); }
    static void Put16(uint8_t* p, uint16_t v) {
        p[0] = static_cast<uint8_t>(v >> 8);
        p[1] = static_cast<uint8_t>(v);
    }
    static void Put32(uint8_t* p, uint32_t v) {
        p[0] = static_cast<uint8_t>(v >> 24);
        p[1] = static_cast<uint8_t>(v >> 16);
        p[2] = static_cast<uint8_t>(v >> 8);
        p[3] = static_cast<uint8_t>(v);
    }
    static void Put64(uint8_t* p, uint64_t v) {
        Put32(p, static_cast<uint32_t>(v >> 32));
        Put32(p + 4, static_cast<uint32_t>(v));
    }

  private:
    template <typename Byte>
    static Byte* Check(std::span<Byte> b, int off, int size) {
        // The sign is tested first because -1 cast to size_t and added to a size of 2 would wrap
        // to 1 and pass. For 4 bytes in an array of 10, offset 6 passes and offset 7 throws.
        if (off < 0 || static_cast<size_t>(off) + static_cast<size_t>(size) > b.size()) {
            throw std::out_of_range("Bits: " + std::to_string(size) + " bytes at offset " +
                                    std::to_string(off) + " pass the end of an array of " +
                                    std::to_string(b.size()));
        }
        return b.data() + off;
    }
};

}  // namespace DaxFramework
