#include <optional>
#include <string>
#include <tuple>

// Animator.h needs the controller complete for its WeakRef member.
#include "engine/animation/Animator.h"
#include "engine/animation/RuntimeAnimatorController.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "luabind/LuaBind.h"
#include "shell/Tools.h"

namespace TvFramework {
namespace {

std::tuple<float, float, float> Components(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}

// Thrown through Tools::FindAllFile when the script's includer raised; its error value waits on
// the Lua stack.
struct IncluderFailed {};

// Tools.FindAllFile(path, includer, deep). The includer runs inside the script's own call, so an
// error it raises reaches that script unchanged (value and position) instead of being swallowed
// as "not listed". Lua truth decides what is listed.
int FindAllFile(lua_State* L) {
    bool includerFailed = false;
    {
        const std::string path = luabind::Stack<std::string>::Check(L, 1);
        const bool hasIncluder = !lua_isnoneornil(L, 2);
        if (hasIncluder) {
            luaL_checktype(L, 2, LUA_TFUNCTION);
        }
        const bool deep = lua_toboolean(L, 3) != 0;
        Tools::Includer includer;
        if (hasIncluder) {
            includer = [L](const std::string& file) {
                lua_pushvalue(L, 2);
                lua_pushlstring(L, file.data(), file.size());
                if (lua_pcall(L, 1, 1, 0) != 0) {
                    throw IncluderFailed{};
                }
                const bool listed = lua_toboolean(L, -1) != 0;
                lua_pop(L, 1);
                return listed;
            };
        }
        try {
            luabind::PushResult(L, Tools::FindAllFile(path, includer, deep));
        } catch (const IncluderFailed&) {
            includerFailed = true;
        }
    }
    if (includerFailed) {
        return lua_error(L);  // re-raises the includer's error value, left on top
    }
    return 1;
}

}  // namespace

// The C++ forms are plain (docs/shell-utilities.md); the Lua conventions live here: the includer
// is a Lua function whose errors reach the calling script, positions and colours come back as
// several results, optionals as nil.
void RegisterTools(luabind::Registry& registry) {
    luabind::Class<Tools>(registry, "Tools")
        .Constructor<>()
        .StaticMethod("FindAllFile", static_cast<lua_CFunction>(&FindAllFile))
        .StaticMethod("ExistsFile", &Tools::ExistsFile)
        .StaticMethod("DeleteFile", &Tools::DeleteFile)
        .StaticMethod("CopyFile", &Tools::CopyFile)
        .StaticMethod("GetFileName", &Tools::GetFileName)
        .StaticMethod("GetDirectoryName", &Tools::GetDirectoryName)
        .StaticMethod("ExistsDirectory", &Tools::ExistsDirectory)
        .StaticMethod("DeleteDirectory", &Tools::DeleteDirectory)
        .StaticMethod("CreateDirectory", &Tools::CreateDirectory)
        .StaticMethod("CopyDirectory", &Tools::CopyDirectory)
        .StaticMethod("ReadAllText", &Tools::ReadAllText)
        .StaticMethod("WriteAllText", &Tools::WriteAllText)
        .StaticMethod("WriteAllBytes", &Tools::WriteAllBytes)
        .StaticMethod("ReadContentFileText", &Tools::ReadContentFileText)
        .StaticMethod("Compress", &Tools::Compress)
        .StaticMethod("Decompress", &Tools::Decompress)
        // 100 ns ticks exceed a Lua number's exact integers (2^53): the value keeps about 13 µs.
        .StaticMethod("getNowTicks", &Tools::getNowTicks)
        .StaticMethod("Encode", &Tools::Encode)
        .StaticMethod("Decode", &Tools::Decode)
        .StaticMethod("setShaderInChildren", &Tools::setShaderInChildren)
        .StaticMethod("resetMat", &Tools::resetMat)
        .StaticMethod("setSkinnedMeshRendererMatieralInChildren",
                      &Tools::setSkinnedMeshRendererMatieralInChildren)
        .StaticMethod("setLayerInChildren", &Tools::setLayerInChildren)
        .StaticMethod("getUID", &Tools::getUID)
        .StaticMethod("getStringFromAsset", &Tools::getStringFromAsset)
        // Any other Lua value (a string, a table) is "any other object": nothing.
        .StaticMethod("getStringFromAsset", [](luabind::LuaValue) { return std::optional<std::string>(); })
        .StaticMethod("DrawLine", &Tools::DrawLine)
        .StaticMethod("DrawRay", &Tools::DrawRay)
        .StaticMethod("GetAnimClipLenght", &Tools::GetAnimClipLenght)
        .StaticMethod("SetLocalPosition", &Tools::SetLocalPosition)
        .StaticMethod("GetLocalPosition",
                      [](engine::Node* node) { return Components(Tools::GetLocalPosition(node)); })
        .StaticMethod("SetPosition", &Tools::SetPosition)
        .StaticMethod("GetPosition", [](engine::Node* node) { return Components(Tools::GetPosition(node)); })
        .StaticMethod("SetLocalScale", &Tools::SetLocalScale)
        .StaticMethod("ChangeMaterialColor", &Tools::ChangeMaterialColor)
        .StaticMethod("GetMaterialColor",
                      [](engine::Transform* t, int nameId) {
                          engine::Color c = Tools::GetMaterialColor(t, nameId);
                          return std::tuple<float, float, float, float>(c.r, c.g, c.b, c.a);
                      })
        .StaticMethod("GetDataString", &Tools::GetDataString)
        .StaticProperty("isApplePlatform", &Tools::isApplePlatform)
        .StaticProperty("isAndroidPlatform", &Tools::isAndroidPlatform)
        .StaticProperty("isEditorPlatform", &Tools::isEditorPlatform);
}

}  // namespace TvFramework
