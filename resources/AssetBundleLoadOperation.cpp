/*
 * Turns a finished web fetch into a loaded bundle or an error text, and gives waiting downloads
 * the manager's walk epoch.
 */
#include "resources/AssetBundleLoadOperation.h"

#include "engine/assets/AssetBundle.h"
#include "engine/assets/UrlFetch.h"
#include "engine/core/Log.h"
#include "resources/AssetBundleManager.h"
#include "resources/LoadedAssetBundle.h"
#include "resources/SharedBundles.h"

#include <stdexcept>

namespace TvFramework {

std::uint64_t AssetBundleDownloadOperation::CurrentWalkEpoch() {
    return AssetBundleManager::WalkEpoch();
}

AssetBundleDownloadFromWebOperation::AssetBundleDownloadFromWebOperation(
    std::string assetBundleName, std::shared_ptr<engine::UrlRequest> www)
    : AssetBundleDownloadOperation(std::move(assetBundleName)) {
    if (www == nullptr) {
        throw std::invalid_argument("www");
    }
    // Copied so that GetSourceURL still works after the fetch is released.
    m_Url = www->url();
    m_WWW = std::move(www);
}

bool AssetBundleDownloadFromWebOperation::downloadIsDone() const {
    return m_WWW == nullptr || m_WWW->IsDone();
}

// Advance calls this once, after the fetch is done. A fetch error returns early and keeps m_WWW,
// while an invalid bundle sets error and still releases it.
void AssetBundleDownloadFromWebOperation::FinishDownload() {
    if (m_WWW == nullptr) {
        return;
    }
    error = m_WWW->error();
    if (!error.empty()) {
        return;
    }
    engine::AssetBundle* bundle = SharedBundles::Acquire(assetBundleName, *m_WWW);
    if (bundle == nullptr) {
        error = engine::Concat(assetBundleName, " is not a valid asset bundle.");
    } else {
        assetBundle = std::make_shared<LoadedAssetBundle>(bundle, assetBundleName);
    }
    // Must follow Acquire, which takes the fetch as its source.
    m_WWW->Dispose();
    m_WWW.reset();
}

}  // namespace TvFramework
