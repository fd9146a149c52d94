// ZIP2's archive reading on arbitrary bytes: listing, reading an entry and extracting into a
// scratch directory. Extraction must never place anything outside that directory.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "shell/ZIP2.h"

namespace fs = std::filesystem;

namespace {

// Leaked on purpose so the exit hook that removes it never sees a destroyed object.
const fs::path& Scratch() {
    static const fs::path* dir = [] {
        std::string pattern = (fs::temp_directory_path() / "tv-zip-fuzz-XXXXXX").string();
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path archive = Scratch() / "input.zip";
    const fs::path target = Scratch() / "out" / "target";
    std::error_code ec;
    fs::remove_all(Scratch() / "out", ec);
    fs::create_directories(target, ec);
    if (std::FILE* file = std::fopen(archive.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }

    const auto names = ZIP2::listEntries(archive.string());
    if (!names.empty()) {
        (void)ZIP2::readEntry(archive.string(), names.front());
    }
    (void)ZIP2::decompress(archive.string(), target.string());

    // Only the target may have gained anything.
    for (const auto& entry : fs::directory_iterator(Scratch() / "out")) {
        if (entry.path() != target) {
            std::abort();
        }
    }
    return 0;
}
