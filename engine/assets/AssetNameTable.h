#pragma once

#include "engine/assets/BundleIndex.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The names a bundle's assets are found by, lower-cased, to their position in its index: the full
// stored path, and the file name with and without extension. A full path wins over a short name;
// among short names the first entry that gives one keeps it. Two blocks however many assets the
// bundle holds, so that thousands of loaded bundles do not each keep a node per name.
class AssetNameTable {
  public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    void Build(const std::vector<BundleAssetEntry>& assets);
    bool built() const { return !slots_.empty(); }
    // `lowered` must already be lower case.
    std::size_t Find(std::string_view lowered) const;

  private:
    struct Slot {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
        std::uint32_t position = 0;  // + 1; 0 for a free slot
    };

    // Adds unless the key is taken in that half.
    void Insert(std::size_t base, std::uint32_t offset, std::uint32_t length, std::size_t position);
    std::size_t Probe(std::size_t base, std::string_view key) const;
    std::string_view Key(const Slot& slot) const {
        return std::string_view(names_).substr(slot.offset, slot.length);
    }

    std::string names_;        // the lower-cased stored names, back to back
    std::vector<Slot> slots_;  // full paths in [0, half_), short names in [half_, 2 * half_)
    std::size_t half_ = 0;
};

}  // namespace engine
