#include "net/ProtoUtil.h"

#include <stdexcept>

#include "net/Utf8.h"

using DaxFramework::ByteBuffer;

int32_t ProtoUtil::GetUTF8Length(std::string_view str) {
    return static_cast<int32_t>(DaxFramework::Utf8::Length(str));
}

std::vector<uint8_t> ProtoUtil::Proto2Bytes(DaxFramework::ProtoBase& proto) {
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
    Bytes2Proto(FromBase64(*str), proto);
}

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Sextet(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

}  // namespace

std::string ProtoUtil::ToBase64(const std::vector<uint8_t>& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (i < bytes.size()) {
        uint32_t v = uint32_t{bytes[i]} << 16;
        if (i + 1 < bytes.size()) {
            v |= uint32_t{bytes[i + 1]} << 8;
        }
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Standard Base64 with padding; white space between groups is ignored, as common decoders do.
std::vector<uint8_t> ProtoUtil::FromBase64(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
            clean += c;
        }
    }
    if (clean.size() % 4 != 0) {
        throw std::invalid_argument("ProtoUtil: Base64 text length is not a multiple of 4");
    }
    std::vector<uint8_t> out;
    out.reserve(clean.size() / 4 * 3);
    for (size_t i = 0; i < clean.size(); i += 4) {
        const bool last = i + 4 == clean.size();
        int pad = 0;
        uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k) {
            const char c = clean[i + k];
            int s = 0;
            if (c == '=' && last && k >= 2) {
                ++pad;
            } else {
                s = Sextet(c);
                if (s < 0 || pad > 0) {
                    throw std::invalid_argument("ProtoUtil: invalid Base64 text");
                }
            }
            v = (v << 6) | static_cast<uint32_t>(s);
        }
        out.push_back(static_cast<uint8_t>(v >> 16));
        if (pad < 2) {
            out.push_back(static_cast<uint8_t>(v >> 8));
        }
        if (pad < 1) {
            out.push_back(static_cast<uint8_t>(v));
        }
    }
    return out;
}
