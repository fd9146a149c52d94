#pragma once

#include <string>
#include <string_view>

namespace TvFramework {

// Naming and location rules shared by the two bundle managers.
class ResourcePaths {
  public:
    // Bundle and asset names are compared in ASCII lower case; other bytes (UTF-8) stay as they are.
    static std::string ToLower(std::string_view name);

    // Where a bundle is fetched from: the local file localDirectory + name when it exists (as a
    // "file:///" URL), otherwise the packaged content URL baseUrl + name.
    static std::string BundleSourceUrl(const std::string& localDirectory, const std::string& baseUrl,
                                       const std::string& name);
};

}  // namespace TvFramework
