// Turning index entries into asset objects: the part of AssetBundle that reads payloads.
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AssetDecoders.h"
#include "engine/assets/Font.h"
#include "engine/assets/ImageCodec.h"
#include "engine/assets/NodeTemplateAsset.h"
#include "engine/assets/SceneAsset.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <map>

namespace engine {

namespace {

// Read limit for a single payload: 256 shifted left by 20 is 268,435,456 bytes.
constexpr std::size_t kMaxPayloadBytes = 256u << 20;

// The map is built on first use, so decoders can be registered from static initialisers in other
// source files.
std::map<AssetType, AssetDecoder>& Decoders() {
    static std::map<AssetType, AssetDecoder> decoders;
    return decoders;
}

std::string_view FileNameOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Only the last dot counts and a leading dot is kept: "ui/hero.big.png" gives "hero.big", while
// "ui/.hero" gives ".hero".
std::string_view StemOf(std::string_view path) {
    const std::string_view file = FileNameOf(path);
    const std::size_t dot = file.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? file : file.substr(0, dot);
}

// Only `a` is folded, so `lowered` must already be lower case or its capitals will never match.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view lowered) {
    if (a.size() != lowered.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char c = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (c != lowered[i]) {
            return false;
        }
    }
    return true;
}

// Whether loading the entry gives an object of `type`, read from its declared type as Build makes
// its objects: a texture carries its sprites, a sprite its texture.
bool HoldsType(const BundleAssetEntry& entry, AssetType type) {
    // Must stay in step with Build. A texture entry without sprites does not hold a Sprite,
    // because Build then makes the texture alone.
    return type == AssetType::Any || entry.type == type ||
           (type == AssetType::Sprite && entry.type == AssetType::Texture && !entry.sprites.empty()) ||
           (type == AssetType::Texture && entry.type == AssetType::Sprite);
}

std::string AsText(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The sprite gets a plain pointer; the texture itself stays owned by the Loaded slot that holds
// both.
std::unique_ptr<Sprite> MakeSprite(Texture2D* texture, const BundleSpriteInfo& info) {
    return std::make_unique<Sprite>(texture, info.rect, info.pivot, info.pixelsPerUnit, info.border,
                                    info.name);
}

// A rectangle may touch the far edge but not cross it: in a 256-wide texture an xMax of 256 passes
// and 264 is refused.
bool SpriteFits(const Texture2D& texture, const BundleSpriteInfo& info) {
    return info.rect.xMax() <= static_cast<float>(texture.width()) &&
           info.rect.yMax() <= static_cast<float>(texture.height());
}

}  // namespace

// A second registration for the same type replaces the first.
void AssetDecoders::Register(AssetType type, AssetDecoder decoder) {
    Decoders()[type] = std::move(decoder);
}

void AssetDecoders::Unregister(AssetType type) {
    Decoders().erase(type);
}

// The pointer refers into the map. Adding other types does not move it, but unregistering this
// type invalidates it.
const AssetDecoder* AssetDecoders::Find(AssetType type) {
    const auto found = Decoders().find(type);
    return found != Decoders().end() ? &found->second : nullptr;
}

// Tries the plain name lookup first and scans the index only when that match cannot supply `type`.
// Suppose "ui/hero.png" is a texture at position 0 and "ui/hero.prefab" a template at position 1:
// if "Hero" resolves to 0, a Template load fails HoldsType there, scans on, and returns position
// 1. When nothing matches the name, `position` becomes 0 beside a null result, so callers must
// test the entry first.
const BundleAssetEntry* AssetBundle::FindEntry(std::string_view name, AssetType type,
                                               std::size_t* position) const {
    std::size_t first = 0;
    const BundleAssetEntry* entry = FindEntry(name, &first);
    if (entry == nullptr || HoldsType(*entry, type)) {
        if (position != nullptr) {
            *position = first;
        }
        return entry;
    }
    // A texture "hero" and a template "hero" both answer to "hero"; the name alone finds the first,
    // a typed load the first that is of its type. Stored paths are unique, so a full-path match
    // cannot have a twin: only short names are looked through.
    const std::string wanted = ToLowerAscii(name);
    for (std::size_t i = 0; i < index_.assets.size(); ++i) {
        const BundleAssetEntry& candidate = index_.assets[i];
        if (i != first && HoldsType(candidate, type) &&
            (EqualsIgnoringAsciiCase(FileNameOf(candidate.name), wanted) ||
             EqualsIgnoringAsciiCase(StemOf(candidate.name), wanted))) {
            first = i;
            entry = &candidate;
            break;
        }
    }
    // With none of that type, the first match answers, as an untyped lookup would (with nothing).
    if (position != nullptr) {
        *position = first;
    }
    return entry;
}

// A slot is in one of three states: not attempted, built, or failed. A failed one returns false
// without reading the payload again, so its error is logged once and not at each load.
bool AssetBundle::Materialise(std::size_t position) {
    Loaded& loaded = loadedObjects_[position];
    // Only the main object decides on a rebuild. A destroyed sub-asset alone does not trigger one;
    // Collect simply leaves it out.
    const bool gone = loaded.main != nullptr && loaded.main->IsDestroyed();
    if (loaded.attempted && !gone) {
        return loaded.main != nullptr;
    }
    // Destroyed by its user: the next load builds it afresh, as a fresh load from the file would.
    ReleaseLoaded(loaded, true);
    // Set after ReleaseLoaded, which resets it to false. That call also destroys surviving
    // sub-assets, so old sprites are not mixed with a rebuilt texture.
    loaded.attempted = true;
    const BundleAssetEntry& entry = index_.assets[position];
    std::string error;
    if (!Build(entry, loaded, error)) {
        ReleaseLoaded(loaded, true);
        // Set again because the cleanup above cleared it; without this, each later load would
        // repeat the read and the log line.
        loaded.attempted = true;
        Log::Error(
            Concat("Failed to load asset \"", entry.name, "\" from asset bundle \"", name(), "\": ", error));
        return false;
    }
    return true;
}

// Reads the payload and fills `loaded` according to the entry's declared type. On false, `error`
// says why, and Materialise clears whatever was stored.
bool AssetBundle::Build(const BundleAssetEntry& entry, Loaded& loaded, std::string& error) {
    std::vector<std::uint8_t> bytes;
    if (!archive_->Read(entry.payload, kMaxPayloadBytes, bytes, error)) {
        return false;
    }
    // Scenes keep their full stored path as object name, while other assets take the stem:
    // "assets/ui/Panel.prefab" becomes "Panel".
    const std::string objectName =
        entry.type == AssetType::Scene ? entry.name : std::string(StemOf(entry.name));
    const std::string sourceName = Concat(name(), ":", entry.name);
    switch (entry.type) {
        case AssetType::Text:
            loaded.main = std::make_unique<TextAsset>(objectName, std::move(bytes));
            return true;
        case AssetType::Template:
        case AssetType::Scene: {
            std::string json = AsText(bytes);
            std::string problem;
            // Checked here so that malformed text fails this load, with a reason, before a
            // template or scene object exists.
            if (!CheckJson(json, problem)) {
                error = Concat("the payload is not valid JSON: ", problem);
                return false;
            }
            if (entry.type == AssetType::Template) {
                loaded.main = std::make_unique<NodeTemplateAsset>(objectName, std::move(json), sourceName);
            } else {
                loaded.main = std::make_unique<SceneAsset>(objectName, std::move(json), sourceName);
            }
            return true;
        }
        case AssetType::Texture:
        case AssetType::Sprite: {
            DecodedImage image;
            if (!ImageCodec::Decode(bytes, image, error)) {
                return false;
            }
            auto texture = std::make_unique<Texture2D>(image.width, image.height, objectName);
            texture->Assign(image.width, image.height, std::move(image.pixels));
            texture->Apply();
            // All rectangles are checked while the texture is still held locally, so a bad one
            // frees it on return and leaves the slot empty.
            for (const BundleSpriteInfo& info : entry.sprites) {
                if (!SpriteFits(*texture, info)) {
                    error = Concat("sprite \"", info.name, "\" lies outside the ", texture->width(), "x",
                                   texture->height(), " texture");
                    return false;
                }
            }
            // Taken before the move below, which leaves `texture` null while the sprites still
            // need the address.
            Texture2D* raw = texture.get();
            if (entry.type == AssetType::Texture) {
                loaded.main = std::move(texture);
                // Sprites are stored in index order, which is why a Sprite request on this entry
                // gets the first one listed.
                for (const BundleSpriteInfo& info : entry.sprites) {
                    loaded.subAssets.push_back(MakeSprite(raw, info));
                }
                return true;
            }
            // Stands in when the entry lists no sprite: for a 64x32 image the rectangle is (0, 0,
            // 64, 32), and fields not set here keep their defaults.
            BundleSpriteInfo whole;
            whole.name = objectName;
            whole.rect =
                Rect(0.0f, 0.0f, static_cast<float>(raw->width()), static_cast<float>(raw->height()));
            // The roles are reversed for a sprite entry: the sprite is the main object and its
            // texture a sub-asset. Only the first listed sprite is built.
            loaded.main = MakeSprite(raw, entry.sprites.empty() ? whole : entry.sprites.front());
            loaded.subAssets.push_back(std::move(texture));
            return true;
        }
        case AssetType::Manifest: {
            auto manifest = std::make_unique<AssetBundleManifest>(objectName);
            if (!manifest->LoadJson(AsText(bytes), error)) {
                return false;
            }
            loaded.main = std::move(manifest);
            return true;
        }
        case AssetType::Font: {
            loaded.main = Font::FromBytes(objectName, std::move(bytes), error);
            return loaded.main != nullptr;
        }
        case AssetType::Mesh:
        case AssetType::Material:
        case AssetType::Skeleton:
        case AssetType::AnimationClip:
        case AssetType::AnimatorController:
        case AssetType::Shader: {
            // A registered decoder has the final word: if it returns null the load fails and does
            // not fall back to DataAsset.
            if (const AssetDecoder* decoder = AssetDecoders::Find(entry.type)) {
                loaded.main = (*decoder)(objectName, std::move(bytes), error);
                return loaded.main != nullptr;
            }
            // The generic asset is given the entry's type along with the raw bytes, so typed
            // requests can still match it.
            loaded.main = std::make_unique<DataAsset>(entry.type, objectName, std::move(bytes));
            return true;
        }
        case AssetType::Any:
        case AssetType::RenderTexture:
            break;
    }
    error = "unsupported asset type";
    return false;
}

// Lists the main object before the sub-assets and omits destroyed ones. Pick depends on this
// order.
std::vector<Asset*> AssetBundle::Collect(const Loaded& loaded, AssetType type) const {
    std::vector<Asset*> out;
    if (loaded.main != nullptr && loaded.main->IsA(type) && !loaded.main->IsDestroyed()) {
        out.push_back(loaded.main.get());
    }
    for (const auto& sub : loaded.subAssets) {
        if (sub->IsA(type) && !sub->IsDestroyed()) {
            out.push_back(sub.get());
        }
    }
    return out;
}

// Takes the first match, so Any gives the main object while it is alive, and a Texture request on
// a sprite entry reaches the texture among the sub-assets.
Asset* AssetBundle::Pick(const BundleAssetEntry&, const Loaded& loaded, AssetType type) const {
    const std::vector<Asset*> matching = Collect(loaded, type);
    return matching.empty() ? nullptr : matching.front();
}

}  // namespace engine
