// The content extraction on arbitrary data packs, into a scratch target that already holds a
// symbolic link pointing out of it: every record is written below the target or refused, and
// nothing may ever land outside.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

#include "fuzz/FuzzScratch.h"
#include "shell/DataPackExtractor.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path out = tvfuzz::FreshDirectory("out");
    const fs::path target = out / "target";
    const fs::path outside = tvfuzz::FreshDirectory("outside");
    std::error_code ignored;
    fs::create_directories(target, ignored);
    fs::create_directory_symlink(outside, target / "link", ignored);

    TvFramework::DataPackExtractor extractor(std::span<const uint8_t>(data, size), target.string());
    // Bounded like the boot: a pack may announce two billion files it does not hold.
    for (int i = 0; i < 4096 && !extractor.Done(); ++i) {
        extractor.ExtractNext();
    }
    tvfuzz::ExpectOnly(out, target);
    if (!fs::is_empty(outside)) {
        std::abort();
    }
    return 0;
}
