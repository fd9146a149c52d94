#pragma once

#include <filesystem>
#include <string_view>

namespace engine {

// Where an installed program finds the data shipped beside it, so an install tree can be moved
// anywhere: a tool in <prefix>/bin reads <prefix>/share/... through a path relative to its own
// executable.
class InstallPaths {
  public:
    // The directory of the running executable; empty when the system does not say.
    static std::filesystem::path ExecutableDirectory();
    // ExecutableDirectory()/relative when that is a directory (an installed tool), else
    // `fallback` (a tool run from its build tree, whose data lies where the build put it).
    static std::filesystem::path BesideExecutable(std::string_view relative,
                                                  const std::filesystem::path& fallback);
};

}  // namespace engine
