#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "shell/DataPack.h"

namespace TvFramework {

// Where an extraction reads a pack from, front to back: bytes held in memory (a fetch result) or
// a file read as the records are written (DataPackFileSource). Reads that run past the pack's end
// throw ByteBufferError, so a short pack is an error, never a read of memory that is not there.
class DataPackSource {
  public:
    struct Header {
        std::string name;
        uint32_t contentSize = 0;
    };

    virtual ~DataPackSource() = default;

    // The file count; call once, first. Throws ByteBufferError for a short or negative count.
    virtual int32_t ReadCount() = 0;
    // The next record's name and content size. Throws ByteBufferError when the pack ends inside
    // the record, content included, so nothing of a record that is not all there gets written.
    virtual Header ReadHeader() = 0;
    // Writes the content of the record just read to `fd`; false with the reason when a read or
    // the write fails.
    virtual bool WriteContent(int fd, std::string& why) = 0;
    // Idempotent; later reads throw.
    virtual void Close() = 0;
};

// A pack in memory, read without copying the contents.
class DataPackMemorySource final : public DataPackSource {
  public:
    explicit DataPackMemorySource(std::vector<uint8_t> bytes) : reader_(std::move(bytes)) {}
    // Over bytes it does not own; they must outlive the source.
    explicit DataPackMemorySource(std::span<const uint8_t> borrowed) : reader_(borrowed) {}

    int32_t ReadCount() override { return reader_.ReadCount(); }
    Header ReadHeader() override;
    bool WriteContent(int fd, std::string& why) override;
    void Close() override { reader_.Close(); }

  private:
    DataPackReader reader_;
    std::span<const uint8_t> content_;
};

}  // namespace TvFramework
