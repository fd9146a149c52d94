#include "resources/ResourcePaths.h"

#include <filesystem>
#include <system_error>

namespace TvFramework {

std::string ResourcePaths::ToLower(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

std::string ResourcePaths::BundleSourceUrl(const std::string& localDirectory, const std::string& baseUrl,
                                           const std::string& name) {
    const std::string path = localDirectory + name;
    std::error_code ignored;
    // An empty directory would turn the name into a path relative to the working directory.
    if (!localDirectory.empty() && std::filesystem::is_regular_file(path, ignored)) {
        return "file:///" + path;
    }
    return baseUrl + name;
}

}  // namespace TvFramework
