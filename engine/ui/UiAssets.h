#pragma once

#include "engine/assets/Asset.h"
#include "engine/reflect/AssetRef.h"

#include <functional>

namespace engine {

// How UI components turn the asset names stored in templates (an image's sprite, a raw image's
// texture, a graphic's material) into assets. The default is the engine's AssetLookup; a resolver
// set here replaces it for the UI only. Kept across Runtime::Reset. A name that resolves to nothing
// leaves the field empty, with a warning.
class UiAssets {
  public:
    using Resolver = std::function<Asset*(const AssetRef& ref, AssetType type)>;

    static Asset* Resolve(const AssetRef& ref, AssetType type);
    template <typename T>
    static T* Resolve(const AssetRef& ref, AssetType type) {
        return dynamic_cast<T*>(Resolve(ref, type));
    }
    // Null goes back to the default.
    static void SetResolver(Resolver resolver);
};

}  // namespace engine
