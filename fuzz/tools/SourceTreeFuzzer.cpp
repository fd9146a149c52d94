// tvpack build on a source tree whose files the input fills: its parts (split at "\0\0") become a
// bundle's bundle.json, a node template of that bundle, the entry script and a plain data file.
// The build succeeds or names what is wrong; it never crashes and never writes outside its
// output directory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzScratch.h"
#include "tools/tvpack/PackBuilder.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* kFiles[] = {"bundles/ui/bundle.json", "bundles/ui/Panel.json", "lua/GameMain.lua",
                                   "files/config.json"};
    const fs::path work = tvfuzz::FreshDirectory("tree");
    const fs::path src = work / "src";
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    for (const char* name : kFiles) {
        const size_t end = std::min(input.find(std::string_view("\0\0", 2), start), input.size());
        const std::string_view part =
            start < input.size() ? input.substr(start, end - start) : std::string_view();
        std::error_code ignored;
        fs::create_directories((src / name).parent_path(), ignored);
        tvfuzz::WriteBytes(src / name, reinterpret_cast<const uint8_t*>(part.data()), part.size());
        start = end + 2;
    }
    tvpack::BuildOptions options;
    options.srcDir = src;
    options.outDir = work / "out";
    options.bindingLuaDir = tvpack::DefaultBindingLuaDir();
    const tvpack::BuildResult result = tvpack::BuildPack(std::move(options));
    if (!result.ok && result.error.empty()) {
        std::abort();
    }
    for (const auto& entry : fs::directory_iterator(work)) {
        if (entry.path() != src && entry.path() != work / "out") {
            std::abort();
        }
    }
    return 0;
}
