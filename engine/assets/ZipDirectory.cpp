/*
 * Indexes a zip archive held in memory and unpacks single entries from it. Read walks the central
 * directory, compares each record with its local header and then has Index build a hash table over
 * the names; Find looks a name up there and Extract unpacks and verifies the entry. Only a plain
 * subset of the format is accepted, and one record outside it makes Read refuse the whole archive.
 * Extract relies on the bounds that Read has checked, so it must be given the same bytes and an
 * entry that came from them.
 */
#include "engine/assets/ZipDirectory.h"

#include <zlib.h>

#include "engine/core/LittleEndian.h"

#include <cstring>
#include <functional>

namespace engine {

namespace {

// Compared with values loaded as little-endian, so 0x06054b50 stands for the bytes 50 4b 05 06 in
// the archive.
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
// Sizes of the fixed parts; names, extra fields and comments follow them and are counted
// separately.
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kLocalSize = 30;
// The comment's length is a 16-bit field, which bounds how far back the end record can start.
constexpr std::size_t kMaxComment = 0xffff;

constexpr std::uint16_t kFlagEncrypted = 1u << 0;
constexpr std::uint16_t kFlagDataDescriptor = 1u << 3;
constexpr std::uint16_t kFlagStrongEncryption = 1u << 6;
constexpr std::uint16_t kFlagUtf8 = 1u << 11;
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;

constexpr auto U16 = LoadLittle<std::uint16_t>;
constexpr auto U32 = LoadLittle<std::uint32_t>;

// Index and Find must hash alike, or stored names would not be found again.
std::size_t HashName(std::string_view name) {
    return std::hash<std::string_view>{}(name);
}

// Names the general reader would translate from the old DOS code page, or cut at a NUL, would
// be found there under other names than here.
bool PlainName(std::string_view name, std::uint16_t flags) {
    for (const char c : name) {
        // The UTF-8 bytes c3 a9 pass with the flag set and are refused without it; plain ASCII
        // passes either way.
        if (c == '\0' || ((flags & kFlagUtf8) == 0 && static_cast<unsigned char>(c) >= 0x80)) {
            return false;
        }
    }
    return !name.empty();
}

// Extra fields are (id, length, data) records that fill their area exactly; libzip refuses an
// archive whose records do not, so they are not taken here either. A zip64 record is left to it.
bool PlainExtra(const std::uint8_t* extra, std::size_t length) {
    std::size_t at = 0;
    // The caller has checked that the area lies within the buffer. With a length of 9, a record of
    // 5 data bytes ends at 4 + 5 = 9 and passes; with 10, one byte is left over and the area is
    // refused. A record that overruns the area fails the same comparison.
    while (at + 4 <= length) {
        if (U16(extra + at) == 0x0001) {
            return false;
        }
        at += 4 + U16(extra + at + 2);
    }
    return at == length;
}

// One raw-deflate stream per thread, reset for every entry: its state is a few kilobytes that
// would otherwise be made and freed for each read.
struct Inflater {
    z_stream stream{};
    bool ready = false;
    // Negative window bits select raw deflate, the form zip uses, without the zlib header and
    // trailer.
    Inflater() { ready = inflateInit2(&stream, -MAX_WBITS) == Z_OK; }
    ~Inflater() {
        if (ready) {
            inflateEnd(&stream);
        }
    }
    // A copy would share zlib's internal state and release it a second time.
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
};

}  // namespace

bool ZipDirectory::Read(std::span<const std::uint8_t> bytes) {
    entries_.clear();
    slots_.clear();
    const std::size_t total = bytes.size();
    // Also keeps the subtractions below from wrapping.
    if (total < kEndSize) {
        return false;
    }
    const std::uint8_t* data = bytes.data();
    // The end record is the last thing in the file, followed only by its comment.
    std::size_t end = total - kEndSize;
    // A file of 100000 bytes is searched from 99978 down to 34443, one of 1000 bytes from 978 down
    // to 0.
    const std::size_t lowest = total - kEndSize > kMaxComment ? total - kEndSize - kMaxComment : 0;
    // The signature alone is not enough, as a comment may contain it: the stated comment length
    // must also reach the end of the file. With 1000 bytes and a comment of 10, that holds at 968.
    while (U32(data + end) != kEndSignature || end + kEndSize + U16(data + end + 20) != total) {
        if (end == lowest) {
            return false;
        }
        --end;
    }
    const std::uint8_t* record = data + end;
    const std::uint16_t count = U16(record + 10);
    const std::uint32_t directorySize = U32(record + 12);
    const std::uint32_t directoryOffset = U32(record + 16);
    // Refuses archives split over several disks, and the all-ones values that say the real number
    // is in a zip64 record. With count below 0xffff the 16-bit loop counter cannot wrap.
    if (U16(record + 4) != 0 || U16(record + 6) != 0 || U16(record + 8) != count || count == 0xffff ||
        directorySize == 0xffffffffu || directoryOffset == 0xffffffffu) {
        return false;
    }
    if (end >= kZip64LocatorSize && U32(data + end - kZip64LocatorSize) == kZip64LocatorSignature) {
        return false;
    }
    // The directory ends where the end record starts: nothing hidden between them.
    if (static_cast<std::uint64_t>(directoryOffset) + directorySize != end) {
        return false;
    }
    entries_.reserve(count);
    std::size_t at = directoryOffset;
    for (std::uint16_t i = 0; i < count; ++i) {
        // Bounded by the end record, not by the end of the file, so a directory record cannot run
        // into it.
        if (at + kCentralSize > end || U32(data + at) != kCentralSignature) {
            return false;
        }
        const std::uint8_t* central = data + at;
        const std::uint16_t versionNeeded = U16(central + 6);
        const std::uint16_t flags = U16(central + 8);
        const std::uint16_t method = U16(central + 10);
        // Time and date are neighbouring 16-bit fields, read as one value because they are just
        // compared.
        const std::uint32_t modified = U32(central + 12);
        Entry entry;
        entry.crc = U32(central + 16);
        entry.compressedSize = U32(central + 20);
        entry.size = U32(central + 24);
        entry.method = method;
        const std::size_t nameLength = U16(central + 28);
        const std::size_t variable = nameLength + U16(central + 30) + U16(central + 32);
        const std::uint32_t localOffset = U32(central + 42);
        // Comes before the name and extra fields are touched, since it proves that they lie inside
        // the directory.
        if (at + kCentralSize + variable > end || U16(central + 34) != 0) {
            return false;
        }
        entry.name = std::string_view(reinterpret_cast<const char*>(central + kCentralSize), nameLength);
        if (!PlainExtra(central + kCentralSize + nameLength, U16(central + 30))) {
            return false;
        }
        // Stored data is copied as it is, so its two sizes must agree. The all-ones sizes and
        // offset are zip64 markers again.
        if ((flags & (kFlagEncrypted | kFlagStrongEncryption)) != 0 ||
            (method != kStored && method != kDeflated) ||
            (method == kStored && entry.compressedSize != entry.size) || entry.size == 0xffffffffu ||
            entry.compressedSize == 0xffffffffu || localOffset == 0xffffffffu ||
            !PlainName(entry.name, flags)) {
            return false;
        }
        at += kCentralSize + variable;

        // The local header must say what the directory says.
        if (static_cast<std::uint64_t>(localOffset) + kLocalSize > directoryOffset ||
            U32(data + localOffset) != kLocalSignature) {
            return false;
        }
        const std::uint8_t* local = data + localOffset;
        const std::uint16_t localFlags = U16(local + 6);
        const std::size_t localName = U16(local + 26);
        // Uses the lengths in the local header, because its extra fields may differ from the
        // directory's. A header at 0 with a 9-byte name and no extras puts the data at 39.
        const std::uint64_t dataOffset =
            static_cast<std::uint64_t>(localOffset) + kLocalSize + localName + U16(local + 28);
        // The bound is tested first, so PlainExtra and the name comparison below read inside the
        // buffer.
        if (dataOffset > directoryOffset || !PlainExtra(local + kLocalSize + localName, U16(local + 28))) {
            return false;
        }
        if (U16(local + 4) > versionNeeded || U16(local + 8) != method || U32(local + 10) != modified ||
            localName != nameLength || dataOffset > directoryOffset ||
            std::memcmp(local + kLocalSize, entry.name.data(), nameLength) != 0) {
            return false;
        }
        const bool sameSizes = U32(local + 14) == entry.crc && U32(local + 18) == entry.compressedSize &&
                               U32(local + 22) == entry.size;
        // With a data descriptor the local header may leave CRC and sizes at zero.
        const bool deferred = (localFlags & kFlagDataDescriptor) != 0 && U32(local + 14) == 0 &&
                              U32(local + 18) == 0 && U32(local + 22) == 0;
        // Data has to end before the directory begins. Extract reads without bounds checks on the
        // strength of this.
        if ((!sameSizes && !deferred) || dataOffset + entry.compressedSize > directoryOffset) {
            return false;
        }
        entry.dataOffset = dataOffset;
        entries_.push_back(entry);
    }
    // The records must fill the directory exactly. Earlier failures leave slots_ empty, so Find
    // returns null, but a failed Index may have filled some slots, hence the clearing.
    if (at != end || !Index()) {
        entries_.clear();
        slots_.clear();
        return false;
    }
    return true;
}

bool ZipDirectory::Index() {
    std::size_t capacity = 8;
    // At least twice as many slots as entries, in a power of two: 5 entries get 16. An empty slot
    // therefore remains, which ends each probe, and a mask can replace the modulo.
    while (capacity < entries_.size() * 2) {
        capacity *= 2;
    }
    slots_.assign(capacity, 0);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        std::size_t slot = HashName(entries_[i].name) & (capacity - 1);
        while (slots_[slot] != 0) {
            // Two entries of one name: which one a reader sees is not ours to choose.
            if (entries_[slots_[slot] - 1].name == entries_[i].name) {
                return false;
            }
            slot = (slot + 1) & (capacity - 1);
        }
        // Stores the index plus one, since 0 marks an empty slot.
        slots_[slot] = static_cast<std::uint32_t>(i + 1);
    }
    return true;
}

