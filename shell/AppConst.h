#pragma once

#include <memory>
#include <string>

// The application's switches, fixed file names and derived paths. The paths are computed
// once, at the first use of any of them (the creation of the Lua runtime manager), which
// is before the patch check fixes the patch root: ReleasePathRoot therefore starts as the
// data directory and PatchTempPath never contains the patch root.
class AppConst {
  public:
    static bool LuaByteMode;
    static bool LuaBundleMode;
    static bool assetExtract;
    static bool MD5_MODE;
    static bool QORV_MODE;
    static std::string MD5_KEY;
    static int GameFrameRate;

    static constexpr const char* ResExtName = ".vexab";
    static constexpr const char* LuaExtName = ".bytes";
    static constexpr const char* LuaBundleName = "lua.vexab";
    static constexpr const char* FinalSingleFileInfo = "fileInfo.tavrekoshinfo";
    static constexpr const char* FinalSingleFileInfoMD5 = "fileInfoMD5.tavrekoshinfo";
    static constexpr const char* FinalSingleFile = "data.tavrekosh";
    // The binding layer's own directory name inside BindingLuaRoot.
    static constexpr const char* BindingLuaDirectory = "LuaBinding/Lua/";

    static std::string& SpriteAtlasName() { return Paths().spriteAtlasName; }
    static std::string& PatchFileName() { return Paths().patchFileName; }
    static const std::string& GameRoot() { return Paths().gameRoot; }
    static const std::string& BindingLuaRoot() { return Paths().bindingLuaRoot; }
    static const std::string& StreamingAssetsPath() { return Paths().streamingAssetsPath; }
    static const std::string& PublishAssetsPath() { return Paths().publishAssetsPath; }
    static const std::string& EditorBuildResourcePath() { return Paths().editorBuildResourcePath; }
    static const std::string& GameLuaRoot() { return Paths().gameLuaRoot; }
    static const std::string& TvFrameworkLuaRoot() { return Paths().tvFrameworkLuaRoot; }
    // Writable by scripts; the patch check resets ReleasePathRoot.
    static std::string& ReleasePathRoot() { return Paths().releasePathRoot; }
    static std::string& PatchRecordFile() { return Paths().patchRecordFile; }
    static const std::string& PublishPathRoot() { return Paths().publishPathRoot; }
    static const std::string& PublishResourcePath() { return Paths().publishResourcePath; }
    static const std::string& ReleaseResourcePath() { return Paths().releaseResourcePath; }
    static const std::string& PatchTempPath() { return Paths().patchTempPath; }

    // The bundle name scripts load: lower case, or its MD5 with MD5_KEY in front in MD5 mode.
    static std::string GetABName(const std::string& name);

    // Computes the paths now if nothing has used them yet.
    static void EnsureInitialized() { Paths(); }
    // Forgets the computed paths and restores the switches (tests; a new platform).
    static void Reset();

  private:
    struct PathSet {
        std::string spriteAtlasName;
        std::string patchFileName;
        std::string gameRoot;
        std::string bindingLuaRoot;
        std::string streamingAssetsPath;
        std::string publishAssetsPath;
        std::string editorBuildResourcePath;
        std::string gameLuaRoot;
        std::string tvFrameworkLuaRoot;
        std::string releasePathRoot;
        std::string patchRecordFile;
        std::string publishPathRoot;
        std::string publishResourcePath;
        std::string releaseResourcePath;
        std::string patchTempPath;
    };
    static std::unique_ptr<PathSet>& Storage();
    static PathSet& Paths();
    static PathSet Compute();
};
