#pragma once

#include <filesystem>
#include <string>

#include "tools/tvpack/PackBuilder.h"

namespace engine {
class AssetBundle;
}

namespace tvpack::testing {

// Loads the bundle of that name from a data pack tvpack wrote, as the player does after
// extraction. On failure (no such entry, a bundle that does not load) it records a test failure
// saying why and returns null.
engine::AssetBundle* LoadBundleFromPack(const std::filesystem::path& pack, const std::string& bundleName);

// Packs options.srcDir into options.outDir and loads the named bundle from the result; a failed
// build is recorded as a test failure with the packer's error, and gives null.
engine::AssetBundle* PackAndLoadBundle(BuildOptions options, const std::string& bundleName);

}  // namespace tvpack::testing
