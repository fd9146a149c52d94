#pragma once

#include "engine/assets/Asset.h"

#include <string>

namespace engine {

// A scene stored in a bundle: its path (case kept) and JSON text. The bundle system's scene provider
// builds it into the scene being loaded when SceneManager loads that path or its last segment.
class SceneAsset : public Asset {
  public:
    SceneAsset(std::string path, std::string json, std::string sourceName)
        : Asset(AssetType::Scene, std::move(path)),
          json_(std::move(json)),
          sourceName_(std::move(sourceName)) {}

    const std::string& path() const { return name(); }
    const std::string& json() const { return json_; }
    const std::string& sourceName() const { return sourceName_; }

  private:
    std::string json_;
    std::string sourceName_;
};

}  // namespace engine
