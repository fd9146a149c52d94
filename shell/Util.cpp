/*
 * Converts loosely typed script values to numbers and supplies MD5 digests, time, file locations,
 * memory clean-up and network state. The public numeric conversions are thin fronts over visitors
 * that handle each kind of ScriptValue, and the digest functions all end in one MD5 helper. Two
 * replaceable callbacks, one for Lua garbage collection and one for reachability, are the only
 * state held here. They sit behind a mutex and are copied out before being run, and both may be
 * unset: clean-up then skips the Lua step, and reachability is probed from the host's network
 * interfaces.
 */
#include "shell/Util.h"

#include "engine/assets/Resources.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <openssl/evp.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <mutex>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/math/Random.h"
#include "shell/AppConst.h"
#include "shell/FileIo.h"
#include "shell/RuntimeEnv.h"
#include "shell/WallClock.h"

namespace TvFramework {

namespace {

// Returns a view into the caller's text, so it is valid only as long as that text. Blank input
// gives an empty view, which the parsers reject.
std::string_view TrimSpaces(std::string_view text) {
    constexpr std::string_view kSpaces = " \t\n\v\f\r";
    auto first = text.find_first_not_of(kSpaces);
    if (first == std::string_view::npos) {
        return {};
    }
    auto last = text.find_last_not_of(kSpaces);
    return text.substr(first, last - first + 1);
}

// An integer text: optional surrounding white space and one leading sign.
template <typename Int>
Int ParseInteger(std::string_view text, const char* typeName) {
    std::string_view digits = TrimSpaces(text);
    // std::from_chars accepts a minus sign but no plus, so the plus is removed by hand. Without
    // the inner test "+-5" would then parse as -5; emptying the text makes it fail below.
    if (digits.starts_with('+')) {
        digits.remove_prefix(1);
        if (digits.starts_with('-')) {
            digits = {};
        }
    }
    Int value{};
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Malformed text is tested before range. On overflow std::from_chars still moves past all the
    // digits, so for a 32-bit target "99999999999" goes on to the range error, while
    // "99999999999x" is rejected as not an integer.
    if (digits.empty() || end != digits.data() + digits.size() ||
        (error != std::errc() && error != std::errc::result_out_of_range)) {
        throw std::invalid_argument(engine::Concat("the text \"", text, "\" is not an integer"));
    }
    if (error == std::errc::result_out_of_range) {
        throw std::overflow_error(engine::Concat("the text \"", text, "\" is out of range for ", typeName));
    }
    return value;
}

double ParseReal(std::string_view text) {
    std::string_view number = TrimSpaces(text);
    // The same plus-sign handling as in ParseInteger, for the same reason.
    if (number.starts_with('+')) {
        number.remove_prefix(1);
        if (number.starts_with('-')) {
            number = {};
        }
    }
    double value = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (number.empty() || end != number.data() + number.size()) {
        throw std::invalid_argument(engine::Concat("the text \"", text, "\" is not a number"));
    }
    if (error == std::errc::result_out_of_range) {
        // Too small rounds to zero, too large to infinity, as a float conversion does.
        return std::abs(value) < 1 ? 0.0 : std::copysign(std::numeric_limits<double>::infinity(), value);
    }
    return value;
}

// Rounds to the nearest integer, halfway cases to even, and checks the target's range.
template <typename Int>
Int RoundToInteger(double value, const char* typeName) {
    // Under the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
    const double rounded = std::nearbyint(value);
    // The bounds are exact powers of two; the upper one is just past the largest value.
    constexpr double lower = static_cast<double>(std::numeric_limits<Int>::min());
    constexpr double upper = -lower;
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // rejected as well. The test must precede the cast, which is undefined for values that do not
    // fit. For 32 bits, 2147483647.5 rounds to 2147483648 and throws.
    if (!(rounded >= lower && rounded < upper)) {
        throw std::overflow_error(engine::Concat("the value ", value, " is out of range for ", typeName));
    }
    return static_cast<Int>(rounded);
}

// An empty value counts as 0 and a boolean as 0 or 1. Numbers and texts differ: the number 1.5 is
// rounded to 2, but the text "1.5" throws, because ParseInteger stops at the point.
template <typename Int>
Int ToInteger(const ScriptValue& o, const char* typeName) {
    struct Visitor {
        const char* typeName;
        Int operator()(std::monostate) const { return 0; }
        Int operator()(bool b) const { return b ? 1 : 0; }
        Int operator()(int64_t i) const {
            // Narrowing is checked before the cast. For a 64-bit target neither comparison can be
            // true, so the value passes unchanged.
            if (i < std::numeric_limits<Int>::min() || i > std::numeric_limits<Int>::max()) {
                throw std::overflow_error(engine::Concat("the value ", i, " is out of range for ", typeName));
            }
            return static_cast<Int>(i);
        }
        Int operator()(double d) const { return RoundToInteger<Int>(d, typeName); }
        Int operator()(const std::string& s) const { return ParseInteger<Int>(s, typeName); }
    };
    return std::visit(Visitor{typeName}, o);
}

float ToSingle(const ScriptValue& o) {
    struct Visitor {
        float operator()(std::monostate) const { return 0.0f; }
        float operator()(bool b) const { return b ? 1.0f : 0.0f; }
        // A float holds whole numbers exactly only up to 2^24, so 16777217 becomes 16777216.
        float operator()(int64_t i) const { return static_cast<float>(i); }
        float operator()(double d) const { return static_cast<float>(d); }
        float operator()(const std::string& s) const { return static_cast<float>(ParseReal(s)); }
    };
    return std::visit(Visitor{}, o);
}

// Writes two lowercase digits per byte, high half first: the byte 0xa5 becomes "a5".
std::string HexDigest(const unsigned char* digest, unsigned int length) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(length * 2, '0');
    for (unsigned int i = 0; i < length; ++i) {
        out[2 * i] = kHex[digest[i] >> 4];
        out[2 * i + 1] = kHex[digest[i] & 0x0f];
    }
    return out;
}

std::string Md5Hex(std::span<const uint8_t> bytes) {
    // The buffer fits the largest digest the library offers; the call sets the length actually
    // used, 16 bytes for MD5, which gives 32 characters.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1) {
        throw std::runtime_error("the MD5 digest could not be computed");
    }
    return HexDigest(digest, length);
}

