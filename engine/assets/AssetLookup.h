#pragma once

#include "engine/assets/Asset.h"
#include "engine/reflect/AssetRef.h"

#include <functional>

namespace engine {

// How components turn the asset names stored in templates (a renderer's materials and mesh,
// an animator's controller, an image's sprite) into assets. The default looks in the built-in
// resources (Resources::Load), then in the loaded asset bundles in load order; a resolver set
// here replaces both. Kept across Runtime::Reset. A name that resolves to nothing gives null,
// with a warning naming the kind and the name.
class AssetLookup {
  public:
    using Resolver = std::function<Asset*(const AssetRef& ref, AssetType type)>;

    static Asset* Resolve(const AssetRef& ref, AssetType type);
    // The same without the warning, for callers that report a miss their own way.
    static Asset* Find(const AssetRef& ref, AssetType type);
    template <typename T>
    static T* Resolve(const AssetRef& ref, AssetType type) {
        return dynamic_cast<T*>(Resolve(ref, type));
    }
    // Null goes back to the default.
    static void SetResolver(Resolver resolver);
};

}  // namespace engine
