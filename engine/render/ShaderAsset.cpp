/*
 * Decodes a shader file's bytes into a definition and registers it under the name in its header,
 * not the asset's name; a refused text registers nothing.
 */
#include "engine/render/ShaderAsset.h"

#include <string_view>

#include "engine/render/Shader.h"
#include "engine/render/ShaderParser.h"

namespace engine {

std::unique_ptr<Asset> ShaderAsset::Decode(const std::string& name, const std::vector<std::uint8_t>& bytes,
                                           std::string& error) {
    // The view borrows the bytes, so no terminating zero is needed.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    Shader::Definition definition;
    if (!ParseShaderFile(text, name, definition, error)) {
        return nullptr;
    }
    return std::make_unique<ShaderAsset>(name, Shader::Define(std::move(definition)));
}

}  // namespace engine
