#pragma once

#include <string>
#include <string_view>

#include "engine/render/Shader.h"

namespace engine {

// Reads a `.shader` file: a JSON header (name, render queue, properties, keywords, passes with
// their render state), then GLSL ES 3.00 sections, each opened by a line "--- <section name>".
// A section named "common" is put in front of every pass's vertex and fragment source. The format
// is in docs/formats.md. Outside bytes: anything malformed is refused with `error` naming the
// source and what is wrong, and `out` is left as it was.
bool ParseShaderFile(std::string_view text, std::string_view sourceName, Shader::Definition& out,
                     std::string& error);

}  // namespace engine
