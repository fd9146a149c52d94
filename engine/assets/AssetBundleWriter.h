#pragma once

#include "engine/assets/BundleIndex.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AssetBundleManifest;
class Texture2D;

// Builds an asset bundle file (docs/bundle-format.md) for the content pipeline and for tests. Asset
// names are stored in lower case; scene paths keep their case. Each Add returns false, with the
// reason in error(), for an empty or duplicate name; nothing is written until Write.
//
// Output is reproducible: entries in the order added, fixed timestamps, so the same input gives the
// same bytes (the data pack's digest depends on it).
class AssetBundleWriter {
  public:
    explicit AssetBundleWriter(std::string bundleName);

    bool AddText(std::string_view name, std::string_view text);
    // A text asset whose content is raw bytes (the Lua bundle's enciphered scripts).
    bool AddBytes(std::string_view name, std::span<const std::uint8_t> bytes);
    bool AddTemplate(std::string_view name, std::string_view json);
    bool AddScene(std::string_view path, std::string_view json);
    // image: encoded image bytes (PNG recommended; anything the decoder reads). sprites: a sprite
    // sheet's rectangles, loaded as sub-assets of the texture.
    bool AddTexture(std::string_view name, std::span<const std::uint8_t> image,
                    std::vector<BundleSpriteInfo> sprites = {});
    bool AddTexture(std::string_view name, const Texture2D& texture,
                    std::vector<BundleSpriteInfo> sprites = {});
    // A sprite asset: the whole image, or the one rectangle given.
    bool AddSprite(std::string_view name, std::span<const std::uint8_t> image,
                   const BundleSpriteInfo* sprite = nullptr);
    bool AddMesh(std::string_view name, std::span<const std::uint8_t> bytes);
    bool AddMaterial(std::string_view name, std::span<const std::uint8_t> bytes);
    // A font file (TrueType, OpenType, or a collection whose first face is used), stored as is.
    bool AddFont(std::string_view name, std::span<const std::uint8_t> bytes);
    // A payload in the encoding of a registered decoder (AssetDecoders): meshes, materials,
    // skeletons, clips, animator controllers.
    bool AddEncoded(std::string_view name, AssetType type, std::span<const std::uint8_t> bytes);
    // The manifest asset, under the name the bundle manager asks for.
    bool AddManifest(const AssetBundleManifest& manifest, std::string_view name = "AssetBundleManifest");

    const std::string& error() const { return error_; }
    const BundleIndex& index() const { return index_; }

    bool Write(std::vector<std::uint8_t>& out, std::string& error) const;
    // Written to a temporary file beside `path` and renamed over it, so a reader never sees half a
    // bundle.
    bool WriteToFile(const std::string& path, std::string& error) const;

  private:
    bool Add(std::string_view name, AssetType type, std::vector<std::uint8_t> payload,
             std::vector<BundleSpriteInfo> sprites = {});

    BundleIndex index_;
    std::vector<std::vector<std::uint8_t>> payloads_;
    std::string error_;
};

}  // namespace engine
