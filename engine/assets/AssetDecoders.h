#pragma once

#include "engine/assets/Asset.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Turns a payload into the asset class of a layer above the bundle reader (the renderer's meshes and
// materials). Returns null with `error` set for a payload it cannot read.
using AssetDecoder = std::function<std::unique_ptr<Asset>(
    const std::string& name, std::vector<std::uint8_t> bytes, std::string& error)>;

// Decoders by asset type, consulted for mesh and material payloads. Without one, such a payload loads
// as a DataAsset that keeps the bytes.
class AssetDecoders {
  public:
    static void Register(AssetType type, AssetDecoder decoder);
    static void Unregister(AssetType type);
    static const AssetDecoder* Find(AssetType type);
};

}  // namespace engine
