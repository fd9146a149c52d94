#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace tvfuzz {

// A scratch directory for the life of the fuzzing process, removed at exit. Leaked on purpose
// so the exit hook that removes it never sees a destroyed object.
inline const std::filesystem::path& Scratch() {
    namespace fs = std::filesystem;
    static const fs::path* dir = [] {
        std::string pattern = (fs::temp_directory_path() / "tv-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        return new fs::path(pattern);
    }();
    static const bool cleanup = [] {
        return std::atexit([] {
                   std::error_code ignored;
                   fs::remove_all(*dir, ignored);
               }) == 0;
    }();
    (void)cleanup;
    return *dir;
}

// A fresh, empty directory below the scratch directory.
inline std::filesystem::path FreshDirectory(const std::string& name) {
    const std::filesystem::path dir = Scratch() / name;
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    std::filesystem::create_directories(dir, ignored);
    return dir;
}

inline void WriteBytes(const std::filesystem::path& path, const uint8_t* data, size_t size) {
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
}

// Aborts (a finding) when `parent` holds anything but `only`: an extraction wrote outside its
// target.
inline void ExpectOnly(const std::filesystem::path& parent, const std::filesystem::path& only) {
    for (const auto& entry : std::filesystem::directory_iterator(parent)) {
        if (entry.path() != only) {
            std::abort();
        }
    }
}

}  // namespace tvfuzz
