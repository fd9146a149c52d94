// Tools: platform checks, wall-clock texts and Base64.
#include <openssl/evp.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "engine/core/Platform.h"
#include "shell/Tools.h"
#include "shell/WallClock.h"

namespace {

bool IsBase64Letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Days from 0001-01-01 to 1970-01-01 in the proleptic Gregorian calendar, in ticks.
constexpr int64_t kTicksAtUnixEpoch = 621'355'968'000'000'000;

}  // namespace

bool Tools::isApplePlatform() {
    return engine::Platform::Current().kind == engine::PlatformKind::IOS;
}

bool Tools::isAndroidPlatform() {
    return engine::Platform::Current().kind == engine::PlatformKind::Android;
}

bool Tools::isEditorPlatform() {
    return engine::Platform::Current().IsEditor();
}

std::string Tools::getUID() {
    return engine::Platform::Current().device.uniqueIdentifier;
}

int64_t Tools::getNowTicks() {
    using namespace std::chrono;
    using Ticks = duration<int64_t, std::ratio<1, 10'000'000>>;
    const auto clock = TvFramework::WallClock::Current();
    const auto now = clock->Now();
    const auto local =
        duration_cast<Ticks>(now.time_since_epoch()) + duration_cast<Ticks>(clock->UtcOffset(now));
    return kTicksAtUnixEpoch + local.count();
}

std::string Tools::GetDataString() {
    const auto clock = TvFramework::WallClock::Current();
    const auto local = TvFramework::ToLocal(*clock, clock->Now());
    // The year without its first two characters ("2024" -> "24").
    std::string year = std::to_string(local.year);
    year.erase(0, std::min<size_t>(2, year.size()));
    char rest[16];
    std::snprintf(rest, sizeof rest, "%02d%02d_%02d%02d", local.month, local.day, local.hour, local.minute);
    return year + rest;
}

std::string Tools::EncodeBytes(std::span<const uint8_t> bytes) {
    if (bytes.empty()) {
        return {};
    }
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    // EVP_EncodeBlock takes an int length; encode in slices a multiple of 3 long.
    constexpr size_t kSlice = 3 * (1u << 28);
    size_t written = 0;
    for (size_t offset = 0; offset < bytes.size(); offset += kSlice) {
        const size_t length = std::min(kSlice, bytes.size() - offset);
        written += static_cast<size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + written),
                                                       bytes.data() + offset, static_cast<int>(length)));
    }
    out.resize(written);
    return out;
}

std::optional<std::vector<uint8_t>> Tools::DecodeBytes(std::string_view base64) {
    std::string text;
    text.reserve(base64.size());
    for (char c : base64) {
        if (!IsSpace(c)) {
            text.push_back(c);
        }
    }
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    size_t padding = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '=') {
            // Padding only closes the text: "x===" and "xx=x" are not Base64.
            if (i + 2 < text.size() || (i + 1 < text.size() && text[i + 1] != '=')) {
                return std::nullopt;
            }
            ++padding;
        } else if (!IsBase64Letter(c)) {
            return std::nullopt;
        }
    }
    if (padding > 2) {
        return std::nullopt;
    }
    std::vector<uint8_t> out(text.size() / 4 * 3);
    constexpr size_t kSlice = 4 * (1u << 28);
    size_t written = 0;
    for (size_t offset = 0; offset < text.size(); offset += kSlice) {
        const size_t length = std::min(kSlice, text.size() - offset);
        const int n = EVP_DecodeBlock(out.data() + written,
                                      reinterpret_cast<const unsigned char*>(text.data() + offset),
                                      static_cast<int>(length));
        if (n < 0) {
            return std::nullopt;
        }
        written += static_cast<size_t>(n);
    }
    // The decoder counts the padding positions as bytes.
    out.resize(written - padding);
    return out;
}

std::string Tools::Encode(std::string_view message) {
    return EncodeBytes(std::span(reinterpret_cast<const uint8_t*>(message.data()), message.size()));
}

std::string Tools::Decode(std::string_view message) {
    auto bytes = DecodeBytes(message);
    if (!bytes) {
        throw std::invalid_argument("Decode: the input is not a valid Base64 text");
    }
    return std::string(bytes->begin(), bytes->end());
}
