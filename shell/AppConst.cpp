/*
 * Keeps the application's switches as static variables and derives its directory and file paths
 * from the platform and RuntimeEnv. The paths are built together when one is first asked for and
 * then kept, so later changes to their sources have no effect until Reset.
 */
#include "shell/AppConst.h"

#include <cctype>
#include <memory>

#include "engine/core/Platform.h"
#include "shell/RuntimeEnv.h"
#include "shell/Util.h"

bool AppConst::LuaByteMode = false;
bool AppConst::LuaBundleMode = true;
bool AppConst::assetExtract = false;
bool AppConst::MD5_MODE = false;
bool AppConst::QORV_MODE = false;
std::string AppConst::MD5_KEY = "pirk83";
int AppConst::GameFrameRate = 30;

// A null pointer means that the paths are not computed yet. The local static also makes this
// usable from other files' static initialisers.
std::unique_ptr<AppConst::PathSet>& AppConst::Storage() {
    static std::unique_ptr<PathSet> paths;
    return paths;
}

AppConst::PathSet& AppConst::Paths() {
    auto& paths = Storage();
    if (!paths) {
        paths = std::make_unique<PathSet>(Compute());
    }
    return *paths;
}

// Order matters: gameRoot, publishAssetsPath and releasePathRoot must be set before the paths
// built from them. These are copies, so assigning ReleasePathRoot later leaves patchTempPath as it
// was.
AppConst::PathSet AppConst::Compute() {
    const auto& platform = engine::Platform::Current();
    const std::string& appData = platform.dataPath;
    PathSet p;
    p.spriteAtlasName = "SpriteAtlas";
    p.patchFileName = "patch_info.json";
    p.gameRoot = appData + "/Game/";
    p.bindingLuaRoot = appData + "/" + BindingLuaDirectory;
    p.streamingAssetsPath = appData + "/StreamingAssets/";
    p.publishAssetsPath = appData + "/PublishAssets";
    p.editorBuildResourcePath = p.gameRoot + "Res/Builds/";
    p.gameLuaRoot = p.gameRoot + "Lua/";
    p.tvFrameworkLuaRoot = appData + "/TvFramework/Lua/";
    p.releasePathRoot = RuntimeEnv::PatchDataPath();
    p.patchRecordFile = RuntimeEnv::DataPath() + "patch_info.r";
    p.publishPathRoot = p.publishAssetsPath + "/";
    // The engine's packaged content path has no trailing separator; none is added.
    p.publishResourcePath = platform.streamingAssetsPath + "Builds/";
    p.releaseResourcePath = RuntimeEnv::DataPath() + "Builds/";
    p.patchTempPath = p.releasePathRoot + "_patchs/";
    return p;
}

// Destroys the path set, so references obtained from the accessors must not be kept across this
// call. The values repeat the initialisers at the top; change both together.
void AppConst::Reset() {
    Storage().reset();
    LuaByteMode = false;
    LuaBundleMode = true;
    assetExtract = false;
    MD5_MODE = false;
    QORV_MODE = false;
    MD5_KEY = "pirk83";
    GameFrameRate = 30;
}

// Bundle names are ASCII paths; lower-casing byte by byte leaves any UTF-8 sequence intact.
std::string AppConst::GetABName(const std::string& name) {
    std::string lower = name;
    for (char& c : lower) {
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values other than EOF.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (!MD5_MODE) {
        return lower;
    }
    // The lowered name is hashed, so "UI/Main" and "ui/main" give the same bundle name.
    return TvFramework::Util::GetMD5(MD5_KEY + lower);
}
