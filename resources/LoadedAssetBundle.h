#pragma once

#include "engine/assets/AssetBundle.h"
#include "engine/core/Delegate.h"
#include "engine/scene/WeakRef.h"

#include <cstdint>
#include <string>

namespace TvFramework {

// One bundle held by the asset bundle manager, with the number of loads that still want it. A
// loading placeholder has no bundle yet; its count collects the loads made while the download runs.
class LoadedAssetBundle {
  public:
    // The count starts at 1: whoever creates the record holds the first reference.
    explicit LoadedAssetBundle(engine::AssetBundle* assetBundle, std::string name = {});

    // Weak: a bundle unloaded behind the manager's back reads as absent instead of dangling.
    engine::WeakRef<engine::AssetBundle> m_AssetBundle;
    std::int32_t m_ReferencedCount = 1;
    // Parameterless handlers called after the bundle was unloaded.
    engine::Delegate<void()> unload;

    engine::AssetBundle* assetBundle() const { return m_AssetBundle.Get(); }
    // The manager's name of the bundle (the key it was loaded under).
    const std::string& name() const { return name_; }

    // Unloads the engine bundle together with every object loaded from it, then tells `unload`.
    void OnUnload();

  private:
    std::string name_;
};

}  // namespace TvFramework
