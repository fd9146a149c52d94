#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/reflect/AssetRef.h"
#include "engine/reflect/FieldTraits.h"
#include "engine/scene/WeakRef.h"
#include "engine/ui/UiAssets.h"

namespace engine {

// A list of textures or sprites a template names (a switcher's frames, a toggle's images): kept as
// asset names, so a template loads before the bundle that holds them, and resolved through
// UiAssets on first use, like an Image's sprite. A name that resolves to nothing reads as null
// (UiAssets warns once for it); an asset unloaded since is looked up again.
//
//   engine::UiAssetList<engine::Sprite> sprites;   // TV_REFLECT: .Field("sprites", &T::sprites)
//   Sprite* frame = sprites.Get(2);                 // bind for scripts: .Property("sprites",
//                                                  //   [](const T& t) { return t.sprites.Resolved(); }, ...)
template <typename T>
class UiAssetList {
    static_assert(std::is_same_v<T, Texture2D> || std::is_same_v<T, Sprite>, "a list of textures or sprites");

  public:
    static constexpr AssetType kType = std::is_same_v<T, Sprite> ? AssetType::Sprite : AssetType::Texture;

    const std::vector<AssetRef>& names() const { return names_; }
    void SetNames(std::vector<AssetRef> names) {
        names_ = std::move(names);
        entries_.assign(names_.size(), Entry{});
    }
    // Names taken from the assets (null: an empty entry); the assets themselves are kept.
    void Set(const std::vector<T*>& assets) {
        std::vector<AssetRef> names;
        names.reserve(assets.size());
        for (T* asset : assets) {
            names.push_back(AssetRef{asset != nullptr ? asset->name() : std::string()});
        }
        SetNames(std::move(names));
        for (std::size_t i = 0; i < assets.size(); ++i) {
            entries_[i] = Entry{WeakRef<T>(assets[i]), true, assets[i] != nullptr};
        }
    }

    int size() const { return static_cast<int>(names_.size()); }
    // Null for an index outside the list, an empty name or one that resolves to nothing.
    T* Get(int index) const {
        if (index < 0 || index >= size()) {
            return nullptr;
        }
        Entry& entry = entries_[static_cast<std::size_t>(index)];
        if (T* asset = entry.asset.Get()) {
            return asset;
        }
        if (!entry.tried || entry.found) {
            entry.tried = true;
            const AssetRef& ref = names_[static_cast<std::size_t>(index)];
            T* asset = ref.IsEmpty() ? nullptr : UiAssets::Resolve<T>(ref, kType);
            entry.asset = WeakRef<T>(asset);
            entry.found = asset != nullptr;
        }
        return entry.asset.Get();
    }
    std::vector<T*> Resolved() const {
        std::vector<T*> assets;
        assets.reserve(names_.size());
        for (int i = 0; i < size(); ++i) {
            assets.push_back(Get(i));
        }
        return assets;
    }

    bool operator==(const UiAssetList& other) const { return names_ == other.names_; }

  private:
    struct Entry {
        WeakRef<T> asset;
        bool tried = false;
        bool found = false;
    };
    std::vector<AssetRef> names_;
    mutable std::vector<Entry> entries_;
};

// Saved, loaded and copied as its list of names.
template <typename T>
struct FieldTraits<UiAssetList<T>> {
    using Names = std::vector<AssetRef>;
    static FieldType Describe() { return FieldTraits<Names>::Describe(); }
    static Value ToValue(const UiAssetList<T>& list) { return FieldTraits<Names>::ToValue(list.names()); }
    static bool FromValue(const Value& value, UiAssetList<T>& out, const FieldType& type,
                          std::string* error) {
        Names names;
        if (!FieldTraits<Names>::FromValue(value, names, type, error)) {
            return false;
        }
        out.SetNames(std::move(names));
        return true;
    }
};

}  // namespace engine
