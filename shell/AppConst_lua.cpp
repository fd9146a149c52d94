#include "luabind/LuaBind.h"
#include "shell/AppConst.h"

namespace TvFramework {

// Scripts read every switch and path; only the two paths the patch scripts move are writable.
// The paths are read through getters so a script always sees the value in force (the patch check
// resets ReleasePathRoot after the binding ran).
void RegisterAppConst(luabind::Registry& registry) {
    luabind::Class<AppConst>(registry, "AppConst")
        .Constructor<>()
        .StaticMethod("GetABName", &AppConst::GetABName)
        .StaticProperty("LuaByteMode", static_cast<const bool*>(&AppConst::LuaByteMode))
        .StaticProperty("LuaBundleMode", static_cast<const bool*>(&AppConst::LuaBundleMode))
        .StaticProperty("assetExtract", static_cast<const bool*>(&AppConst::assetExtract))
        .StaticProperty("MD5_MODE", static_cast<const bool*>(&AppConst::MD5_MODE))
        .StaticProperty("QORV_MODE", static_cast<const bool*>(&AppConst::QORV_MODE))
        .StaticProperty("MD5_KEY", static_cast<const std::string*>(&AppConst::MD5_KEY))
        .StaticProperty("GameFrameRate", static_cast<const int*>(&AppConst::GameFrameRate))
        .Constant("ResExtName", AppConst::ResExtName)
        .Constant("LuaExtName", AppConst::LuaExtName)
        .Constant("LuaBundleName", AppConst::LuaBundleName)
        .StaticProperty("GameRoot", &AppConst::GameRoot)
        .StaticProperty("BindingLuaRoot", &AppConst::BindingLuaRoot)
        .StaticProperty("StreamingAssetsPath", &AppConst::StreamingAssetsPath)
        .StaticProperty("PublishAssetsPath", &AppConst::PublishAssetsPath)
        .StaticProperty("EditorBuildResourcePath", &AppConst::EditorBuildResourcePath)
        .StaticProperty("GameLuaRoot", &AppConst::GameLuaRoot)
        .StaticProperty("TvFrameworkLuaRoot", &AppConst::TvFrameworkLuaRoot)
        .Constant("FinalSingleFileInfo", AppConst::FinalSingleFileInfo)
        .Constant("FinalSingleFileInfoMD5", AppConst::FinalSingleFileInfoMD5)
        .Constant("FinalSingleFile", AppConst::FinalSingleFile)
        .StaticProperty("PublishPathRoot", &AppConst::PublishPathRoot)
        .StaticProperty("PublishResourcePath", &AppConst::PublishResourcePath)
        .StaticProperty("SpriteAtlasName", [] { return AppConst::SpriteAtlasName(); })
        .StaticProperty("ReleaseResourcePath", &AppConst::ReleaseResourcePath)
        .StaticProperty("PatchFileName", [] { return AppConst::PatchFileName(); })
        .StaticProperty("PatchTempPath", &AppConst::PatchTempPath)
        .StaticProperty(
            "ReleasePathRoot", [] { return AppConst::ReleasePathRoot(); },
            [](std::string path) { AppConst::ReleasePathRoot() = std::move(path); })
        .StaticProperty(
            "PatchRecordFile", [] { return AppConst::PatchRecordFile(); },
            [](std::string path) { AppConst::PatchRecordFile() = std::move(path); });
}

}  // namespace TvFramework
