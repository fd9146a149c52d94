// Tools: platform checks, wall-clock texts and Base64.
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "engine/core/Base64.h"
#include "engine/core/Platform.h"
#include "shell/Tools.h"
#include "shell/WallClock.h"

namespace {

// Days from 0001-01-01 to 1970-01-01 in the proleptic Gregorian calendar, in ticks.
constexpr int64_t kTicksAtUnixEpoch = 621'355'968'000'000'000;

}  // namespace

bool Tools::isApplePlatform() {
    // True on iOS only; the macOS editor is covered by isEditorPlatform.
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
    // The offset is asked for the same instant that is converted, so a daylight-saving change
    // cannot fall between two readings. At the Unix epoch with an offset of one hour,
    // 36,000,000,000 ticks are added and the result is 621,356,004,000,000,000.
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
    // Zero padding keeps this part at nine characters: 5 March, 09:07 gives "0305_0907".
    std::snprintf(rest, sizeof rest, "%02d%02d_%02d%02d", local.month, local.day, local.hour, local.minute);
    return year + rest;
}

std::string Tools::EncodeBytes(std::span<const uint8_t> bytes) {
    return engine::Base64::Encode(bytes);
}

std::optional<std::vector<uint8_t>> Tools::DecodeBytes(std::string_view base64) {
    return engine::Base64::Decode(base64);
}

std::string Tools::Encode(std::string_view message) {
    // Views the text's bytes in place, without a copy; the length is passed along, so embedded
    // zero bytes are encoded too.
    return EncodeBytes(std::span(reinterpret_cast<const uint8_t*>(message.data()), message.size()));
}

std::string Tools::Decode(std::string_view message) {
    auto bytes = DecodeBytes(message);
    // DecodeBytes reports bad input by an empty optional, which is turned into an exception here
    // for script callers.
    if (!bytes) {
        throw std::invalid_argument("Decode: the input is not a valid Base64 text");
    }
    return std::string(bytes->begin(), bytes->end());
}
