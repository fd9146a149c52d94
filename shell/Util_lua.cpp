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
    if (value.IsNil()) {
        return std::monostate{};
    }
    if (const bool* flag = value.AsBool()) {
        return *flag;
    }
    if (const double* number = value.AsNumber()) {
        return *number;
    }
    if (const std::string* text = value.AsString()) {
        return *text;
    }
    throw std::invalid_argument(std::string(operation) + ": cannot convert a " +
                                lua_typename(nullptr, value.AsRef()->Type()) + " to a number");
}

}  // namespace

void RegisterUtil(luabind::Registry& registry) {
    luabind::Class<Util>(registry, "Util")
        .Constructor<>()
        .StaticMethod("Int", [](luabind::LuaValue o) { return Util::Int(ToScriptValue(o, "Util.Int")); })
        .StaticMethod("Float",
                      [](luabind::LuaValue o) { return Util::Float(ToScriptValue(o, "Util.Float")); })
        .StaticMethod("Long", [](luabind::LuaValue o) { return Util::Long(ToScriptValue(o, "Util.Long")); })
        // Two overloads: integral arguments take the integer form (max excluded), any fraction the
        // real form (both ends included).
        .StaticMethod("Random", static_cast<int (*)(int, int)>(&Util::Random))
        .StaticMethod("Random", static_cast<float (*)(float, float)>(&Util::Random))
        .StaticMethod("Uid", &Util::Uid)
        .StaticMethod("GetTime", &Util::GetTime)
        .StaticMethod("Child", static_cast<engine::Node* (*)(engine::Node*, std::string_view)>(&Util::Child))
        .StaticMethod("Child",
                      static_cast<engine::Node* (*)(engine::Transform*, std::string_view)>(&Util::Child))
        .StaticMethod("Peer", static_cast<engine::Node* (*)(engine::Node*, std::string_view)>(&Util::Peer))
        .StaticMethod("Peer",
                      static_cast<engine::Node* (*)(engine::Transform*, std::string_view)>(&Util::Peer))
        .StaticMethod("md5", &Util::md5)
        .StaticMethod("md5file", &Util::md5file)
        .StaticMethod("GetMD5", &Util::GetMD5)
        .StaticMethod("md5Byte", &Util::md5Byte)
        .StaticMethod("ClearChild", &Util::ClearChild)
        .StaticMethod("ClearMemory", &Util::ClearMemory)
        .StaticMethod("GetRelativePath", &Util::GetRelativePath)
        .StaticMethod("GetFileText", &Util::GetFileText)
        .StaticMethod("ReadZipBytes", &Util::ReadZipBytes)
        .StaticProperty("NetAvailable", &Util::NetAvailable)
        .StaticProperty("IsWifi", &Util::IsWifi);
}

}  // namespace TvFramework
