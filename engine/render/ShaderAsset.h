#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

class Shader;

// A ".shader" file loaded from a bundle: loading it defines (or redefines in place) the shader of
// its name, which Shader::Find then finds; the shader itself lives for the process, as every
// shader does, so materials keep drawing with it after the bundle is unloaded.
class ShaderAsset final : public Asset {
  public:
    ShaderAsset(std::string name, Shader* shader)
        : Asset(AssetType::Shader, std::move(name)), shader_(shader) {}

    // The bundle decoder: null with `error` for a file the parser refuses.
    static std::unique_ptr<Asset> Decode(const std::string& name, const std::vector<std::uint8_t>& bytes,
                                         std::string& error);

    Shader* shader() const { return shader_; }

  private:
    Shader* shader_;
};

}  // namespace engine
