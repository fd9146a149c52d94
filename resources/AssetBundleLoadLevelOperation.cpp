/*
 * Loads scenes, either through the editor hook at construction or from a bundle once it is ready.
 * The bundled form polls the same lookup as the asset operations and then asks the scene manager
 * for the scene by name.
 */
#include "resources/AssetBundleLoadLevelOperation.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"
#include "resources/AssetBundleLoadAssetOperation.h"
#include "resources/AssetBundleManager.h"
#include "shell/RuntimeEnv.h"

namespace TvFramework {

AssetBundleLoadLevelSimulationOperation::AssetBundleLoadLevelSimulationOperation(
    const std::string& assetBundleName, const std::string& levelName, bool isAdditive) {
    const auto paths = RuntimeEnv::GetAssetPathsFromAssetBundleAndAssetName(assetBundleName, levelName);
    if (paths.empty()) {
        engine::Log::Error(
            engine::Concat("There is no scene with name \"", levelName, "\" in ", assetBundleName));
        // Leaves m_Operation null, which IsDone reads as finished, so waiters do not hang on a
        // missing scene.
        return;
    }
    // When several paths match, the first is loaded.
    m_Operation = isAdditive ? RuntimeEnv::LoadLevelAdditiveAsyncInPlayMode(paths.front())
                             : RuntimeEnv::LoadLevelAsyncInPlayMode(paths.front());
}

bool AssetBundleLoadLevelSimulationOperation::IsDone() const {
    return m_Operation == nullptr || m_Operation->IsDone();
}

AssetBundleLoadLevelOperation::AssetBundleLoadLevelOperation(std::string assetbundleName,
                                                             std::string levelName, bool isAdditive)
    : bundle_(assetbundleName),
      m_AssetBundleName(std::move(assetbundleName)),
      m_LevelName(std::move(levelName)),
      m_IsAdditive(isAdditive) {}

// Returns false once the scene load has started, not when it has finished; waiters follow the rest
// through IsDone.
bool AssetBundleLoadLevelOperation::Update() {
    if (m_Request != nullptr) {
        return false;
    }
    // The bundle pointer is merely tested, because the scene is requested by name and just needs
    // its bundle in memory.
    if (detail::FindLoadedBundle(bundle_, m_DownloadingError, m_IdleEpoch) == nullptr) {
        return true;
    }
    m_Request = engine::SceneManager::LoadSceneAsync(
        m_LevelName, m_IsAdditive ? engine::LoadSceneMode::Additive : engine::LoadSceneMode::Single);
    return false;
}

// True after a failed lookup as well, so a waiter must check m_DownloadingError to tell failure
// from a loaded scene.
bool AssetBundleLoadLevelOperation::IsDone() const {
    return detail::RequestDone(m_Request, m_DownloadingError);
}

}  // namespace TvFramework
