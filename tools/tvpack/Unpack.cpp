#include <fstream>
#include <iterator>
#include <system_error>

#include "shell/DataPackExtractor.h"
#include "tools/tvpack/PackBuilder.h"

namespace tvpack {

BuildResult UnpackPack(const std::filesystem::path& pack, const std::filesystem::path& outDir) {
    BuildResult result;
    std::ifstream in(pack, std::ios::binary);
    if (!in) {
        result.error = "cannot read " + pack.string();
        return result;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (ec) {
        result.error = "cannot create " + outDir.string() + ": " + ec.message();
        return result;
    }
    TvFramework::DataPackExtractor extractor(std::span<const uint8_t>(bytes), outDir.string());
    while (!extractor.Done()) {
        extractor.ExtractNext();
    }
    if (extractor.Failed()) {
        result.error = pack.string() + ": " + extractor.Error();
        return result;
    }
    result.ok = true;
    result.files = static_cast<size_t>(extractor.FilesWritten());
    result.packBytes = bytes.size();
    return result;
}

}  // namespace tvpack
