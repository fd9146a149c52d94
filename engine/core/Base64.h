#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Standard Base64 (RFC 4648 alphabet, with padding).
class Base64 {
  public:
    static std::string Encode(std::span<const std::uint8_t> bytes);
    // The bytes the text stands for. White space between the characters is ignored, as common
    // decoders do; anything else that is not Base64 (a bad letter, padding before the end, a
    // length that is no multiple of four) gives nothing.
    static std::optional<std::vector<std::uint8_t>> Decode(std::string_view text);
};

}  // namespace engine
