#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "shell/DataPackSource.h"
#include "shell/RootedDirectory.h"

namespace TvFramework {

// A data pack read from its file as the records are written out, through one bounded buffer:
// a small content in one read and one write, a larger one in pieces of the buffer's size.
// Nothing is mapped, so a pack that is truncated or replaced while it is read gives a read error,
// never a fault; and the memory used is the buffer, whatever the sizes of the pack and its files.
//
// The pack's size is checked against each record before anything of it is written: a record
// that the file no longer holds is refused before its output file is created or truncated.
class DataPackFileSource final : public DataPackSource {
  public:
    // A name (at most 65,535 bytes) or a small content with room to read ahead; a piece of a
    // larger content.
    static constexpr std::size_t kBufferBytes = 256u << 10;
    // Contents up to this size are read with their header (before their file is created) and
    // written in one call.
    static constexpr std::size_t kBufferedContentBytes = 128u << 10;

    // Opens a pack for reading; nullptr with the reason when it cannot be opened or is not a
    // regular file.
    static std::unique_ptr<DataPackFileSource> Open(const std::string& path, std::string& why);

    ~DataPackFileSource() override = default;

    int32_t ReadCount() override;
    Header ReadHeader() override;
    bool WriteContent(int fd, std::string& why) override;
    void Close() override;

    // The file's size when it was opened.
    uint64_t SizeAtOpen() const { return sizeAtOpen_; }

  private:
    DataPackFileSource(UniqueFd fd, std::string path, uint64_t size);

    // The next `count` bytes, from the buffer, refilled from the file when needed. Throws
    // ByteBufferError when the file ends first, std::runtime_error when a read fails.
    std::span<const uint8_t> Take(std::size_t count, const char* what);
    void RequireBytesUpTo(uint64_t end, const char* what) const;

    UniqueFd fd_;
    std::string path_;
    uint64_t sizeAtOpen_ = 0;
    uint64_t position_ = 0;  // file offset of the next unread byte
    std::unique_ptr<uint8_t[]> buffer_;
    uint64_t bufferStart_ = 0;  // file offset of buffer_[0]
    std::size_t bufferLength_ = 0;
    // The record just read: its content when it was read with the header.
    std::span<const uint8_t> bufferedContent_;
    uint64_t contentSize_ = 0;
    bool contentInBuffer_ = true;
};

}  // namespace TvFramework
