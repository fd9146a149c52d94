/*
 * Parses the compiled-in shader texts on the first call and defines each one unless a supported
 * shader already has its name; later calls do nothing.
 */
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/Log.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderParser.h"

namespace engine::detail {

// content/builtin/shaders/*.shader, compiled in (see engine/CMakeLists.txt).
extern const std::pair<std::string_view, std::string_view> kBuiltinShaderFiles[];
extern const int kBuiltinShaderFilesCount;

void EnsureBuiltinShaders() {
    static bool defined = false;
    if (defined) {
        return;
    }
    // Set before the loop, so the texts are parsed once even if some of them fail.
    defined = true;
    for (int i = 0; i < kBuiltinShaderFilesCount; ++i) {
        const auto& [file, text] = kBuiltinShaderFiles[i];
        Shader::Definition definition;
        std::string error;
        if (!ParseShaderFile(text, "builtin:" + std::string(file), definition, error)) {
            // A text that fails to parse is logged and skipped; the remaining ones are still
            // defined.
            Log::Error(error);
            continue;
        }
        // A shader a bundle already defined under a built-in name stays the bundle's.
        const Shader* existing = Shader::Find(definition.name);
        // An existing shader that is not supported gives way to the built-in one.
        if (existing == nullptr || !existing->isSupported()) {
            Shader::Define(std::move(definition));
        }
    }
}

}  // namespace engine::detail
