#pragma once

#include "engine/assets/Asset.h"
#include "engine/math/Glm.h"
#include "engine/math/Rect.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// One sprite cut out of a texture asset (a sprite sheet lists several).
struct BundleSpriteInfo {
    std::string name;
    Rect rect;                          // texture pixels, y up from the bottom row
    glm::vec2 pivot = glm::vec2(0.5f);  // normalised to the rect
    float pixelsPerUnit = 100.0f;
    glm::vec4 border = glm::vec4(0.0f);  // left, bottom, right, top
};

struct BundleAssetEntry {
    // Assets: the lower-case asset path ("assets/ui/panelloading.prefab"). Scenes: the scene path as
    // authored ("Game/Scenes/main"), case kept, as scene loads name scenes.
    std::string name;
    AssetType type = AssetType::Text;
    // The zip entry holding the payload.
    std::string payload;
    // Texture and sprite assets only.
    std::vector<BundleSpriteInfo> sprites;
};

// The index entry "bundle.json" of an asset bundle: what the bundle holds and where. Its layout is
// written down in docs/bundle-format.md; change kFormatVersion with any change a reader would get
// wrong.
struct BundleIndex {
    static constexpr int kFormatVersion = 1;
    static constexpr std::string_view kEntryName = "bundle.json";
    static constexpr std::string_view kFormatTag = "tv-asset-bundle";
    // Upper bound of the index entry; a larger one is refused as damaged.
    static constexpr std::size_t kMaxIndexBytes = 16u << 20;

    std::string name;
    std::vector<BundleAssetEntry> assets;

    std::string ToJson() const;
    // Checks everything a loader relies on: tag, version, bundle name, entry names (unique, asset
    // names lower case), known types, payload names, sprite rects. False with the first problem.
    static bool Parse(std::string_view json, BundleIndex& out, std::string& error);
};

// Lower-cases ASCII letters, as bundle and asset names are matched.
std::string ToLowerAscii(std::string_view text);

}  // namespace engine
