#include "engine/assets/AssetLookup.h"

#include "engine/assets/AssetBundle.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

AssetLookup::Resolver& Current() {
    static AssetLookup::Resolver resolver;
    return resolver;
}

// The built-in resources first, then the loaded bundles in the order they were loaded: a template
// shipped in a bundle names the assets beside it, and those are reachable only once its bundle is
// loaded. Contains() first, since LoadAsset logs every name it does not know.
Asset* DefaultResolve(const AssetRef& ref, AssetType type) {
    if (Asset* builtIn = Resources::Load(ref.name, type)) {
        return builtIn;
    }
    for (AssetBundle* bundle : AssetBundle::GetAllLoadedAssetBundles()) {
        if (bundle->isLoaded() && bundle->Contains(ref.name)) {
            if (Asset* found = bundle->LoadAsset(ref.name, type)) {
                return found;
            }
        }
    }
    return nullptr;
}

}  // namespace

Asset* AssetLookup::Find(const AssetRef& ref, AssetType type) {
    if (ref.IsEmpty()) {
        return nullptr;
    }
    return Current() ? Current()(ref, type) : DefaultResolve(ref, type);
}

Asset* AssetLookup::Resolve(const AssetRef& ref, AssetType type) {
    Asset* asset = Find(ref, type);
    if (!asset && !ref.IsEmpty()) {
        Log::Warning(Concat("No ", AssetTypeName(type), " named '", ref.name, "'"));
    }
    return asset;
}

void AssetLookup::SetResolver(Resolver resolver) {
    Current() = std::move(resolver);
}

}  // namespace engine