std::span<const uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

struct Hooks {
    std::mutex mutex;
    std::function<void()> luaGC;
    std::function<NetworkReachability()> reachability;
};

Hooks& TheHooks() {
    static Hooks hooks;
    return hooks;
}

// Any interface that is up, carries traffic and is not the loopback counts as a local
// network: a desktop has no carrier network to tell apart.
NetworkReachability ProbeHostReachability() {
    ifaddrs* list = nullptr;
    // On failure no list has been allocated, so there is nothing to free. Otherwise the list
    // belongs to this function until freeifaddrs.
    if (getifaddrs(&list) != 0) {
        return NetworkReachability::NotReachable;
    }
    bool reachable = false;
    for (ifaddrs* it = list; it != nullptr && !reachable; it = it->ifa_next) {
        const unsigned flags = it->ifa_flags;
        // Interfaces without an address have a null ifa_addr and are passed over. The first match
        // ends the loop. This tests only the state of the interface, not whether any remote host
        // answers.
        reachable =
            it->ifa_addr != nullptr && (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return reachable ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

}  // namespace

int32_t Util::Int(const ScriptValue& o) {
    return ToInteger<int32_t>(o, "a 32-bit integer");
}

int64_t Util::Long(const ScriptValue& o) {
    return ToInteger<int64_t>(o, "a 64-bit integer");
}

float Util::Float(const ScriptValue& o) {
    const float value = ToSingle(o);
    // Infinities and NaN are returned as they are, without rounding to two decimals.
    if (!std::isfinite(value)) {
        return value;
    }
    // Scaling in double keeps the float's exact value, so 0.125 stays a true halfway case.
    return static_cast<float>(std::nearbyint(static_cast<double>(value) * 100.0) / 100.0);
}

int Util::Random(int min, int max) {
    return engine::Random::Global().Range(min, max);
}

float Util::Random(float min, float max) {
    return engine::Random::Global().Range(min, max);
}

std::string Util::Uid(std::string_view uid) {
    // Keeps what follows the last underscore: "a_b_12" gives "12", "a_" gives the empty text, and
    // a text without an underscore is returned whole.
    auto underscore = uid.rfind('_');
    return std::string(underscore == std::string_view::npos ? uid : uid.substr(underscore + 1));
}

int64_t Util::GetTime() {
    using namespace std::chrono;
    // No UTC offset is added, unlike in Tools::getNowTicks, so the two values must not be compared
    // directly.
    return duration_cast<milliseconds>(WallClock::Current()->Now().time_since_epoch()).count();
}

std::string Util::md5(std::string_view source) {
    return Md5Hex(AsBytes(source));
}

std::string Util::md5file(const std::string& file) {
    try {
        // The bytes read are a temporary that lives until the digest has been computed, so the
        // view passed on remains valid.
        return Md5Hex(fileio::ReadBytes(file));
    } catch (const std::exception& error) {
        throw std::runtime_error(std::string("md5file() fail, error:") + error.what());
    }
}

std::string Util::GetMD5(std::string_view msg) {
    // Gives the same digest as md5; the difference is that a failure comes back with md5Byte's
    // message prefix.
    return md5Byte(AsBytes(msg));
}

std::string Util::md5Byte(std::span<const uint8_t> bytes) {
    try {
        return Md5Hex(bytes);
    } catch (const std::exception& error) {
        throw std::runtime_error(std::string("md5file() fail, error:") + error.what());
    }
}

void Util::ClearMemory() {
    std::function<void()> gc;
    {
        auto& hooks = TheHooks();
        std::lock_guard lock(hooks.mutex);
        // Copied so that the collection runs without the lock; a hook that calls back into these
        // functions would otherwise deadlock.
        gc = hooks.luaGC;
    }
    // C++ has no managed heap to collect; the engine's unused assets and the interpreter's heap go.
    engine::Resources::UnloadUnusedAssets();
    if (gc) {
        gc();
    }
}

void Util::SetLuaGCHook(std::function<void()> hook) {
    auto& hooks = TheHooks();
    std::lock_guard lock(hooks.mutex);
    hooks.luaGC = std::move(hook);
}

std::string Util::GetRelativePath() {
    const auto& platform = engine::Platform::Current();
    if (platform.IsEditor()) {
        std::error_code error;
        auto cwd = std::filesystem::current_path(error);
        return "file://" + fileio::ReplaceBackslashes(error ? std::string() : cwd.string()) +
               "/Assets/PublishAssets/";
    }
    if (platform.IsMobile()) {
        return "file:///" + RuntimeEnv::PatchDataPath();
    }
    return "file://" + AppConst::PublishAssetsPath();
}

std::string Util::GetFileText(const std::string& path) {
    return fileio::ReadText(path);
}

NetworkReachability Util::InternetReachability() {
    std::function<NetworkReachability()> provider;
    {
        auto& hooks = TheHooks();
        std::lock_guard lock(hooks.mutex);
        provider = hooks.reachability;
    }
    // An installed provider takes full precedence. The result is not cached, so each query calls
    // the provider or lists the interfaces again.
    return provider ? provider() : ProbeHostReachability();
}

void Util::SetReachabilityProvider(std::function<NetworkReachability()> provider) {
    auto& hooks = TheHooks();
    std::lock_guard lock(hooks.mutex);
    hooks.reachability = std::move(provider);
}

bool Util::NetAvailable() {
    return InternetReachability() != NetworkReachability::NotReachable;
}

bool Util::IsWifi() {
    // The host probe reports either a local network or nothing, so without a provider this equals
    // NetAvailable and is true for a wired connection too.
    return InternetReachability() == NetworkReachability::ReachableViaLocalAreaNetwork;
}

}  // namespace TvFramework
