#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/BundleIndex.h"

namespace tvpack {

// The settings of one bundle folder, as written in its bundle.json (docs/formats.md):
// {"dependencies": [...], "types": {path: kind}, "sprites": {path: [sprite, ...]}}.
struct BundleConfig {
    std::vector<std::string> dependencies;  // lower case, in the order listed
    std::map<std::string, engine::AssetType> types;
    std::map<std::string, std::vector<engine::BundleSpriteInfo>> sprites;
};

// False with "<file>: field '<path>': <problem>" for bad JSON, unknown keys, a kind that is not
// an asset kind, a malformed sprite or a dependency listed twice.
bool ReadConfig(const std::filesystem::path& file, BundleConfig& config, std::string& error);

// "<file>: field '<field>': <problem>", the form the node loader reports in too.
std::string FieldError(const std::filesystem::path& file, const std::string& field,
                       const std::string& problem);

}  // namespace tvpack
