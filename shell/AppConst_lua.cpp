/*
 * Registers AppConst with the script binding as one chained class description, so Lua can read the
 * same switches, file names and paths as native code. Control runs once down the chain, and each
 * Doc call describes the entry registered just before it, so an entry and its Doc must stay
 * together when lines are moved. Fixed names are passed by value as constants, while switches are
 * passed as addresses and several paths as functions. Assigning one of the two writable paths goes
 * through a setter lambda into the string that the AppConst accessor returns, which is shared with
 * native callers of that accessor.
 */
#include "luabind/LuaBind.h"
#include "shell/AppConst.h"

namespace TvFramework {

// Scripts read every switch and path; only the two paths the patch scripts move are writable.
// The paths are read through getters so a script always sees the value in force (the patch check
// resets ReleasePathRoot after the binding ran).
void RegisterAppConst(luabind::Registry& registry) {
    // The casts to pointer-to-const give the binding a read-only type for each switch; without
    // them it would receive whatever pointer type the member has. The getter lambdas for the two
    // writable paths return by value, so a script gets its own copy and can change the shared
    // string only through the setter. A setter stores the text exactly as given: a new
    // ReleasePathRoot needs its trailing "/" from the script, and assigning it does not recompute
    // PatchRecordFile. As an example of GetABName, "UI/Main.vexab" becomes "ui/main.vexab", or the
    // MD5 of MD5_KEY plus that text in MD5_MODE.
    luabind::Class<AppConst>(registry, "AppConst")
        .Constructor<>()
        .Doc(
            "Application switches, fixed file names and the paths derived from them (read through the "
            "class).")
        .StaticMethod("GetABName", &AppConst::GetABName)
        .Doc("name",
             "The bundle name scripts load: `name` in lower case, or in MD5_MODE the MD5 of MD5_KEY followed "
             "by it.")
        .StaticProperty("LuaByteMode", static_cast<const bool*>(&AppConst::LuaByteMode))
        .Doc("When false, scripts from the Lua bundle are deciphered (XXTEA) before they run.")
        .StaticProperty("LuaBundleMode", static_cast<const bool*>(&AppConst::LuaBundleMode))
        .Doc("Scripts come from the Lua bundle \"lua.vexab\" rather than loose files.")
        .StaticProperty("assetExtract", static_cast<const bool*>(&AppConst::assetExtract))
        .Doc("A switch for the scripts; the shell does not read it.")
        .StaticProperty("MD5_MODE", static_cast<const bool*>(&AppConst::MD5_MODE))
        .Doc("Whether GetABName hashes bundle names.")
        .StaticProperty("QORV_MODE", static_cast<const bool*>(&AppConst::QORV_MODE))
        .Doc("A switch for the scripts; the shell does not read it.")
        .StaticProperty("MD5_KEY", static_cast<const std::string*>(&AppConst::MD5_KEY))
        .Doc("Text GetABName puts in front of a name before hashing it.")
        .StaticProperty("GameFrameRate", static_cast<const int*>(&AppConst::GameFrameRate))
        .Doc("Target frame rate (30).")
        .Constant("ResExtName", AppConst::ResExtName)
        .Doc("\".vexab\", the extension of asset bundles.")
        .Constant("LuaExtName", AppConst::LuaExtName)
        .Doc("\".bytes\", the extension of script assets in the Lua bundle.")
        .Constant("LuaBundleName", AppConst::LuaBundleName)
        .Doc("\"lua.vexab\", the Lua bundle in the patch data directory.")
        .StaticProperty("GameRoot", &AppConst::GameRoot)
        .Doc("Application data path + \"/Game/\".")
        .StaticProperty("BindingLuaRoot", &AppConst::BindingLuaRoot)
        .Doc("Application data path + the binding layer's own script directory.")
        .StaticProperty("StreamingAssetsPath", &AppConst::StreamingAssetsPath)
        .Doc("Application data path + \"/StreamingAssets/\".")
        .StaticProperty("PublishAssetsPath", &AppConst::PublishAssetsPath)
        .Doc("Application data path + \"/PublishAssets\".")
        .StaticProperty("EditorBuildResourcePath", &AppConst::EditorBuildResourcePath)
        .Doc("GameRoot + \"Res/Builds/\".")
        .StaticProperty("GameLuaRoot", &AppConst::GameLuaRoot)
        .Doc("GameRoot + \"Lua/\".")
        .StaticProperty("TvFrameworkLuaRoot", &AppConst::TvFrameworkLuaRoot)
        .Doc("Application data path + \"/TvFramework/Lua/\".")
        .Constant("FinalSingleFileInfo", AppConst::FinalSingleFileInfo)
        .Doc("\"fileInfo.tavrekoshinfo\".")
        .Constant("FinalSingleFileInfoMD5", AppConst::FinalSingleFileInfoMD5)
        .Doc("\"fileInfoMD5.tavrekoshinfo\", the data pack's content digest.")
        .Constant("FinalSingleFile", AppConst::FinalSingleFile)
        .Doc("\"data.tavrekosh\", the data pack of every game file.")
        .StaticProperty("PublishPathRoot", &AppConst::PublishPathRoot)
        .Doc("PublishAssetsPath + \"/\".")
        .StaticProperty("PublishResourcePath", &AppConst::PublishResourcePath)
        .Doc("The packaged content directory + \"Builds/\".")
        .StaticProperty("SpriteAtlasName", [] { return AppConst::SpriteAtlasName(); })
        .Doc("\"SpriteAtlas\".")
        .StaticProperty("ReleaseResourcePath", &AppConst::ReleaseResourcePath)
        .Doc("The data directory + \"Builds/\".")
        .StaticProperty("PatchFileName", [] { return AppConst::PatchFileName(); })
        .Doc("\"patch_info.json\", the package patch info.")
        .StaticProperty("PatchTempPath", &AppConst::PatchTempPath)
        .Doc(
            "The data directory + \"_patchs/\", where a downloaded patch archive waits (never under the "
            "patch root).")
        .StaticProperty(
            "ReleasePathRoot", [] { return AppConst::ReleasePathRoot(); },
            [](std::string path) { AppConst::ReleasePathRoot() = std::move(path); })
        .Doc("The patch data directory (data directory + build id + \"/\"); the patch check resets it.")
        .StaticProperty(
            "PatchRecordFile", [] { return AppConst::PatchRecordFile(); },
            [](std::string path) { AppConst::PatchRecordFile() = std::move(path); })
        .Doc("The patch record \"patch_info.r\" in the data directory.");
}

}  // namespace TvFramework
