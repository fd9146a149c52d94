#pragma once

#include "engine/assets/ZipDirectory.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct zip;

namespace engine {

// Read access to a zip archive held in memory (an asset bundle). Every entry read is bounded in
// size and checked by the archive's CRC, so a damaged or hostile archive gives an error, not a crash.
// The archives the bundle writer makes are read through a directory of our own, which costs two
// blocks per bundle; any other archive goes to libzip with its consistency check.
// Not thread-safe: one archive is read on one thread at a time.
class BundleArchive {
  public:
    BundleArchive() = default;
    ~BundleArchive();
    BundleArchive(const BundleArchive&) = delete;
    BundleArchive& operator=(const BundleArchive&) = delete;

    // False with the reason when the bytes are not a readable zip archive.
    bool Open(std::shared_ptr<const std::vector<std::uint8_t>> bytes, std::string& error);
    bool IsOpen() const { return bytes_ != nullptr; }

    bool Has(std::string_view entry) const;
    // Whole entry; false with the reason when it is missing, larger than maxBytes, or damaged.
    bool Read(std::string_view entry, std::size_t maxBytes, std::vector<std::uint8_t>& out,
              std::string& error) const;

    void Close();

  private:
    std::shared_ptr<const std::vector<std::uint8_t>> bytes_;  // must outlive the directory and the zip handle
    ZipDirectory directory_;
    zip* archive_ = nullptr;  // only for archives the directory does not take
};

}  // namespace engine
