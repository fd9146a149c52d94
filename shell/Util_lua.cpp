/*
 * Exposes Util to Lua scripts and turns loosely typed script arguments into the ScriptValue its
 * conversions accept. RegisterUtil describes the class in one chained expression. A script's call
 * to Int, Float or Long passes through a lambda that hands the raw LuaValue to ToScriptValue and
 * the result to Util, while the other entries bind Util's functions directly. An argument that
 * ToScriptValue cannot map ends the call with an exception before Util is reached.
 */
#include <stdexcept>
#include <string>

#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "luabind/LuaBind.h"
#include "shell/Util.h"

namespace TvFramework {
namespace {

// Util.Int/Float/Long take "any object": nil, booleans, numbers and strings map onto ScriptValue;
// a table or userdata cannot be converted, which is an error of the calling script.
ScriptValue ToScriptValue(const luabind::LuaValue& value, const char* operation) {
    // Nil becomes the empty alternative, which the conversions count as 0, so a script passing nil
    // gets 0 and no error.
    if (value.IsNil()) {
        return std::monostate{};
    }
    // The pointer is tested, not the value behind it, so false enters this branch; 0 and an empty
    // text enter theirs below in the same way.
    if (const bool* flag = value.AsBool()) {
        return *flag;
    }
    // Numbers arrive as double, so the int64_t alternative is never produced here, and whole
    // numbers are exact only up to 2^53.
    if (const double* number = value.AsNumber()) {
        return *number;
    }
    // The text goes on unparsed; Util decides whether it spells a number and throws when it
    // doesn't.
    if (const std::string* text = value.AsString()) {
        return *text;
    }
    // What is left is held by reference, so AsRef() supplies the type for the message: a table
    // given to Util.Int yields "Util.Int: cannot convert a table to a number".
    throw std::invalid_argument(std::string(operation) + ": cannot convert a " +
                                lua_typename(nullptr, value.AsRef()->Type()) + " to a number");
}

}  // namespace

// Overloaded functions need the static_cast, because a bare &Util::Random doesn't say which
// overload is meant; both forms share one script name. Random(1, 4) can thus give 1, 2 or 3, while
// Random(1, 1.5) gives a real.
void RegisterUtil(luabind::Registry& registry) {
    // A Doc call describes the entry just before it, so keep the two together when adding or
    // moving entries.
    luabind::Class<Util>(registry, "Util")
        .Constructor<>()
        .Doc("",
             "Conversions, hashing, time and node lookups (call them on the class; an instance has no "
             "members of its own).")
        .StaticMethod("Int", [](luabind::LuaValue o) { return Util::Int(ToScriptValue(o, "Util.Int")); })
        .Doc("o", "`o` (a number or numeric text) as a 32-bit integer.")
        .StaticMethod("Float",
                      [](luabind::LuaValue o) { return Util::Float(ToScriptValue(o, "Util.Float")); })
        .Doc("o",
             "`o` as a single-precision float rounded to 2 decimals (halfway to even): Util.Float(0.125) is "
             "0.12, and the result is a float value (3.14 reads back as 3.1400001049041748).")
        .StaticMethod("Long", [](luabind::LuaValue o) { return Util::Long(ToScriptValue(o, "Util.Long")); })
        .Doc("o", "`o` as a 64-bit integer.")
        // Two overloads: integral arguments take the integer form (max excluded), any fraction the
        // real form (both ends included).
        .StaticMethod("Random", static_cast<int (*)(int, int)>(&Util::Random))
        .Doc("min, max", "An integer from min to max, max excluded (integral arguments).")
        .StaticMethod("Random", static_cast<float (*)(float, float)>(&Util::Random))
        .Doc("min, max", "A real number from min to max, both included (any fractional argument).")
        .StaticMethod("Uid", &Util::Uid)
        .Doc("uid", "The text after the last \"_\" of uid (all of it without one).")
        .StaticMethod("GetTime", &Util::GetTime)
        .Doc("", "Milliseconds since 1970-01-01 UTC.")
        .StaticMethod("Child", static_cast<engine::Node* (*)(engine::Node*, std::string_view)>(&Util::Child))
        .Doc("go, subnode", "The node at the path subnode (\"a/b\") under go, or nil.")
        .StaticMethod("Child",
                      static_cast<engine::Node* (*)(engine::Transform*, std::string_view)>(&Util::Child))
        .Doc("go, subnode", "The same under a transform's node.")
        .StaticMethod("Peer", static_cast<engine::Node* (*)(engine::Node*, std::string_view)>(&Util::Peer))
        .Doc("go, subnode", "The node at the path subnode under go's parent, or nil.")
        .StaticMethod("Peer",
                      static_cast<engine::Node* (*)(engine::Transform*, std::string_view)>(&Util::Peer))
        .Doc("go, subnode", "The same for a transform's node.")
        .StaticMethod("md5", &Util::md5)
        .Doc("source", "MD5 of the text's UTF-8 bytes, 32 lower-case hex digits.")
        .StaticMethod("md5file", &Util::md5file)
        .Doc("file", "MD5 of a file's bytes; raises \"md5file() fail, error:...\" when it cannot be read.")
        .StaticMethod("GetMD5", &Util::GetMD5)
        .Doc("msg", "The same as md5Byte of the text's bytes.")
        .StaticMethod("md5Byte", &Util::md5Byte)
        .Doc("bytes", "MD5 of the bytes, 32 lower-case hex digits.")
        .StaticMethod("ClearChild", &Util::ClearChild)
        .Doc("go", "Destroys every child node of the transform, last first.")
        .StaticMethod("ClearMemory", &Util::ClearMemory)
        .Doc("",
             "Unloads the assets nothing holds (Resources.UnloadUnusedAssets), then collects the Lua heap.")
        .StaticMethod("GetRelativePath", &Util::GetRelativePath)
        .Doc("", "Where the published bundles are read from, as a URL (depends on the platform).")
        .StaticMethod("GetFileText", &Util::GetFileText)
        .Doc("path", "The whole text of a file; raises an error when it cannot be read.")
        .StaticMethod("ReadZipBytes", &Util::ReadZipBytes)
        .Doc("pathRoot, relativeFileName", "The bytes of one entry of the zip file pathRoot, or nil.")
        .StaticProperty("NetAvailable", &Util::NetAvailable)
        .Doc("Whether any network is reachable.")
        .StaticProperty("IsWifi", &Util::IsWifi)
        .Doc("Whether the network is reached through Wi-Fi or cable.");
}

}  // namespace TvFramework
