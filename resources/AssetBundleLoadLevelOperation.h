#pragma once

#include "resources/AssetBundleLoadOperation.h"
#include "resources/BundleKey.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class AsyncOperation;
}

namespace TvFramework {

// Editor simulation: the scene file is loaded through the editor hook at construction.
class AssetBundleLoadLevelSimulationOperation : public AssetBundleLoadOperation {
  public:
    AssetBundleLoadLevelSimulationOperation(const std::string& assetBundleName, const std::string& levelName,
                                            bool isAdditive);

    bool Update() override { return false; }
    // Done at once when the scene was not found.
    bool IsDone() const override;

    std::shared_ptr<engine::AsyncOperation> m_Operation;
};

// Loads a scene of a bundle once the bundle (and its dependencies) are in memory.
class AssetBundleLoadLevelOperation : public AssetBundleLoadOperation {
  public:
    AssetBundleLoadLevelOperation(std::string assetbundleName, std::string levelName, bool isAdditive);

    bool Update() override;
    bool IsDone() const override;

  private:
    BundleKey bundle_;  // first, as in AssetBundleLoadAssetOperationFull

  public:
    std::shared_ptr<engine::AsyncOperation> m_Request;
    std::optional<std::string> m_DownloadingError;
    std::string m_AssetBundleName;
    std::string m_LevelName;
    bool m_IsAdditive;
};

}  // namespace TvFramework
