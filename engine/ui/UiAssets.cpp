#include "engine/ui/UiAssets.h"

#include "engine/assets/AssetLookup.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

UiAssets::Resolver& Current() {
    static UiAssets::Resolver resolver;
    return resolver;
}

}  // namespace

Asset* UiAssets::Resolve(const AssetRef& ref, AssetType type) {
    if (ref.IsEmpty()) {
        return nullptr;
    }
    Asset* asset = Current() ? Current()(ref, type) : AssetLookup::Find(ref, type);
    if (!asset) {
        Log::Warning(Concat("UI: no ", AssetTypeName(type), " named '", ref.name, "'"));
    }
    return asset;
}

void UiAssets::SetResolver(Resolver resolver) {
    Current() = std::move(resolver);
}

}  // namespace engine
