#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {
class Node;
class Transform;
}  // namespace engine

namespace TvFramework {

// What a script hands in where the shell accepts "any object": nothing, a boolean, an
// integer, a number or a text. The Lua binding maps nil, booleans, numbers and strings.
using ScriptValue = std::variant<std::monostate, bool, int64_t, double, std::string>;

// How the device reaches a network, as the phone reports it.
enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

// Small operations the scripts and the shell share: conversions, hashing, time, files,
// network state and scene-node lookups. Failures inside a call a script made are thrown
// (std::runtime_error and friends); the Lua binding turns them into Lua errors.
class Util {
  public:
    // Conversions follow the usual rules of a number conversion: numbers are rounded to
    // the nearest integer (halfway to even), texts must spell an integer, nothing is 0.
    // Out-of-range values throw std::overflow_error, malformed texts std::invalid_argument.
    static int32_t Int(const ScriptValue& o);
    // Converted to a 32-bit float, then rounded to 2 decimal places (halfway to even).
    static float Float(const ScriptValue& o);
    static int64_t Long(const ScriptValue& o);

    // The engine's random source (engine::Random::Global()): integers from min to max - 1,
    // reals from min to max with both ends included.
    static int Random(int min, int max);
    static float Random(float min, float max);

    // The text after the last "_"; the whole text when there is none.
    static std::string Uid(std::string_view uid);
    // Milliseconds since 1970-01-01 00:00 UTC on the wall clock (WallClock::Current()).
    static int64_t GetTime();

    // The node found under `go` by a path of child names ("a/b"), inactive ones included;
    // null when there is none or `go` is null.
    static engine::Node* Child(engine::Node* go, std::string_view subnode);
    static engine::Node* Child(engine::Transform* go, std::string_view subnode);
    // The same lookup under go's parent (a sibling or one of its descendants); null for a root.
    static engine::Node* Peer(engine::Node* go, std::string_view subnode);
    static engine::Node* Peer(engine::Transform* go, std::string_view subnode);
    // Destroys every child of `go` at the end of the frame, the last child first; nothing
    // when `go` is null.
    static void ClearChild(engine::Transform* go);

    // 32 lower-case hexadecimal digits.
    static std::string md5(std::string_view source);
    // Any failure (a missing file, for instance) throws "md5file() fail, error:<reason>".
    static std::string md5file(const std::string& file);
    static std::string GetMD5(std::string_view msg);
    static std::string md5Byte(std::span<const uint8_t> bytes);

    // Releases what can go: the engine unloads the assets nothing holds
    // (engine::Resources::UnloadUnusedAssets), then the Lua runtime manager collects its heap
    // (when it exists).
    static void ClearMemory();
    // Set by the Lua runtime manager while it exists (it cannot be reached from here); an empty
    // function removes the hook.
    static void SetLuaGCHook(std::function<void()> hook);

    // Where the published asset bundles are read from, as a URL.
    static std::string GetRelativePath();
    // The whole text of the file; throws when it cannot be read.
    static std::string GetFileText(const std::string& path);

    static bool NetAvailable();
    static bool IsWifi();
    static NetworkReachability InternetReachability();

    // Replaces the host probe (tests, a simulated device); an empty function restores it.
    static void SetReachabilityProvider(std::function<NetworkReachability()> provider);

    // The uncompressed bytes of the entry `relativeFileName` of the archive `pathRoot`;
    // nothing when the archive lacks it. A damaged entry is logged at error level and gives
    // what could be read; an archive that cannot be opened is logged and gives nothing.
    static std::optional<std::vector<uint8_t>> ReadZipBytes(const std::string& pathRoot,
                                                            const std::string& relativeFileName);
};

}  // namespace TvFramework
