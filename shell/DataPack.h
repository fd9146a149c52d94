#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/ByteBuffer.h"

namespace TvFramework {

// The data pack "data.tavrekosh": a file count (WriteInt), then per file its name (WriteString,
// relative, "/"-separated) and its content (WriteBytes). Bytes after the last record are
// not read.
class DataPack {
  public:
    // Why a name cannot be extracted, or nothing when it is fine: empty, absolute (leading
    // separator or a drive letter), a ".." component, a NUL byte, or a trailing separator.
    // Both "/" and "\" count as separators so a pack means the same on every platform.
    static std::optional<std::string> CheckName(std::string_view name);


    struct Entry {
        std::string name;
        std::vector<uint8_t> content;
    };
    // Encodes a whole pack in memory. Throws ByteBufferError for a name the encoding cannot hold.
    static std::vector<uint8_t> Encode(std::span<const Entry> entries);
    // Decodes a whole pack; throws ByteBufferError when it is truncated or malformed.
    static std::vector<Entry> Decode(std::vector<uint8_t> bytes);
};

// Reads a pack record by record without copying the contents.
class DataPackReader {
  public:
    struct Record {
        std::string name;
        std::span<const uint8_t> content;  // valid while the reader lives
    };

    explicit DataPackReader(std::vector<uint8_t> bytes) : buffer_(std::move(bytes)) {}
    // Over bytes it does not own; they must outlive the reader.
    explicit DataPackReader(std::span<const uint8_t> borrowed) : buffer_(ByteBuffer::Borrowing(borrowed)) {}

    // The file count; call once, first. Throws ByteBufferError for a short or negative count.
    int32_t ReadCount();
    // The next record; throws ByteBufferError when the pack ends inside it.
    Record ReadRecord();
    size_t Position() const { return buffer_.Position(); }
    // Idempotent, so the extractor may close on every way out.
    void Close() {
        if (!buffer_.IsClosed()) {
            buffer_.Close();
        }
    }

  private:
    ByteBuffer buffer_;
};

// Streams a pack to a file: the count is known up front, so nothing is held in memory but
// the record being written. The caller may watch every byte (for a digest) through onBytes.
class DataPackFileWriter {
  public:
    DataPackFileWriter() = default;
    ~DataPackFileWriter();
    DataPackFileWriter(const DataPackFileWriter&) = delete;
    DataPackFileWriter& operator=(const DataPackFileWriter&) = delete;

    using ByteObserver = void (*)(void* context, std::span<const uint8_t> bytes);
    void SetObserver(ByteObserver observer, void* context) {
        observer_ = observer;
        observerContext_ = context;
    }

    // Each returns false with Error() set; after a failure the writer stays failed.
    bool Open(const std::string& path, int32_t count);
    bool Add(std::string_view name, std::span<const uint8_t> content);
    // Checks that exactly `count` records were added and closes the file.
    bool Finish();
    const std::string& Error() const { return error_; }

  private:
    bool Write(std::span<const uint8_t> bytes);
    bool Fail(std::string message);

    std::FILE* file_ = nullptr;
    std::string path_;
    int32_t expected_ = 0;
    int32_t written_ = 0;
    std::string error_;
    ByteObserver observer_ = nullptr;
    void* observerContext_ = nullptr;
};

}  // namespace TvFramework