const ZipDirectory::Entry* ZipDirectory::Find(std::string_view name) const {
    // Without slots the mask below would wrap around. The pointer returned on a hit lasts until
    // the next Read.
    if (slots_.empty()) {
        return nullptr;
    }
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = HashName(name) & mask; slots_[slot] != 0; slot = (slot + 1) & mask) {
        const Entry& entry = entries_[slots_[slot] - 1];
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

bool ZipDirectory::Extract(std::span<const std::uint8_t> archive, const Entry& entry,
                           std::vector<std::uint8_t>& out, std::string& reason) {
    const std::uint8_t* packed = archive.data() + entry.dataOffset;
    if (entry.method == kStored) {
        out.assign(packed, packed + entry.size);
    } else {
        thread_local Inflater inflater;
        // The reset clears what the previous entry left, perhaps a broken stream, and sets
        // total_out back to 0 for the check below.
        if (!inflater.ready || inflateReset(&inflater.stream) != Z_OK) {
            reason = "Zlib error";
            return false;
        }
        out.resize(entry.size);
        z_stream& stream = inflater.stream;
        stream.next_in = const_cast<Bytef*>(packed);
        stream.avail_in = entry.compressedSize;
        // One spare byte: a stream that unpacks to more than the directory says is damaged.
        std::uint8_t spare = 0;
        // An empty entry still has a short deflate stream, and zlib refuses a null output pointer,
        // which an empty vector may give.
        stream.next_out = out.empty() ? &spare : out.data();
        stream.avail_out = out.empty() ? 1 : static_cast<uInt>(out.size());
        int status = inflate(&stream, Z_FINISH);
        // Output can be full before zlib has seen the end marker. With a size of 100, the second
        // call either finds the marker and leaves total_out at 100, or writes the spare byte and
        // makes it 101, which is refused.
        if (status != Z_STREAM_END && stream.avail_out == 0 && !out.empty()) {
            stream.next_out = &spare;
            stream.avail_out = 1;
            status = inflate(&stream, Z_FINISH);
        }
        const bool exact = status == Z_STREAM_END && stream.total_out == entry.size;
        if (!exact) {
            out.clear();
            reason = "Compressed data invalid";
            return false;
        }
    }
    // Covers stored and inflated entries alike. For an empty entry the result is 0, the right
    // checksum of no data.
    const auto crc =
        static_cast<std::uint32_t>(crc32(crc32(0L, Z_NULL, 0), out.data(), static_cast<uInt>(out.size())));
    if (crc != entry.crc) {
        out.clear();
        reason = "CRC error";
        return false;
    }
    return true;
}

}  // namespace engine
