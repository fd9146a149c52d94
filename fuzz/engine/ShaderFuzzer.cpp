// Shader files come from content bundles as well as the built-in set, and a shader's header
// decides render state and material defaults. Whatever the bytes, the parser gives a definition
// whose numbers are ones a material and the GPU can take, or
// it refuses with a reason naming the file; it never crashes, and it leaves `out` alone then.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/render/ShaderParser.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool Finite(const glm::vec4& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::Shader::Definition definition;
    definition.name = "untouched";
    std::string error;
    if (!engine::ParseShaderFile(text, "fuzz.shader", definition, error)) {
        Require(error.starts_with("fuzz.shader: "));
        Require(definition.name == "untouched" && definition.passes.empty());
        return 0;
    }
    Require(!definition.name.empty() && !definition.passes.empty());
    Require(definition.renderQueue >= 0 && definition.renderQueue <= 5000);
    for (const engine::Shader::Property& property : definition.properties) {
        Require(!property.name.empty() && Finite(property.defaultValue));
        Require(property.range.x <= property.range.y);
    }
    return 0;
}
