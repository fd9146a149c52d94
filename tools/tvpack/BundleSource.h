#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/BundleIndex.h"

namespace tvpack {

// One file of a bundle folder and the kind of asset it becomes.
struct BundleAssetSource {
    std::string relativePath;  // "/"-separated, relative to the bundle folder, case kept
    std::filesystem::path path;
    engine::AssetType type = engine::AssetType::Text;
    std::vector<engine::BundleSpriteInfo> sprites;  // textures and sprites, from bundle.json
    // A glTF model (.gltf, .glb): imported into a template, meshes, skeletons, clips and a
    // controller rather than packed as it is (type is then Template, the main result).
    bool model = false;
};

// A folder DIR/bundles/<name>/: the bundle <name> in lower case, the names of the bundles it
// needs directly (lower case, as listed) and its assets in sorted path order.
struct BundleSource {
    std::string name;
    std::filesystem::path dir;
    std::filesystem::path configPath;  // DIR/bundles/<name>/bundle.json, whether or not it exists
    std::vector<std::string> dependencies;
    std::vector<BundleAssetSource> assets;
};

// The file a bundle folder's settings live in; never packed as an asset.
inline constexpr const char* kBundleConfigName = "bundle.json";

// Reads every bundle folder below `bundlesDir` (sorted by bundle name) with its bundle.json
// and the kind of each file. False with the problem, naming the file (and the field of
// bundle.json), for an unreadable or malformed bundle.json, a file of an unknown kind, or two
// folders that give the same bundle name.
bool ReadBundleSources(const std::filesystem::path& bundlesDir, std::vector<BundleSource>& bundles,
                       std::string& error);

// Every dependency names a bundle of the list and no bundle needs itself, directly or through
// others. False with the missing name or the cycle ("a -> b -> a") and the bundle.json to fix.
bool CheckBundleGraph(const std::vector<BundleSource>& bundles, std::string& error);

}  // namespace tvpack
