/*
 * Streams a data pack's records from a file through one fixed buffer. After Open, a caller reads
 * the count, then calls ReadHeader and WriteContent in turn for each record; all reads go through
 * Take, which moves position_ forward and refills the buffer from there. ReadHeader decides how a
 * content travels: up to 128 KiB is in the buffer when it returns, a larger one stays in the file
 * for WriteContent to copy in pieces. That leaves position_ at the start of the large content, so
 * without its WriteContent the next ReadHeader would decode content as a header.
 */
#include "shell/DataPackFileSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "engine/core/LittleEndian.h"
#include "engine/core/Log.h"

namespace TvFramework {

namespace {

// After a small record the next few usually fit one read; after a large one, read only a header's
// worth so the next content, likely large too, is not read twice.
constexpr std::size_t kReadAheadAfterSmall = 64u << 10;
constexpr std::size_t kReadAheadAfterLarge = 4u << 10;

}  // namespace

std::unique_ptr<DataPackFileSource> DataPackFileSource::Open(const std::string& path, std::string& why) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) {
        why = engine::Concat("cannot open ", path, ": ", std::strerror(errno));
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        why = engine::Concat("cannot read ", path, ": ", std::strerror(errno));
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        why = engine::Concat("cannot read ", path, ": not a regular file");
        return nullptr;
    }
    ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<DataPackFileSource>(
        new DataPackFileSource(std::move(fd), path, static_cast<uint64_t>(info.st_size)));
}

DataPackFileSource::DataPackFileSource(UniqueFd fd, std::string path, uint64_t size)
    : fd_(std::move(fd)),
      path_(std::move(path)),
      sizeAtOpen_(size),
      buffer_(std::make_unique_for_overwrite<uint8_t[]>(kBufferBytes)) {}

// The span points into buffer_ and holds only until a later call refills it, so callers use or
// copy it before asking for more. A refill starts at position_ and drops the unread tail, which is
// then read again. No caller may ask for more than kBufferBytes; the largest requests are a
// 65,535-byte name, a 128 KiB small content and a 256 KiB piece.
std::span<const uint8_t> DataPackFileSource::Take(std::size_t count, const char* what) {
    if (!fd_) {
        throw ByteBufferError(engine::Concat("data pack ", what, ": the pack is closed"));
    }
    if (position_ < bufferStart_ || position_ + count > bufferStart_ + bufferLength_) {
        const std::size_t ahead = contentInBuffer_ ? kReadAheadAfterSmall : kReadAheadAfterLarge;
        // The first read of a pack asks for 4 + 65,536 bytes, since contentInBuffer_ starts true;
        // a full 256 KiB piece leaves no room for read-ahead.
        const std::size_t wanted = std::min(kBufferBytes, count + ahead);
        std::size_t got = 0;
        while (got < count) {
            const ssize_t n =
                ::pread(fd_.get(), buffer_.get() + got, wanted - got, static_cast<off_t>(position_ + got));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                // The failed refill may already have overwritten the start of the buffer, so the
                // old range must stop counting as valid.
                bufferLength_ = 0;
                throw std::runtime_error(engine::Concat("cannot read ", path_, " at offset ", position_ + got,
                                                        ": ", std::strerror(errno)));
            }
            if (n == 0) {
                bufferLength_ = 0;
                RequireBytesUpTo(position_ + count, what);  // names where the file ends now
                throw ByteBufferError(engine::Concat("data pack ", what, ": needs ", count,
                                                     " bytes at offset ", position_, ", the file ends at ",
                                                     position_ + got));
            }
            got += static_cast<std::size_t>(n);
        }
        bufferStart_ = position_;
        bufferLength_ = got;
    }
    const std::span<const uint8_t> out(buffer_.get() + (position_ - bufferStart_), count);
    position_ += count;
    return out;
}

// Asks for the size afresh rather than using sizeAtOpen_, so a pack cut since it was opened is
// noticed. With position_ 100, end 150 and a 120-byte file, the error says 50 bytes are needed at
// offset 100.
void DataPackFileSource::RequireBytesUpTo(uint64_t end, const char* what) const {
    struct stat info {};
    if (::fstat(fd_.get(), &info) != 0) {
        throw std::runtime_error(engine::Concat("cannot read ", path_, ": ", std::strerror(errno)));
    }
    if (static_cast<uint64_t>(info.st_size) < end) {
        throw ByteBufferError(engine::Concat("data pack ", what, ": needs ", end - position_,
                                             " bytes at offset ", position_, ", the file ends at ",
                                             info.st_size));
    }
}

int32_t DataPackFileSource::ReadCount() {
    const auto count = engine::LoadLittle<int32_t>(Take(4, "file count").data());
    if (count < 0) {
        throw ByteBufferError(engine::Concat("data pack: negative file count ", count));
    }
    return count;
}

DataPackSource::Header DataPackFileSource::ReadHeader() {
    Header header;
    const auto lengthBytes = Take(2, "name");
    const std::size_t nameLength = engine::LoadLittle<uint16_t>(lengthBytes.data());
    const auto name = Take(nameLength, "name");
    // Copied out now, because the next Take may refill the buffer the name lies in.
    header.name.assign(reinterpret_cast<const char*>(name.data()), name.size());
    const auto size = engine::LoadLittle<int32_t>(Take(4, "content length").data());
    if (size < 0) {
        throw ByteBufferError(
            engine::Concat("data pack content length: negative length ", size, " at offset ", position_ - 4));
    }
    header.contentSize = static_cast<uint32_t>(size);
    contentSize_ = header.contentSize;
    // Set before the Take below, which sizes its read-ahead by it: a small content asks for up to
    // 64 KiB beyond itself.
    contentInBuffer_ = contentSize_ <= kBufferedContentBytes;
    if (contentInBuffer_) {
        bufferedContent_ = Take(contentSize_, "content");
    } else {
        // Checked now, so a pack cut short never costs the old copy of the file it would write.
        RequireBytesUpTo(position_ + contentSize_, "content");
    }
    return header;
}

bool DataPackFileSource::WriteContent(int fd, std::string& why) {
    if (contentInBuffer_) {
        if (!WriteAll(fd, bufferedContent_.data(), bufferedContent_.size())) {
            why = std::strerror(errno);
            return false;
        }
        return true;
    }
    // A larger content goes through the buffer a piece at a time, so the memory stays the
    // buffer's whatever the file's size. (A copy in the kernel, copy_file_range, measured slower
    // here than these reads and writes.)
    uint64_t left = contentSize_;
    // A 600 KiB content goes out as 256, 256 and 88 KiB; the last refill asks for 4 KiB more,
    // which may already hold the next header.
    while (left > 0) {
        std::span<const uint8_t> piece;
        try {
            piece = Take(static_cast<std::size_t>(std::min<uint64_t>(left, kBufferBytes)), "content");
        } catch (const std::runtime_error& error) {
            why = engine::Concat(error.what(), " (", path_, " changed while it was read)");
            return false;
        }
        if (!WriteAll(fd, piece.data(), piece.size())) {
            why = std::strerror(errno);
            return false;
        }
        left -= piece.size();
    }
    return true;
}

void DataPackFileSource::Close() {
    fd_.Reset();
    bufferLength_ = 0;
}

}  // namespace TvFramework
