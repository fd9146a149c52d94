/*
 * Converts integers and doubles between the host's byte order and a fixed one. The public
 * overloads pick the type and forward to private templates, which reverse the bytes only when the
 * host order differs from the requested one; swapByteOrder reverses them on any host.
 */
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace DaxFramework {

// Host-order-aware byte swapping.
class Converter {
  public:
    static int32_t GetBigEndian(int32_t value) { return ToBig(value); }
    static uint32_t GetBigEndian(uint32_t value) { return ToBig(value); }
    static uint16_t GetBigEndian(uint16_t value) { return ToBig(value); }
    static int64_t GetBigEndian(int64_t value) { return ToBig(value); }
    // On a little-endian host the result is a reordered bit pattern held in a double, so it is fit
    // for storing or converting back, not for arithmetic.
    static double GetBigEndian(double value) { return ToBig(value); }

    static int32_t GetLittleEndian(int32_t value) { return ToLittle(value); }
    static uint32_t GetLittleEndian(uint32_t value) { return ToLittle(value); }
    static uint16_t GetLittleEndian(uint16_t value) { return ToLittle(value); }
    static double GetLittleEndian(double value) { return ToLittle(value); }

    static int32_t swapByteOrder(int32_t value) { return Swap(value); }
    static uint32_t swapByteOrder(uint32_t value) { return Swap(value); }
    static uint16_t swapByteOrder(uint16_t value) { return Swap(value); }
    static int64_t swapByteOrder(int64_t value) { return Swap(value); }
    static double swapByteOrder(double value) { return Swap(value); }

  private:
    // Goes through memcpy, so T must be trivially copyable; 0x01020304 becomes 0x04030201.
    template <typename T>
    static T Swap(T value) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        // Stops at the middle, since a full pass would undo each exchange.
        for (size_t i = 0; i < sizeof(T) / 2; ++i) {
            unsigned char keep = bytes[i];
            bytes[i] = bytes[sizeof(T) - 1 - i];
            bytes[sizeof(T) - 1 - i] = keep;
        }
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }
    // Its own inverse for integers: the same call also turns big-endian values back into host
    // order.
    template <typename T>
    static T ToBig(T value) {
        return std::endian::native == std::endian::little ? Swap(value) : value;
    }
    template <typename T>
    static T ToLittle(T value) {
        return std::endian::native == std::endian::big ? Swap(value) : value;
    }
};

}  // namespace DaxFramework
