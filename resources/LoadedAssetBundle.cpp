/*
 * Unloading gives the bundle back to the shared store, then tells the handlers.
 */
#include "resources/LoadedAssetBundle.h"

#include "engine/assets/AssetBundle.h"
#include "resources/SharedBundles.h"

namespace TvFramework {

LoadedAssetBundle::LoadedAssetBundle(engine::AssetBundle* assetBundle, std::string name)
    : m_AssetBundle(assetBundle), name_(std::move(name)) {}

void LoadedAssetBundle::OnUnload() {
    // Comes before the reset, which clears the pointer passed here.
    SharedBundles::Release(name_, m_AssetBundle.Get());
    m_AssetBundle.Reset();
    if (!unload.empty()) {
        unload();
    }
}

}  // namespace TvFramework
