#include "shell/DataPackExtractor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/Log.h"

namespace TvFramework {

DataPackExtractor::DataPackExtractor(std::vector<uint8_t> packBytes, std::string targetDir)
    : reader_(std::move(packBytes)), target_(std::move(targetDir)) {
    Start();
}

DataPackExtractor::DataPackExtractor(std::span<const uint8_t> borrowedPackBytes, std::string targetDir)
    : reader_(borrowedPackBytes), target_(std::move(targetDir)) {
    Start();
}

void DataPackExtractor::Start() {
    if (!target_.empty() && target_.back() != '/') {
        target_ += '/';
    }
    try {
        count_ = reader_.ReadCount();
    } catch (const ByteBufferError& error) {
        Fail(engine::Concat("extract error: data pack has no valid file count: ", error.what()));
    }
}

void DataPackExtractor::Fail(std::string message) {
    failed_ = true;
    error_ = std::move(message);
    engine::Log::Error(error_);
    reader_.Close();
}

namespace {

// mkdir that also accepts a directory already there when the parent refuses creation
// (an existing system directory we may search but not write).
bool MakeDirectory(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) {
        return true;
    }
    const int error = errno;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        return true;
    }
    errno = error;
    return false;
}

}  // namespace

bool DataPackExtractor::EnsureDirectory(const std::string& dir) {
    if (dir.empty() || knownDirs_.count(dir) != 0) {
        return true;
    }
    // Walk the prefixes so missing parents are created first; prefixes already known are
    // skipped without a system call.
    for (size_t pos = dir.find('/', 1); pos != std::string::npos; pos = dir.find('/', pos + 1)) {
        std::string prefix = dir.substr(0, pos);
        if (knownDirs_.count(prefix) != 0) {
            continue;
        }
        if (!MakeDirectory(prefix)) {
            return false;
        }
        knownDirs_.insert(std::move(prefix));
    }
    if (dir.back() != '/') {
        if (!MakeDirectory(dir)) {
            return false;
        }
    }
    knownDirs_.insert(dir);
    return true;
}

bool DataPackExtractor::WriteWhole(const std::string& path, const uint8_t* data, size_t size, int& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = errno;
        return false;
    }
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            ::close(fd);
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    if (::close(fd) != 0) {
        error = errno;
        return false;
    }
    return true;
}

bool DataPackExtractor::ExtractNext() {
    if (Done()) {
        return false;
    }
    DataPackReader::Record record;
    try {
        record = reader_.ReadRecord();
    } catch (const ByteBufferError& error) {
        Fail(engine::Concat("extract error: data pack truncated in file ", written_ + 1, " of ", count_, ": ",
                            error.what()));
        return false;
    }
    if (auto problem = DataPack::CheckName(record.name)) {
        Fail(engine::Concat("extract error: data pack file ", written_ + 1, " \"", record.name.substr(0, 200),
                            "\" rejected: ", *problem));
        return false;
    }

    const std::string path = target_ + record.name;
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    int error = 0;
    bool ok = EnsureDirectory(dir);
    if (!ok) {
        error = errno;
    } else if (!WriteWhole(path, record.content.data(), record.content.size(), error) && error == ENOENT) {
        // A directory we had seen went away underneath us: learn again and retry once.
        knownDirs_.clear();
        ok = EnsureDirectory(dir) && WriteWhole(path, record.content.data(), record.content.size(), error);
    } else {
        ok = error == 0;
    }
    if (!ok) {
        Fail(engine::Concat("extract error: cannot write ", path, ": ", std::strerror(error)));
        return false;
    }

    ++written_;
    if (written_ >= count_) {
        reader_.Close();
    }
    if (counter_ > 10) {
        counter_ = 0;
        return true;
    }
    ++counter_;
    return false;
}

}  // namespace TvFramework
