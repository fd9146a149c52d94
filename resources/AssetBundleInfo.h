#pragma once

#include "engine/assets/AssetBundle.h"
#include "engine/scene/WeakRef.h"

#include <cstdint>

// A bundle held by the resource manager. The count starts at 0: it counts the requests served from
// the bundle and the bundles fetched later that depend on it.
class AssetBundleInfo {
  public:
    explicit AssetBundleInfo(engine::AssetBundle* assetBundle) : m_AssetBundle(assetBundle) {}

    // Weak, so a bundle unloaded elsewhere reads as absent instead of dangling.
    engine::WeakRef<engine::AssetBundle> m_AssetBundle;
    std::int32_t m_ReferencedCount = 0;
};
