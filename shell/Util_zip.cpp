// Util: reading one entry of a zip archive into memory.
#include "engine/core/Log.h"
#include "shell/Util.h"
#include "shell/ZIP2.h"

namespace TvFramework {

std::optional<std::vector<uint8_t>> Util::ReadZipBytes(const std::string& pathRoot,
                                                       const std::string& relativeFileName) {
    auto read = ZIP2::readEntry(pathRoot, relativeFileName);
    switch (read.status) {
        case ZIP2::EntryRead::Status::Ok:
            // The move is spelled out because bytes is a member of read, and returning a member
            // would otherwise copy the buffer.
            return std::move(read.bytes);
        // A missing entry is an ordinary answer, so unlike the two failures below it isn't logged.
        case ZIP2::EntryRead::Status::NoEntry:
            return std::nullopt;
        case ZIP2::EntryRead::Status::OpenFailed:
            engine::Log::Error(read.error);
            return std::nullopt;
        case ZIP2::EntryRead::Status::ReadFailed:
            engine::Log::Error(read.error);
            return std::move(read.bytes);
    }
    // Reached only if status holds none of the four values above.
    return std::nullopt;
}

}  // namespace TvFramework
