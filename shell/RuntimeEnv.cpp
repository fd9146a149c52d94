#include "shell/RuntimeEnv.h"

#include "engine/core/Platform.h"

std::string RuntimeEnv::m_AppName = "Game";
bool RuntimeEnv::m_IsEditorMode = false;
bool RuntimeEnv::m_IsSimulateAsset = false;
std::string RuntimeEnv::patchRoot;

namespace {

// Everything up to and including the last "/" (the macOS editor's data root).
std::string UpToLastSlash(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

std::string RuntimeEnv::StreamingAssetsPath() { return engine::Platform::Current().dataPath + "/StreamingAssets/"; }

std::string RuntimeEnv::DataPath() {
    const auto& platform = engine::Platform::Current();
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

std::string RuntimeEnv::PatchDataPath() { return DataPath() + patchRoot; }

std::string RuntimeEnv::AppContentPath(bool async) {
    const auto& platform = engine::Platform::Current();
    switch (platform.kind) {
        case engine::PlatformKind::IOS:
            return "file://" + platform.dataPath + "/Raw/";
        case engine::PlatformKind::Android:
            return "jar:file://" + platform.dataPath + "!/assets/";
        default:
            return async ? "file://" + StreamingAssetsPath() : StreamingAssetsPath();
    }
}

void RuntimeEnv::Reset() {
    m_AppName = "Game";
    m_IsEditorMode = false;
    m_IsSimulateAsset = false;
    patchRoot.clear();
}
