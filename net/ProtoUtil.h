#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/ProtoBase.h"

// Conversions of message objects to bytes and to standard Base64 text. Errors raised by a
// message's readFrom/writeTo (ByteBufferError) propagate to the caller; String2Proto raises
// std::invalid_argument for text that is not Base64.
class ProtoUtil {
  public:
    static int32_t GetUTF8Length(std::string_view str);
    static std::vector<uint8_t> Proto2Bytes(DaxFramework::ProtoBase& proto);
    static void Bytes2Proto(std::vector<uint8_t> data, DaxFramework::ProtoBase& proto);
    static std::string Proto2String(DaxFramework::ProtoBase& proto);
    // Nothing happens when `str` is absent.
    static void String2Proto(const std::optional<std::string>& str, DaxFramework::ProtoBase& proto);

    static std::string ToBase64(const std::vector<uint8_t>& bytes);
    static std::vector<uint8_t> FromBase64(std::string_view text);
};
