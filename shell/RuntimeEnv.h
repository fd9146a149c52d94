#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class AsyncOperation;
class Object;
}  // namespace engine

// Application name, editor switches and the three roots every path of the shell is
// derived from: the data directory, the patch data directory and the packaged content URL.
class RuntimeEnv {
  public:
    static std::string m_AppName;
    static bool m_IsEditorMode;
    static bool m_IsSimulateAsset;
    // The build id followed by "/" once the patch check has found the package patch info.
    static std::string patchRoot;

    static const std::string& AppName() { return m_AppName; }
    static bool IsEditorMode() { return m_IsEditorMode; }
    static bool IsSimulateAsset() { return m_IsSimulateAsset; }
    static void SetAppName(const std::string& name) { m_AppName = name; }
    static void SetEditorMode(bool value) { m_IsEditorMode = value; }
    static void SetSimulateMode(bool value) { m_IsSimulateAsset = value; }

    // Desktop location of the packaged content, ending in "/".
    static std::string StreamingAssetsPath();
    // Recomputed on every read so they follow patchRoot at once.
    static std::string DataPath();
    static std::string PatchDataPath();
    // The packaged content location, always ending in "/"; a URL except for the bare
    // desktop path asked for with async == false.
    static std::string AppContentPath(bool async);

    // Editor simulation: with both switches on, assets come from the editor's asset database
    // through these hooks instead of from built bundles. The editor installs all four before it
    // turns simulation on; a device build never installs them.
    using DelegateGetAssetPathsFromAssetBundleAndAssetName = std::function<std::vector<std::string>(
        const std::string& assetBundleName, const std::string& assetName)>;
    using DelegateLoadMainAssetAtPath = std::function<engine::Object*(const std::string& assetPath)>;
    using DelegateLoadLevelAsyncInPlayMode =
        std::function<std::shared_ptr<engine::AsyncOperation>(const std::string& path)>;

    static DelegateGetAssetPathsFromAssetBundleAndAssetName m_GetAssetPathsFromAssetBundleAndAssetName;
    static DelegateLoadMainAssetAtPath m_LoadMainAssetAtPath;
    static DelegateLoadLevelAsyncInPlayMode m_DelegateLoadLevelAdditiveAsyncInPlayMode;
    static DelegateLoadLevelAsyncInPlayMode m_DelegateLoadLevelAsyncInPlayMode;

    static void SetEditorFunction(DelegateGetAssetPathsFromAssetBundleAndAssetName geter,
                                  DelegateLoadMainAssetAtPath resLoader,
                                  DelegateLoadLevelAsyncInPlayMode levelAddLoader,
                                  DelegateLoadLevelAsyncInPlayMode levelLoader);
    // Each forwards to its hook. A missing hook is an editor set-up mistake: it is logged as an
    // error and the answer is empty (no paths, no object, no operation) rather than a crash.
    static std::vector<std::string> GetAssetPathsFromAssetBundleAndAssetName(
        const std::string& assetBundleName, const std::string& assetName);
    static engine::Object* LoadMainAssetAtPath(const std::string& assetPath);
    static std::shared_ptr<engine::AsyncOperation> LoadLevelAdditiveAsyncInPlayMode(const std::string& path);
    static std::shared_ptr<engine::AsyncOperation> LoadLevelAsyncInPlayMode(const std::string& path);

    // Back to the values of a device build (tests and reboot-free tools): no hooks either.
    static void Reset();
};
