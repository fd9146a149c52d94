/*
 * Serves records from a pack in memory: ReadHeader keeps a view of the record's content, and
 * WriteContent writes that view out, so each call concerns the record read last.
 */
#include "shell/DataPackSource.h"

#include <cerrno>
#include <cstring>

#include "shell/RootedDirectory.h"

namespace TvFramework {

DataPackSource::Header DataPackMemorySource::ReadHeader() {
    DataPackReader::Record record = reader_.ReadRecord();
    content_ = record.content;
    return {std::move(record.name), static_cast<uint32_t>(content_.size())};
}

bool DataPackMemorySource::WriteContent(int fd, std::string& why) {
    if (!WriteAll(fd, content_.data(), content_.size())) {
        why = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace TvFramework
