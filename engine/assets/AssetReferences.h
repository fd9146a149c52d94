#pragma once

#include <cstddef>
#include <functional>
#include <unordered_set>
#include <vector>

#include "engine/scene/Object.h"

namespace engine {

class Asset;

// Who holds an asset: the question Resources::UnloadUnusedAssets asks before it destroys one.
// The engine answers for what it sees itself: every reflected asset field of a live component
// (those name their asset) and a sprite's texture. Holders it cannot see register a source (the
// objects a script interpreter still references, the renderers' materials) or an expansion (what
// a held object holds in turn: a material's textures).
class AssetReferences {
  public:
    using Visit = std::function<void(const Object* held)>;
    using Source = std::function<void(const Visit& visit)>;
    using Expansion = std::function<void(const Object& holder, const Visit& visit)>;

    // Each returns an id for Remove.
    static int AddSource(Source source);
    static int AddExpansion(Expansion expansion);
    static void Remove(int id);

    // The objects held by a live component, a source, or (transitively) by an object held so;
    // `candidates` are the assets whose names reflected fields may give.
    static std::unordered_set<const Object*> Held(const std::vector<Asset*>& candidates);

    // Calls visit(object) for every live object of type T, for the sources. By index: a getter
    // a source calls may make an object, which moves the table.
    template <typename T, typename F>
    static void ForEachLive(F&& visit) {
        for (std::size_t index = 0; index < detail::ObjectSlots().size(); ++index) {
            const auto* object = dynamic_cast<const T*>(detail::ObjectSlots()[index].object);
            if (object != nullptr && !object->IsDestroyed()) {
                visit(*object);
            }
        }
    }
};

}  // namespace engine
