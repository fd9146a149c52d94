#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "tools/tvpack/BundleSource.h"

namespace tvpack {

// Registers every component type that templates and scenes may use, so the packer judges
// content by the same types the player has. Safe to call more than once.
void RegisterContentTypes();

// Reads an asset the way the player will: templates and scenes through the node loader
// (unknown component types, wrong field types, references to ids the file does not define),
// textures and sprites through the image decoder with their sprite rectangles inside the
// image. False with the problem, naming the file and, for node JSON, the field.
bool CheckAssetContent(const BundleAssetSource& asset, std::span<const uint8_t> bytes, std::string& error);

}  // namespace tvpack
