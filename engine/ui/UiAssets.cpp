#include "engine/ui/UiAssets.h"

#include "engine/assets/AssetBundle.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

UiAssets::Resolver& Current() {
    static UiAssets::Resolver resolver;
    return resolver;
}

// The built-in resources first, then the loaded bundles in the order they were loaded: a template
// shipped in a bundle names the sprites and textures beside it, and those are reachable only once
// its bundle is loaded. Contains() first, since LoadAsset logs every name it does not know.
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

Asset* UiAssets::Resolve(const AssetRef& ref, AssetType type) {
    if (ref.IsEmpty()) {
        return nullptr;
    }
    Asset* asset = Current() ? Current()(ref, type) : DefaultResolve(ref, type);
    if (!asset) {
        Log::Warning(Concat("UI: no ", AssetTypeName(type), " named '", ref.name, "'"));
    }
    return asset;
}

void UiAssets::SetResolver(Resolver resolver) {
    Current() = std::move(resolver);
}

}  // namespace engine
