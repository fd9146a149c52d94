/*
 * Chains message serialisation with Base64. A message is written into a temporary ByteBuffer whose
 * bytes are taken out and encoded; the reverse path decodes the text and lets the message read
 * itself back. No state is kept between calls.
 */
#include "net/ProtoUtil.h"

#include <stdexcept>

#include "engine/core/Base64.h"
#include "engine/core/Utf8.h"

using DaxFramework::ByteBuffer;

int32_t ProtoUtil::GetUTF8Length(std::string_view str) {
    return static_cast<int32_t>(engine::Utf8::Length(str));
}

std::vector<uint8_t> ProtoUtil::Proto2Bytes(DaxFramework::ProtoBase& proto) {
    // A negative reported size is clamped to 0 before it sizes the buffer.
    ByteBuffer buffer(std::max(proto.getSerializedSize(), 0));
    proto.writeTo(buffer);
    std::vector<uint8_t> bytes = buffer.ToArray();
    buffer.Dispose();
    return bytes;
}

void ProtoUtil::Bytes2Proto(std::vector<uint8_t> data, DaxFramework::ProtoBase& proto) {
    ByteBuffer buffer(std::move(data));
    proto.readFrom(buffer);
    buffer.Dispose();
}

std::string ProtoUtil::Proto2String(DaxFramework::ProtoBase& proto) {
    return ToBase64(Proto2Bytes(proto));
}

void ProtoUtil::String2Proto(const std::optional<std::string>& str, DaxFramework::ProtoBase& proto) {
    if (!str) {
        return;
    }
    // Decoding finishes before the message is touched, so invalid text throws with proto
    // unchanged.
    Bytes2Proto(FromBase64(*str), proto);
}

std::string ProtoUtil::ToBase64(const std::vector<uint8_t>& bytes) {
    return engine::Base64::Encode(bytes);
}

// White space between groups is ignored, as common decoders do.
std::vector<uint8_t> ProtoUtil::FromBase64(std::string_view text) {
    std::optional<std::vector<uint8_t>> bytes = engine::Base64::Decode(text);
    if (!bytes) {
        throw std::invalid_argument("ProtoUtil: invalid Base64 text");
    }
    return std::move(*bytes);
}
