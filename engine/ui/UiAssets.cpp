#include "engine/ui/UiAssets.h"

#include "engine/assets/AssetLookup.h"
#include "engine/assets/AssetReferences.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Selectable.h"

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

namespace {

// Live UI graphics and controls hold what they draw (Resources::UnloadUnusedAssets): their
// reflected fields name it, but a sprite or texture made at run time may have no name.
const int kUiAssetsHeld = AssetReferences::AddSource([](const AssetReferences::Visit& visit) {
    for (std::size_t index = 0; index < detail::ObjectSlots().size(); ++index) {
        const Object* object = detail::ObjectSlots()[index].object;
        if (object == nullptr || object->IsDestroyed()) {
            continue;
        }
        if (const auto* graphic = dynamic_cast<const Graphic*>(object)) {
            visit(graphic->material());
        }
        if (const auto* image = dynamic_cast<const Image*>(object)) {
            visit(image->sprite());
            visit(image->overrideSprite());
        } else if (const auto* raw = dynamic_cast<const RawImage*>(object)) {
            visit(raw->texture());
        } else if (const auto* selectable = dynamic_cast<const Selectable*>(object)) {
            const SpriteState& sprites = selectable->spriteState;
            for (const WeakRef<Sprite>* sprite : {&sprites.highlightedSprite, &sprites.pressedSprite,
                                                  &sprites.selectedSprite, &sprites.disabledSprite}) {
                visit(sprite->Get());
            }
        }
    }
});

}  // namespace

}  // namespace engine
