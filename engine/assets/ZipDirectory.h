#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The directory of a zip archive held in memory, for the archives the bundle writer makes: one
// disk, no zip64, entries stored or deflated, no encryption, names in UTF-8 or plain ASCII. Every
// entry is checked against its local header, and its data must lie before the central directory.
// Anything else (damaged or merely unusual) is not taken, and the caller hands the bytes to the
// general zip reader, whose answer and error then stand.
//
// Opening a bundle makes two blocks here (the entries and their hash slots) and names point into
// the archive's bytes, so thousands of loaded bundles keep little scattered memory.
class ZipDirectory {
  public:
    struct Entry {
        std::string_view name;
        std::uint64_t dataOffset = 0;  // from the start of the archive, past the local header
        std::uint32_t compressedSize = 0;
        std::uint32_t size = 0;
        std::uint32_t crc = 0;
        std::uint16_t method = 0;  // 0 stored, 8 deflated
    };

    // False when the bytes are not an archive of the kind above; the directory is then empty.
    // The bytes must outlive the directory.
    bool Read(std::span<const std::uint8_t> bytes);
    const Entry* Find(std::string_view name) const;
    std::size_t size() const { return entries_.size(); }

    // The entry's bytes, unpacked and checked against its CRC; false with the reason.
    static bool Extract(std::span<const std::uint8_t> archive, const Entry& entry,
                        std::vector<std::uint8_t>& out, std::string& reason);

  private:
    bool Index();

    std::vector<Entry> entries_;
    // Open addressing over entries_: position + 1, 0 for a free slot.
    std::vector<std::uint32_t> slots_;
};

}  // namespace engine
