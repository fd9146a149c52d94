#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace engine {

// Integers in the little-endian order of the formats the system reads and writes (data packs, zip
// archives), byte by byte, so neither the host's order nor the alignment of `p` matters.
template <typename T>
T LoadLittle(const std::uint8_t* p) {
    using U = std::make_unsigned_t<T>;
    U value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        value |= static_cast<U>(static_cast<U>(p[i]) << (8 * i));
    }
    return static_cast<T>(value);
}

template <typename T>
void StoreLittle(T value, std::uint8_t* p) {
    using U = std::make_unsigned_t<T>;
    const U bits = static_cast<U>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        p[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
}

}  // namespace engine
