#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"

namespace tvpack {

// One asset the import makes, named as the bundle will store it.
struct ImportedAsset {
    std::string name;
    engine::AssetType type = engine::AssetType::Mesh;
    std::vector<std::uint8_t> bytes;
};

struct GltfImport {
    std::vector<ImportedAsset> assets;
    // Things the engine does not import (morph-target weights, cameras), for the packer's log.
    std::vector<std::string> notes;
};

// A .gltf or .glb file of a bundle folder as the engine's assets (docs/formats.md, "Models"):
// for "models/hero.glb" the template "models/hero.glb" (the default scene as nodes with mesh
// filters, renderers and skinned renderers whose bones are the joint nodes), one mesh
// "models/hero.glb/<mesh>.mesh" per mesh (a skinned mesh once per skin it is drawn with), one
// skeleton "<skin>.skeleton" per skin, one clip "<animation>.clip" per animation and, when there
// are animations, the controller "<file stem>.controller" with a state per clip on the root's
// animator. External buffers and images are read only from inside `bundleDir`. False with the
// problem, naming the file, for anything that is not valid glTF 2.0 or that the engine cannot
// hold.
bool ImportGltf(const std::filesystem::path& file, const std::string& relativePath,
                std::span<const std::uint8_t> bytes, const std::filesystem::path& bundleDir, GltfImport& out,
                std::string& error);

// The files a .gltf names as external buffers (relative URIs, "/"-separated, resolved against
// the file's folder and made relative to `bundleDir`): the bundle reader leaves them out of the
// bundle, as the import carries their contents. Unreadable JSON names none (the import reports it).
std::vector<std::string> GltfBufferFiles(const std::filesystem::path& file,
                                         std::span<const std::uint8_t> bytes,
                                         const std::filesystem::path& bundleDir);

}  // namespace tvpack
