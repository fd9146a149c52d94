#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tools/tvpack/PackBuilder.h"

namespace tvpack {

// `tvpack new DIR`: the smallest game tree that boots, to start from. GameMain with main, a
// module required by its dotted name, a bundle with a template, a behaviour and a button.
// Refuses a DIR that exists and is not an empty directory.
BuildResult WriteNewGame(const std::filesystem::path& dir);

// Its files: path relative to DIR, text.
std::vector<std::pair<std::string, std::string>> StarterFiles();

}  // namespace tvpack
