/*
 * Extracts a content pack into a directory, one extractor step at a time, and reports the outcome
 * as a BuildResult. A pack that won't open, an output directory that can't be made and a failed
 * extraction each return early with their own message in the result.
 */
#include <system_error>

#include "shell/DataPackExtractor.h"
#include "shell/DataPackFileSource.h"
#include "tools/tvpack/PackBuilder.h"

namespace tvpack {

BuildResult UnpackPack(const std::filesystem::path& pack, const std::filesystem::path& outDir) {
    BuildResult result;
    // Streamed from the file record by record, as the player extracts it: memory stays bounded
    // whatever the pack's size.
    std::string why;
    std::unique_ptr<TvFramework::DataPackFileSource> source =
        TvFramework::DataPackFileSource::Open(pack.string(), why);
    if (!source) {
        result.error = why;
        return result;
    }
    result.packBytes = source->SizeAtOpen();
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (ec) {
        result.error = "cannot create " + outDir.string() + ": " + ec.message();
        return result;
    }
    // The extractor takes over the source here, so the size had to be read from it above.
    TvFramework::DataPackExtractor extractor(std::move(source), outDir.string());
    while (!extractor.Done()) {
        extractor.ExtractNext();
    }
    // The loop also ends on failure, so this check must come before success is recorded.
    if (extractor.Failed()) {
        result.error = pack.string() + ": " + extractor.Error();
        return result;
    }
    result.ok = true;
    result.files = static_cast<size_t>(extractor.FilesWritten());
    return result;
}

}  // namespace tvpack
