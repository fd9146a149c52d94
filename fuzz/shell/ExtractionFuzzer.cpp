// The content extraction on arbitrary data packs, into a scratch target that already holds a
// symbolic link pointing out of it: every record is written below the target or refused, and
// nothing may ever land outside. The pack is read once from memory (a fetched pack) and once
// from a file (a pack on the disk): both must write the same records and fail at the same one.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "fuzz/FuzzScratch.h"
#include "shell/DataPackExtractor.h"
#include "shell/DataPackFileSource.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
    bool failed;
    int32_t written;
};

// Bounded like the boot: a pack may announce two billion files it does not hold.
Outcome Run(TvFramework::DataPackExtractor& extractor) {
    for (int i = 0; i < 4096 && !extractor.Done(); ++i) {
        extractor.ExtractNext();
    }
    return {extractor.Failed(), extractor.FilesWritten()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path out = tvfuzz::FreshDirectory("out");
    const fs::path target = out / "target";
    const fs::path outside = tvfuzz::FreshDirectory("outside");
    std::error_code ignored;
    fs::create_directories(target, ignored);
    fs::create_directory_symlink(outside, target / "link", ignored);

    TvFramework::DataPackExtractor fromMemory(std::span<const uint8_t>(data, size), target.string());
    const Outcome memory = Run(fromMemory);
    tvfuzz::ExpectOnly(out, target);

    const fs::path packDir = tvfuzz::FreshDirectory("pack");
    tvfuzz::WriteBytes(packDir / "data.tavrekosh", data, size);
    fs::remove_all(target, ignored);
    fs::create_directories(target, ignored);
    fs::create_directory_symlink(outside, target / "link", ignored);
    std::string why;
    TvFramework::DataPackExtractor fromFile(
        TvFramework::DataPackFileSource::Open((packDir / "data.tavrekosh").string(), why), target.string());
    const Outcome file = Run(fromFile);
    tvfuzz::ExpectOnly(out, target);
    if (!fs::is_empty(outside) || file.failed != memory.failed || file.written != memory.written) {
        std::abort();
    }
    return 0;
}
