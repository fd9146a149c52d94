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
#include "fuzz/FuzzScratch.h"
#include "shell/ZIP2.h"

namespace fs = std::filesystem;

using tvfuzz::Scratch;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path archive = Scratch() / "input.zip";
    const fs::path target = Scratch() / "out" / "target";
    tvfuzz::FreshDirectory("out");
    std::error_code ec;
    fs::create_directories(target, ec);
    tvfuzz::WriteBytes(archive, data, size);

    const auto names = ZIP2::listEntries(archive.string());
    if (!names.empty()) {
        (void)ZIP2::readEntry(archive.string(), names.front());
    }
    (void)ZIP2::decompress(archive.string(), target.string());

    // Only the target may have gained anything.
    tvfuzz::ExpectOnly(Scratch() / "out", target);
    return 0;
}
