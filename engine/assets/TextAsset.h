#pragma once

#include "engine/assets/Asset.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Text or raw bytes stored as an asset (scripts, configuration, enciphered script bytes). The text is
// the bytes read as UTF-8, unchanged.
class TextAsset : public Asset {
  public:
    TextAsset(std::string name, std::vector<std::uint8_t> bytes)
        : Asset(AssetType::Text, std::move(name)), bytes_(std::move(bytes)) {}
    TextAsset(std::string name, std::string_view text)
        : Asset(AssetType::Text, std::move(name)), bytes_(text.begin(), text.end()) {}

    std::string text() const { return std::string(bytes_.begin(), bytes_.end()); }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

  private:
    std::vector<std::uint8_t> bytes_;
};

// The payload of a kind that the engine keeps as data until a decoder turns it into its own class
// (meshes and materials unless the renderer registers a decoder with AssetDecoders).
class DataAsset : public Asset {
  public:
    DataAsset(AssetType type, std::string name, std::vector<std::uint8_t> bytes)
        : Asset(type, std::move(name)), bytes_(std::move(bytes)) {}

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::string text() const { return std::string(bytes_.begin(), bytes_.end()); }

  private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace engine
