/*
 * Keeps the shell's process-wide settings in static members and builds its paths from them and the
 * current platform. PatchDataPath extends DataPath with patchRoot, so both name the same directory
 * while patchRoot is empty. The asset and level loading functions pass their arguments to hooks
 * that SetEditorFunction installs together, and log an error when the hook they need is missing.
 */
#include "shell/RuntimeEnv.h"

#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/task/AsyncOperation.h"

// Reset repeats these defaults, so a change to one has to be made in both places.
std::string RuntimeEnv::m_AppName = "Game";
bool RuntimeEnv::m_IsEditorMode = false;
bool RuntimeEnv::m_IsSimulateAsset = false;
std::string RuntimeEnv::patchRoot;
RuntimeEnv::DelegateGetAssetPathsFromAssetBundleAndAssetName
    RuntimeEnv::m_GetAssetPathsFromAssetBundleAndAssetName;
RuntimeEnv::DelegateLoadMainAssetAtPath RuntimeEnv::m_LoadMainAssetAtPath;
RuntimeEnv::DelegateLoadLevelAsyncInPlayMode RuntimeEnv::m_DelegateLoadLevelAdditiveAsyncInPlayMode;
RuntimeEnv::DelegateLoadLevelAsyncInPlayMode RuntimeEnv::m_DelegateLoadLevelAsyncInPlayMode;

namespace {

// Everything up to and including the last "/" (the macOS editor's data root).
std::string UpToLastSlash(const std::string& path) {
    // The slash is kept so that a name can be appended directly: "/proj/Assets" gives "/proj/". A
    // path without a slash gives an empty string.
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void MissingEditorHook(const char* hook) {
    engine::Log::Error(
        engine::Concat("RuntimeEnv: the editor hook ", hook,
                       " is not installed; call SetEditorFunction before turning simulation on"));
}

}  // namespace

std::string RuntimeEnv::StreamingAssetsPath() {
    return engine::Platform::Current().dataPath + "/StreamingAssets/";
}

std::string RuntimeEnv::DataPath() {
    const auto& platform = engine::Platform::Current();
    // With the persistent path "/data" and the name "Game" the result is "/data/Game/".
    if (platform.IsMobile()) {
        return platform.persistentDataPath + "/" + m_AppName + "/";
    }
    if (platform.kind == engine::PlatformKind::MacEditor) {
        return UpToLastSlash(platform.dataPath) + m_AppName + "/";
    }
    // Other desktops have no writable fixed drive root; the player's writable data
    // directory takes its place.
    return platform.persistentDataPath + "/" + m_AppName + "/";
}

// Plain joining works because DataPath ends in "/" and the patch check stores patchRoot with its
// own slash: "/data/Game/" and "12/" give "/data/Game/12/".
std::string RuntimeEnv::PatchDataPath() {
    return DataPath() + patchRoot;
}

std::string RuntimeEnv::AppContentPath(bool async) {
    const auto& platform = engine::Platform::Current();
    // `async` matters only in the default case; iOS and Android get a URL either way. On Android
    // the content lies inside the package archive, so the "jar:" form names the archive before the
    // "!" and the entry after it, and ordinary file calls cannot open it.
    switch (platform.kind) {
        case engine::PlatformKind::IOS:
            return "file://" + platform.dataPath + "/Raw/";
        case engine::PlatformKind::Android:
            return "jar:file://" + platform.dataPath + "!/assets/";
        default:
            return async ? "file://" + StreamingAssetsPath() : StreamingAssetsPath();
    }
}

// All four hooks are replaced together, so a null argument removes the earlier hook. The additive
// loader comes before the plain one, and as both have the same type the compiler will not notice a
// swap.
void RuntimeEnv::SetEditorFunction(DelegateGetAssetPathsFromAssetBundleAndAssetName geter,
                                   DelegateLoadMainAssetAtPath resLoader,
                                   DelegateLoadLevelAsyncInPlayMode levelAddLoader,
                                   DelegateLoadLevelAsyncInPlayMode levelLoader) {
    m_GetAssetPathsFromAssetBundleAndAssetName = std::move(geter);
    m_LoadMainAssetAtPath = std::move(resLoader);
    m_DelegateLoadLevelAdditiveAsyncInPlayMode = std::move(levelAddLoader);
    m_DelegateLoadLevelAsyncInPlayMode = std::move(levelLoader);
}

std::vector<std::string> RuntimeEnv::GetAssetPathsFromAssetBundleAndAssetName(
    const std::string& assetBundleName, const std::string& assetName) {
    // Calling an empty std::function throws std::bad_function_call, so each forwarding function
    // tests its hook first.
    if (!m_GetAssetPathsFromAssetBundleAndAssetName) {
        MissingEditorHook("GetAssetPathsFromAssetBundleAndAssetName");
        return {};
    }
    return m_GetAssetPathsFromAssetBundleAndAssetName(assetBundleName, assetName);
}

engine::Object* RuntimeEnv::LoadMainAssetAtPath(const std::string& assetPath) {
    if (!m_LoadMainAssetAtPath) {
        MissingEditorHook("LoadMainAssetAtPath");
        return nullptr;
    }
    return m_LoadMainAssetAtPath(assetPath);
}

// A null result can mean a missing hook, so it has to be checked before the operation is waited
// on.
std::shared_ptr<engine::AsyncOperation> RuntimeEnv::LoadLevelAdditiveAsyncInPlayMode(
    const std::string& path) {
    if (!m_DelegateLoadLevelAdditiveAsyncInPlayMode) {
        MissingEditorHook("LoadLevelAdditiveAsyncInPlayMode");
        return nullptr;
    }
    return m_DelegateLoadLevelAdditiveAsyncInPlayMode(path);
}

std::shared_ptr<engine::AsyncOperation> RuntimeEnv::LoadLevelAsyncInPlayMode(const std::string& path) {
    if (!m_DelegateLoadLevelAsyncInPlayMode) {
        MissingEditorHook("LoadLevelAsyncInPlayMode");
        return nullptr;
    }
    return m_DelegateLoadLevelAsyncInPlayMode(path);
}

void RuntimeEnv::Reset() {
    m_AppName = "Game";
    m_IsEditorMode = false;
    m_IsSimulateAsset = false;
    patchRoot.clear();
    // Null makes each std::function empty, which brings back the logged missing-hook answers.
    SetEditorFunction(nullptr, nullptr, nullptr, nullptr);
}
