/*
 * Finds data relative to the running binary through Linux's /proc/self/exe link, using the
 * caller's fallback if that fails.
 */
#include "engine/core/InstallPaths.h"

#include <system_error>

namespace engine {

std::filesystem::path InstallPaths::ExecutableDirectory() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : executable.parent_path();
}

std::filesystem::path InstallPaths::BesideExecutable(std::string_view relative,
                                                     const std::filesystem::path& fallback) {
    const std::filesystem::path directory = ExecutableDirectory();
    if (!directory.empty()) {
        std::error_code error;
        // Folds ".." textually, so /opt/bin with ../share becomes /opt/share.
        const std::filesystem::path candidate = (directory / relative).lexically_normal();
        // The error_code overload returns false for a missing path instead of throwing.
        if (std::filesystem::is_directory(candidate, error)) {
            return candidate;
        }
    }
    return fallback;
}

}  // namespace engine
