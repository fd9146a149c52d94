/*
 * Turns an asset reference and a type into an asset, using a replaceable function or AssetLookup
 * when none is set, and separately tells AssetReferences which assets live UI components use. The
 * two halves share no state: lookups run on demand, while the source is added once during static
 * initialisation and its callback walks the live components whenever it is invoked.
 */
#include "engine/ui/UiAssets.h"

#include "engine/assets/AssetLookup.h"
#include "engine/assets/AssetReferences.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Selectable.h"

namespace engine {
namespace {

// A function-local static is built on first use, so a resolver can be set even from another file's
// static initialiser.
UiAssets::Resolver& Current() {
    static UiAssets::Resolver resolver;
    return resolver;
}

}  // namespace

Asset* UiAssets::Resolve(const AssetRef& ref, AssetType type) {
    // An empty reference means nothing was named, so it gives null without the warning below.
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
    // An empty function makes the test in Resolve false, which sends lookups to AssetLookup again.
    Current() = std::move(resolver);
}

namespace {

// Live UI graphics and controls hold what they draw (Resources::UnloadUnusedAssets): their
// reflected fields name it, but a sprite or texture made at run time may have no name.
const int kUiAssetsHeld = AssetReferences::AddSource([](const AssetReferences::Visit& visit) {
    AssetReferences::ForEachLive<Graphic>([&](const Graphic& graphic) { visit(graphic.material()); });
    AssetReferences::ForEachLive<Image>([&](const Image& image) {
        visit(image.sprite());
        visit(image.overrideSprite());
    });
    AssetReferences::ForEachLive<RawImage>([&](const RawImage& raw) { visit(raw.texture()); });
    AssetReferences::ForEachLive<Selectable>([&](const Selectable& selectable) {
        const SpriteState& sprites = selectable.spriteState;
        for (const WeakRef<Sprite>* sprite : {&sprites.highlightedSprite, &sprites.pressedSprite,
                                              &sprites.selectedSprite, &sprites.disabledSprite}) {
            visit(sprite->Get());
        }
    });
});

}  // namespace

}  // namespace engine
