#include <string>
#include <tuple>

// Animator.h needs the controller complete for its WeakRef member.
#include "engine/animation/Animator.h"
#include "engine/animation/RuntimeAnimatorController.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "luabridge/binding/LuaBind.h"
#include "shell/Tools.h"

namespace TvFramework {
namespace {

std::tuple<float, float, float> Components(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}

}  // namespace

// The C++ forms are plain (docs/shell-utilities.md); the Lua conventions live here: the includer
// is a Lua function, positions and colours come back as several results, optionals as nil.
void RegisterTools(luabind::Registry& registry) {
    luabind::Class<Tools>(registry, "Tools")
        .Constructor<>()
        .StaticMethod("FindAllFile", &Tools::FindAllFile)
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
