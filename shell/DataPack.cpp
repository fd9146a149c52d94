/*
 * Builds, reads and checks data packs, either whole in memory or as a stream to a file. Encode and
 * Decode work on complete entry lists, with Decode driving a DataPackReader that must read the
 * count before the records. DataPackFileWriter produces the same layout through Open, one Add per
 * announced file, and Finish. The writer's failures end in Fail, which keeps the first message and
 * closes the file, so later calls keep returning false.
 */
#include "shell/DataPack.h"

#include <cerrno>
#include <cstring>

#include "engine/core/Log.h"

namespace TvFramework {

std::optional<std::string> DataPack::CheckName(std::string_view name) {
    if (name.empty()) {
        return "empty name";
    }
    if (name.find('\0') != std::string_view::npos) {
        return "name contains a NUL byte";
    }
    const auto isSeparator = [](char c) { return c == '/' || c == '\\'; };
    if (isSeparator(name.front())) {
        return "absolute name";
    }
    if (name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
        return "absolute name (drive letter)";
    }
    if (isSeparator(name.back())) {
        return "name ends with a separator";
    }
    // Walks the components between separators and compares each as a whole, so "a/../b" and
    // "a\..\b" are refused while "a..b" passes. Empty components, as in "a//b", and a lone "." are
    // let through here.
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = start;
        while (end < name.size() && !isSeparator(name[end])) {
            ++end;
        }
        if (name.substr(start, end - start) == "..") {
            return "name contains a \"..\" component";
        }
        start = end + 1;
    }
    return std::nullopt;
}

std::vector<uint8_t> DataPack::Encode(std::span<const Entry> entries) {
    ByteBuffer out;
    out.WriteInt(static_cast<int32_t>(entries.size()));
    for (const Entry& entry : entries) {
        out.WriteString(entry.name);
        out.WriteBytes(entry.content);
    }
    return out.ToBytes();
}

std::vector<DataPack::Entry> DataPack::Decode(std::vector<uint8_t> bytes) {
    DataPackReader reader(std::move(bytes));
    const int32_t count = reader.ReadCount();
    // Grows only as records are really read, so a count far larger than the pack fails at the
    // first absent record rather than reserving memory for it.
    std::vector<Entry> entries;
    for (int32_t i = 0; i < count; ++i) {
        auto record = reader.ReadRecord();
        // The content is copied because the record's view points into the reader, which is gone
        // when this method returns.
        entries.push_back({std::move(record.name), {record.content.begin(), record.content.end()}});
    }
    return entries;
}

int32_t DataPackReader::ReadCount() {
    const int32_t count = buffer_.ReadInt();
    if (count < 0) {
        throw ByteBufferError(engine::Concat("data pack: negative file count ", count));
    }
    return count;
}

// The name must be read first, as it precedes the content in the pack. If the content fails, the
// name stays consumed and Position() points at the content's length field.
DataPackReader::Record DataPackReader::ReadRecord() {
    Record record;
    record.name = buffer_.ReadString();
    record.content = buffer_.ReadBytesView();
    return record;
}

// Closes a file left open by an early exit, without checking the record count; only a true result
// from Finish means the pack is complete.
DataPackFileWriter::~DataPackFileWriter() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

// Always returns false, so callers can report and leave in one statement. The first message wins,
// because later failures are usually consequences of it.
bool DataPackFileWriter::Fail(std::string message) {
    if (error_.empty()) {
        error_ = std::move(message);
    }
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    return false;
}

bool DataPackFileWriter::Write(std::span<const uint8_t> bytes) {
    if (bytes.empty()) {
        return true;
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        return Fail(engine::Concat("cannot write ", path_, ": ", std::strerror(errno)));
    }
    // Called only after fwrite took the whole block, in file order. An observer set before Open
    // therefore sees the count, names, length fields and contents, exactly the bytes a digest of
    // the file would cover.
    if (observer_ != nullptr) {
        observer_(observerContext_, bytes);
    }
    return true;
}

bool DataPackFileWriter::Open(const std::string& path, int32_t count) {
    // Opening again while a file is open closes that file and fails the writer.
    if (!error_.empty() || file_ != nullptr) {
        return Fail("data pack writer opened twice");
    }
    if (count < 0) {
        return Fail("negative file count");
    }
    path_ = path;
    expected_ = count;
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        return Fail(engine::Concat("cannot create ", path, ": ", std::strerror(errno)));
    }
    ByteBuffer header;
    header.WriteInt(count);
    return Write(header.ToBytes());
}

// Writes one record as a small header and then the content. For "a.txt" with 3 bytes of content,
// the header is 2 + 5 + 4 = 11 bytes and the record 14. The header is built completely before any
// of it is written, so a name or size that does not fit leaves no partial record.
bool DataPackFileWriter::Add(std::string_view name, std::span<const uint8_t> content) {
    if (file_ == nullptr) {
        return Fail(error_.empty() ? "data pack writer is not open" : error_);
    }
    if (written_ >= expected_) {
        return Fail(engine::Concat("more than the announced ", expected_, " files"));
    }
    ByteBuffer header;
    try {
        header.WriteString(name);
        // The content's length field only; the content itself goes straight to the file.
        if (content.size() > static_cast<size_t>(INT32_MAX)) {
            throw ByteBufferError(
                engine::Concat("content of ", content.size(), " bytes exceeds the 32-bit limit"));
        }
        // Matches the length field of WriteBytes, which is what lets ReadBytesView read the record
        // back.
        header.WriteInt(static_cast<int32_t>(content.size()));
    } catch (const ByteBufferError& error) {
        return Fail(engine::Concat("file \"", name.substr(0, 200), "\": ", error.what()));
    }
    if (!Write(header.ToBytes()) || !Write(content)) {
        return false;
    }
    ++written_;
    return true;
}

bool DataPackFileWriter::Finish() {
    if (file_ == nullptr) {
        return Fail(error_.empty() ? "data pack writer is not open" : error_);
    }
    if (written_ != expected_) {
        return Fail(engine::Concat("announced ", expected_, " files but wrote ", written_));
    }
    // Both calls run before either result is tested, so the file is closed even when the flush
    // fails. Data still buffered may only hit a full disk here, which is why success cannot be
    // reported earlier.
    const bool flushed = std::fflush(file_) == 0;
    const bool closed = std::fclose(file_) == 0;
    // Cleared before Fail can run, since Fail and the destructor would otherwise close the same
    // file again.
    file_ = nullptr;
    if (!flushed || !closed) {
        return Fail(engine::Concat("cannot write ", path_, ": ", std::strerror(errno)));
    }
    return true;
}

}  // namespace TvFramework
