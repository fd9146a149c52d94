/*
 * Implements the operations that wait for a bundle and then load an asset, a manifest or an asset
 * with its sub-assets from it. Update looks the bundle up through FindLoadedBundle and starts the
 * load once it is ready; IsDone tells waiters when a result or an error is there. The lookup also
 * records the current error and the walk epoch at which the operation went idle. A failed
 * operation keeps returning true from Update although IsDone is already true.
 */
#include "resources/AssetBundleLoadAssetOperation.h"

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/core/Log.h"
#include "resources/AssetBundleManager.h"
#include "resources/LoadedAssetBundle.h"

namespace TvFramework {

namespace detail {

engine::AssetBundle* FindLoadedBundle(const BundleKey& key, std::optional<std::string>& error,
                                      std::uint64_t& idleEpoch) {
    // Taken before the lookup, so that an epoch that moved during it would cause another look
    // rather than be missed.
    idleEpoch = AssetBundleManager::WalkEpoch();
    const std::string* failure = nullptr;
    const LoadedAssetBundle* found = AssetBundleManager::FindReadyBundle(key, &failure);
    if (failure != nullptr) {
        error = *failure;
    } else {
        // The error mirrors the latest lookup, so one recorded earlier disappears when the manager
        // no longer reports it.
        error.reset();
    }
    if (found == nullptr) {
        return nullptr;
    }
    engine::AssetBundle* bundle = found->assetBundle();
    if (bundle == nullptr) {
        // Only code outside the manager unloads a bundle it still lists; report it like a failure
        // rather than wait for ever.
        error = engine::Concat("The asset bundle ", key.name, " was unloaded outside AssetBundleManager.");
        return nullptr;
    }
    // Clears the idle mark, so an operation that stays in the list is polled again in each frame.
    idleEpoch = 0;
    return bundle;
}

}  // namespace detail

AssetBundleLoadAssetOperationFull::AssetBundleLoadAssetOperationFull(std::string bundleName,
                                                                     std::string assetName,
                                                                     engine::AssetType type)
    : bundle_(bundleName),
      m_AssetBundleName(std::move(bundleName)),
      m_AssetName(std::move(assetName)),
      m_Type(type) {}

bool AssetBundleLoadAssetOperationFull::Update() {
    if (m_Request != nullptr) {
        return false;
    }
    engine::AssetBundle* bundle = detail::FindLoadedBundle(bundle_, m_DownloadingError, m_IdleEpoch);
    if (bundle == nullptr) {
        return true;
    }
    m_Request = bundle->LoadAssetAsync(m_AssetName, m_Type);
    return false;
}

bool AssetBundleLoadAssetOperationFull::IsDone() const {
    return detail::RequestDone(m_Request, m_DownloadingError);
}

// Stays null until the request completes, so callers do not see an asset that is still loading.
engine::Object* AssetBundleLoadAssetOperationFull::AssetObject() const {
    return m_Request != nullptr && m_Request->IsDone() ? m_Request->asset() : nullptr;
}

bool AssetBundleLoadManifestOperation::Update() {
    // The result is ignored on purpose: it turns false when the request starts, but this operation
    // must stay listed until the request is done and the manifest can be handed over.
    AssetBundleLoadAssetOperationFull::Update();
    if (m_Request != nullptr && m_Request->IsDone()) {
        // GetAsset casts dynamically, so an asset of another type is passed on as null.
        AssetBundleManager::SetAssetBundleManifestObject(GetAsset<engine::AssetBundleManifest>(),
                                                         m_AssetBundleName);
        engine::Log::Info("set AssetBundleManifestObject");
        return false;
    }
    return true;
}

AssetBundleLoadAssetOperationSubAssetsFull::AssetBundleLoadAssetOperationSubAssetsFull(std::string bundleName,
                                                                                       std::string assetName,
                                                                                       engine::AssetType type)
    : bundle_(bundleName),
      m_AssetBundleName(std::move(bundleName)),
      m_AssetName(std::move(assetName)),
      m_Type(type) {}

bool AssetBundleLoadAssetOperationSubAssetsFull::Update() {
    // Tests that a result exists, not that it has entries: an asset that yielded nothing still
    // counts as loaded.
    if (m_Request.has_value()) {
        return false;
    }
    engine::AssetBundle* bundle = detail::FindLoadedBundle(bundle_, m_DownloadingError, m_IdleEpoch);
    if (bundle == nullptr) {
        return true;
    }
    // Held weakly, so that the operation does not keep dangling pointers to assets destroyed after
    // the load.
    std::vector<engine::WeakRef<engine::Asset>> assets;
    for (engine::Asset* asset : bundle->LoadAssetWithSubAssets(m_AssetName, m_Type)) {
        assets.emplace_back(asset);
    }
    m_Request = std::move(assets);
    return false;
}

bool AssetBundleLoadAssetOperationSubAssetsFull::IsDone() const {
    if (m_Request.has_value()) {
        return true;
    }
    // The error is logged on every call, so a waiter that keeps polling after a failure repeats
    // the message.
    if (m_DownloadingError.has_value()) {
        engine::Log::Error(*m_DownloadingError);
        return true;
    }
    return false;
}

// Keeps the order and size of the loaded list; an asset destroyed since then appears as a null
// entry, which callers must expect.
std::vector<engine::Object*> AssetBundleLoadAssetOperationSubAssetsFull::GetAsset() const {
    std::vector<engine::Object*> out;
    if (m_Request.has_value()) {
        out.reserve(m_Request->size());
        for (const auto& asset : *m_Request) {
            out.push_back(asset.Get());
        }
    }
    return out;
}

}  // namespace TvFramework
