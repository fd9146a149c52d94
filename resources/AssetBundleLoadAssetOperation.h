#pragma once

#include "engine/core/Log.h"

#include "engine/assets/Asset.h"
#include "engine/scene/WeakRef.h"
#include "resources/AssetBundleLoadOperation.h"
#include "resources/BundleKey.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class AssetBundle;
class AssetBundleRequest;
}  // namespace engine

namespace TvFramework {

// Loads one asset once its bundle (and the bundle's dependencies) are in memory.
class AssetBundleLoadAssetOperation : public AssetBundleLoadOperation {
  public:
    // The loaded asset, or null before completion and when there is none.
    engine::Object* GetAsset() const { return AssetObject(); }
    // The same, when it is a T.
    template <typename T>
    T* GetAsset() const {
        return dynamic_cast<T*>(AssetObject());
    }

  protected:
    virtual engine::Object* AssetObject() const = 0;
};

// Editor simulation: the asset came straight from the editor, so the operation is done at once.
class AssetBundleLoadAssetOperationSimulation : public AssetBundleLoadAssetOperation {
  public:
    explicit AssetBundleLoadAssetOperationSimulation(engine::Object* simulatedObject)
        : m_SimulatedObject(simulatedObject) {}

    bool Update() override { return false; }
    bool IsDone() const override { return true; }

    engine::WeakRef<engine::Object> m_SimulatedObject;

  protected:
    engine::Object* AssetObject() const override { return m_SimulatedObject.Get(); }
};

class AssetBundleLoadAssetOperationFull : public AssetBundleLoadAssetOperation {
  public:
    AssetBundleLoadAssetOperationFull(std::string bundleName, std::string assetName, engine::AssetType type);

    // True while the bundle is not available; false once the engine request has been started.
    bool Update() override;
    // Without a request: true (with the recorded download error written to the log each call) when
    // the bundle or a dependency failed, else false. With one: whether the request completed.
    bool IsDone() const override;

  private:
    // What Update reads while the operation waits comes first, so that the look at a thousand
    // waiting operations touches as few of their cache lines as it can.
    BundleKey bundle_;  // the name it was made with, for the lookups while it waits

  public:
    std::shared_ptr<engine::AssetBundleRequest> m_Request;
    std::optional<std::string> m_DownloadingError;
    std::string m_AssetBundleName;
    std::string m_AssetName;
    engine::AssetType m_Type;

  protected:
    engine::Object* AssetObject() const override;
};

// Installs the bundle manifest once it has been loaded from the manifest bundle.
class AssetBundleLoadManifestOperation : public AssetBundleLoadAssetOperationFull {
  public:
    using AssetBundleLoadAssetOperationFull::AssetBundleLoadAssetOperationFull;

    // Stays in the manager's list until the manifest is stored (also while its bundle failed).
    bool Update() override;
};

// Loads an asset with all its sub-assets (the sprites of a sprite sheet).
class AssetBundleLoadAssetOperationSubAssets : public AssetBundleLoadOperation {
  public:
    // Empty until loaded.
    virtual std::vector<engine::Object*> GetAsset() const = 0;
};

class AssetBundleLoadAssetOperationSubAssetsFull : public AssetBundleLoadAssetOperationSubAssets {
  public:
    AssetBundleLoadAssetOperationSubAssetsFull(std::string bundleName, std::string assetName,
                                               engine::AssetType type);

    // The sub-asset load is synchronous: the operation is done in the frame it finds its bundle.
    bool Update() override;
    bool IsDone() const override;
    std::vector<engine::Object*> GetAsset() const override;

  private:
    BundleKey bundle_;  // first, as in AssetBundleLoadAssetOperationFull

  public:
    std::optional<std::vector<engine::WeakRef<engine::Asset>>> m_Request;
    std::optional<std::string> m_DownloadingError;
    std::string m_AssetBundleName;
    std::string m_AssetName;
    engine::AssetType m_Type;
};

namespace detail {
// The bundle of `bundleName` when the manager has it with all its dependencies, else null with
// the recorded error (if any) in `error`. On null, `idleEpoch` becomes the manager's walk epoch
// (nothing to do until it moves); on success 0.
engine::AssetBundle* FindLoadedBundle(const BundleKey& key, std::optional<std::string>& error,
                                      std::uint64_t& idleEpoch);

// IsDone of an operation that waits for its bundle, then for an engine request: done with the
// error logged (on every call) when the download failed, else when the request is.
template <typename Request>
bool RequestDone(const Request& request, const std::optional<std::string>& downloadingError) {
    if (request == nullptr) {
        if (downloadingError.has_value()) {
            engine::Log::Error(*downloadingError);
            return true;
        }
        return false;
    }
    return request->IsDone();
}
}  // namespace detail

}  // namespace TvFramework
