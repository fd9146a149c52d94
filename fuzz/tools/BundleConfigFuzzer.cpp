// A bundle's "bundle.json" in a source tree, with arbitrary content: the packer reads a
// configuration or reports the file and the problem; never a crash, whatever the nesting.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzScratch.h"
#include "tools/tvpack/BundleConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = tvfuzz::Scratch() / "bundle.json";
    tvfuzz::WriteBytes(file, data, size);
    tvpack::BundleConfig config;
    std::string error;
    if (!tvpack::ReadConfig(file, config, error) && error.empty()) {
        std::abort();
    }
    return 0;
}
