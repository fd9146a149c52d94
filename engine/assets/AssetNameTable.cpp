/*
 * Finds an asset's position in a list by its full name, its file name or its file name without
 * extension. Build lays the lowered names end to end in names_ and fills one open-addressed table
 * of two equal halves, full names in the first and short ones in the second. Find tries the halves
 * in that order, so a full name beats a short one. A changed list needs a new Build.
 */
#include "engine/assets/AssetNameTable.h"

#include <functional>

namespace engine {

namespace {

// "assets/ui/panelloading.prefab" -> the offset of "panelloading.prefab" in it
std::size_t FileNameStart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

// The length of the file name without its extension; a leading dot is no extension.
std::size_t StemLength(std::string_view file) {
    // Only the last dot counts: "a.tar.gz" gives 5, for "a.tar".
    const std::size_t dot = file.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? file.size() : dot;
}

}  // namespace

void AssetNameTable::Build(const std::vector<BundleAssetEntry>& assets) {
    std::size_t total = 0;
    for (const BundleAssetEntry& entry : assets) {
        total += entry.name.size();
    }
    names_.clear();
    names_.reserve(total);
    // Doubling from 8 keeps half_ a power of two, which the mask in Probe relies on; 3 assets give
    // 16.
    half_ = 8;
    // Each half at most half full: an asset gives one full path and up to two short names.
    while (half_ < assets.size() * 4) {
        half_ *= 2;
    }
    slots_.assign(half_ * 2, Slot{});
    for (std::size_t i = 0; i < assets.size(); ++i) {
        const auto offset = static_cast<std::uint32_t>(names_.size());
        names_ += ToLowerAscii(assets[i].name);
        const std::string_view stored = std::string_view(names_).substr(offset);
        const std::size_t file = FileNameStart(stored);
        Insert(0, offset, static_cast<std::uint32_t>(stored.size()), i);
        Insert(half_, static_cast<std::uint32_t>(offset + file),
               static_cast<std::uint32_t>(stored.size() - file), i);
        Insert(half_, static_cast<std::uint32_t>(offset + file),
               static_cast<std::uint32_t>(StemLength(stored.substr(file))), i);
    }
}

std::size_t AssetNameTable::Probe(std::size_t base, std::string_view key) const {
    const std::size_t mask = half_ - 1;
    std::size_t slot = std::hash<std::string_view>{}(key)&mask;
    // This ends because neither half ever fills up; the mask wraps the search within its own half.
    while (slots_[base + slot].position != 0 && Key(slots_[base + slot]) != key) {
        slot = (slot + 1) & mask;
    }
    return base + slot;
}

void AssetNameTable::Insert(std::size_t base, std::uint32_t offset, std::uint32_t length,
                            std::size_t position) {
    if (length == 0) {
        return;
    }
    Slot& slot = slots_[Probe(base, std::string_view(names_).substr(offset, length))];
    // The first asset to claim a name keeps it. Positions are stored plus one, since 0 marks a
    // free slot.
    if (slot.position == 0) {
        slot = Slot{offset, length, static_cast<std::uint32_t>(position + 1)};
    }
}

std::size_t AssetNameTable::Find(std::string_view lowered) const {
    if (slots_.empty() || lowered.empty()) {
        return npos;
    }
    for (const std::size_t base : {std::size_t{0}, half_}) {
        const Slot& slot = slots_[Probe(base, lowered)];
        if (slot.position != 0) {
            return slot.position - 1;
        }
    }
    return npos;
}

}  // namespace engine
