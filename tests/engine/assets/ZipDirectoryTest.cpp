/*
 * Checks ZipDirectory, which reads plain, consistent zip archives itself and declines the rest,
 * against libzip as the reference. WriterBundle supplies a good archive; most tests then patch
 * single header fields or data bytes at offsets found by Records. Read decides whether the archive
 * as a whole is taken, while Extract judges the data of one entry, so damage to the two is tested
 * separately. The last part covers the fallback through BundleArchive and the layout of extra
 * fields.
 */
#include "engine/assets/AssetBundleWriter.h"
#include "engine/assets/BundleArchive.h"
#include "engine/assets/ZipDirectory.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

using engine::ZipDirectory;
using Bytes = std::vector<std::uint8_t>;

Bytes WriterBundle() {
    engine::AssetBundleWriter writer("zipped");
    writer.AddText("notes.txt", "short");
    // A long run of one letter compresses well, which gives the damage tests a deflated entry to
    // work on.
    writer.AddText("dialogue.txt", std::string(3000, 'd'));
    writer.AddBytes("table.bytes", Bytes(700, 7));
    Bytes out;
    std::string error;
    EXPECT_TRUE(writer.Write(out, error)) << error;
    return out;
}

// Every entry as libzip reads it, name by name.
std::vector<std::pair<std::string, Bytes>> ReadWithLibzip(const Bytes& archive) {
    std::vector<std::pair<std::string, Bytes>> entries;
    zip_error_t error;
    zip_error_init(&error);
    // The source refers to the caller's bytes without copying them, so the archive has to outlive
    // zip, which is discarded before this function returns.
    zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
    // ZIP_CHECKCONS makes libzip apply its stricter consistency checks, so the reference result
    // comes from a well-formed archive.
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    EXPECT_NE(zip, nullptr);
    for (zip_int64_t i = 0; zip != nullptr && i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &stat);
        Bytes content(stat.size);
        zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
        EXPECT_EQ(zip_fread(file, content.data(), content.size()), static_cast<zip_int64_t>(content.size()));
        zip_fclose(file);
        entries.emplace_back(stat.name, std::move(content));
    }
    // Nothing was changed, so the archive is dropped without the write that zip_close could
    // perform.
    zip_discard(zip);
    zip_error_fini(&error);
    return entries;
}

// The offsets of every record with this signature.
std::vector<std::size_t> Records(const Bytes& bytes, std::uint32_t signature) {
    std::vector<std::size_t> at;
    // Headers can start at any byte, so each offset is tried and memcpy avoids a misaligned read.
    // Adding 4 on the left keeps the bound right for inputs under four bytes, where size() - 4
    // would wrap around.
    for (std::size_t i = 0; i + 4 <= bytes.size(); ++i) {
        std::uint32_t value;
        std::memcpy(&value, bytes.data() + i, 4);
        if (value == signature) {
            at.push_back(i);
        }
    }
    return at;
}

// Zip signatures of a central directory record and of a local header, written so that they match
// the file's bytes when loaded on a little-endian machine.
constexpr std::uint32_t kCentral = 0x02014b50;
constexpr std::uint32_t kLocal = 0x04034b50;

TEST(ZipDirectoryTest, ReadsTheWritersBundlesAsLibzipDoes) {
    const Bytes bytes = WriterBundle();
    ZipDirectory directory;
    ASSERT_TRUE(directory.Read(bytes));
    const auto expected = ReadWithLibzip(bytes);
    ASSERT_EQ(directory.size(), expected.size());
    for (const auto& [name, content] : expected) {
        const ZipDirectory::Entry* entry = directory.Find(name);
        ASSERT_NE(entry, nullptr) << name;
        Bytes out;
        std::string reason;
        ASSERT_TRUE(ZipDirectory::Extract(bytes, *entry, out, reason)) << name << ": " << reason;
        EXPECT_EQ(out, content) << name;
    }
    // Lookup needs the full name in its exact case: neither the folder part of an entry nor an
    // upper-case spelling matches.
    EXPECT_EQ(directory.Find("payload"), nullptr);
    EXPECT_EQ(directory.Find("BUNDLE.JSON"), nullptr);
}

// What the directory leaves to libzip: anything unusual or inconsistent. libzip's answer then
// stands, so these must never be taken here.
TEST(ZipDirectoryTest, LeavesEveryUnusualOrInconsistentArchiveToLibzip) {
    struct Case {
        const char* label;
        std::function<void(Bytes&)> damage;
    };
    // Index 0 is the bundle's index entry, and 1 and 2 are the first two payloads. In a central
    // record, flags are at 8, method at 10, compressed size at 20 to 23, local header offset at 42
    // to 45 and the name at 46. In a local header, method is at 8, uncompressed size at 22 and the
    // name at 30. Setting a top byte to 0x7f pushes a size or offset past 2 billion, far beyond
    // this archive.
    const std::vector<Case> cases = {
        {"bytes after the end record", [](Bytes& b) { b.push_back(0); }},
        {"cut short", [](Bytes& b) { b.resize(b.size() - 1); }},
        {"encrypted entry", [](Bytes& b) { b[Records(b, kCentral)[1] + 8] |= 1; }},
        {"unknown method", [](Bytes& b) { b[Records(b, kCentral)[1] + 10] = 12; }},
        {"local name differs", [](Bytes& b) { b[Records(b, kLocal)[1] + 30] ^= 0x20; }},
        {"local method differs", [](Bytes& b) { b[Records(b, kLocal)[1] + 8] ^= 8; }},
        {"local size differs", [](Bytes& b) { b[Records(b, kLocal)[1] + 22] ^= 1; }},
        {"entry data over the directory", [](Bytes& b) { b[Records(b, kCentral)[0] + 23] = 0x7f; }},
        {"local header past the data", [](Bytes& b) { b[Records(b, kCentral)[2] + 45] = 0x7f; }},
        {"name with a high byte, not marked UTF-8",
         [](Bytes& b) {
             // Both copies of the name get the same byte, so they still agree and only the
             // unmarked encoding is left as a reason to decline.
             b[Records(b, kCentral)[1] + 46] = 0xe9;
             b[Records(b, kLocal)[1] + 30] = 0xe9;
         }},
        {"two entries of one name",
         [](Bytes& b) {
             // The second payload renamed to the first one's name, in both headers.
             const auto central = Records(b, kCentral);
             const auto local = Records(b, kLocal);
             // Both names are 16 bytes long, as in "payload/0001.txt", so the copy changes no
             // length or offset and the duplicate name is the only oddity.
             std::memcpy(&b[central[2] + 46], &b[central[1] + 46], 16);
             std::memcpy(&b[local[2] + 30], &b[local[1] + 30], 16);
         }},
    };
    for (const Case& c : cases) {
        Bytes bytes = WriterBundle();
        c.damage(bytes);
        ZipDirectory directory;
        EXPECT_FALSE(directory.Read(bytes)) << c.label;
        // A refused archive leaves no entries behind, not even those whose records were intact.
        EXPECT_EQ(directory.Find("bundle.json"), nullptr) << c.label;
    }
}

TEST(ZipDirectoryTest, DamagedDataFailsItsEntryWithTheReason) {
    const Bytes good = WriterBundle();
    ZipDirectory directory;
    ASSERT_TRUE(directory.Read(good));
    struct Case {
        const char* label;
        std::function<void(Bytes&, const ZipDirectory::Entry&)> damage;
        const char* reason;
    };
    // A flipped bit may break the deflate stream or merely change its output and fail a later
    // check, so any reason will do. A stream of 0xff bytes starts with an invalid block type, so
    // its message can be fixed.
    const std::vector<Case> cases = {
        {"a flipped bit", [](Bytes& b, const auto& e) { b[e.dataOffset + e.compressedSize / 2] ^= 0x10; },
         nullptr},
        {"garbage stream",
         [](Bytes& b, const auto& e) { std::memset(&b[e.dataOffset], 0xff, e.compressedSize); },
         "Compressed data invalid"},
    };
    const ZipDirectory::Entry* entry = directory.Find("payload/0001.txt");
    ASSERT_NE(entry, nullptr);
    // Method 8 is deflate. The cases need it, since a stored entry has no stream that could be
    // invalid.
    ASSERT_EQ(entry->method, 8);
    for (const Case& c : cases) {
        // Each case damages a fresh copy. The damage keeps the length, so the offsets in the entry
        // read from the good archive still apply.
        Bytes bytes = good;
        c.damage(bytes, *entry);
        Bytes out;
        std::string reason;
        EXPECT_FALSE(ZipDirectory::Extract(bytes, *entry, out, reason)) << c.label;
        EXPECT_TRUE(out.empty()) << c.label;
        if (c.reason != nullptr) {
            EXPECT_EQ(reason, c.reason) << c.label;
        } else {
            EXPECT_FALSE(reason.empty()) << c.label;
        }
    }
    // A directory that claims more than the stream holds, or less.
    for (const std::int64_t change : {-1, 1}) {
        ZipDirectory::Entry lying = *entry;
        // The stream itself stays intact; only the size expected of it is off by one, and both
        // directions have to fail.
        lying.size = static_cast<std::uint32_t>(lying.size + change);
        Bytes out;
        std::string reason;
        EXPECT_FALSE(ZipDirectory::Extract(good, lying, out, reason)) << change;
        EXPECT_EQ(reason, "Compressed data invalid") << change;
    }
}

// An archive the directory does not take still opens, through libzip, and reads the same.
TEST(ZipDirectoryTest, ArchivesLeftToLibzipStillRead) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* zip = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    // zip_close gives up the archive's reference to the source, so an extra one is taken here to
    // read the finished bytes afterwards. The later zip_source_free releases it.
    zip_source_keep(target);
    const std::string text(2000, 'q');
    const zip_int64_t index =
        zip_file_add(zip, "a.txt", zip_source_buffer(zip, text.data(), text.size(), 0), 0);
    // Bzip2 is optional in libzip. The result is only remembered here, so that the archive and
    // source are released before the test is skipped.
    const bool bzip2 = zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_BZIP2, 0) == 0;
    zip_close(zip);
    zip_stat_t stat;
    zip_source_stat(target, &stat);
    auto bytes = std::make_shared<Bytes>(stat.size);
    zip_source_open(target);
    zip_source_read(target, bytes->data(), bytes->size());
    zip_source_close(target);
    zip_source_free(target);
    zip_error_fini(&error);
    if (!bzip2) {
        GTEST_SKIP() << "libzip without bzip2";
    }
    ZipDirectory directory;
    // This is a valid archive, but its compression method is one the directory does not take, so
    // the fallback below is really used.
    EXPECT_FALSE(directory.Read(*bytes));
    engine::BundleArchive archive;
    std::string reason;
    ASSERT_TRUE(archive.Open(bytes, reason)) << reason;
    EXPECT_TRUE(archive.Has("a.txt"));
    Bytes out;
    ASSERT_TRUE(archive.Read("a.txt", 1 << 20, out, reason)) << reason;
    EXPECT_EQ(std::string(out.begin(), out.end()), text);
    // The entry holds 2000 bytes: the limit of 1 << 20 above lets it through, while 100 is refused
    // with a reason.
    EXPECT_FALSE(archive.Read("a.txt", 100, out, reason));
    EXPECT_NE(reason.find("over the limit"), std::string::npos) << reason;
}

}  // namespace

namespace {

// The index entry's directory record given these extra-field bytes, the end record adjusted.
Bytes WithCentralExtra(const Bytes& extra) {
    Bytes bytes = WriterBundle();
    const std::size_t central = Records(bytes, kCentral)[0];
    const std::size_t end = Records(bytes, 0x06054b50).back();
    // The record must start without extra bytes. The insertion then needs no merging, and writing
    // the low length byte alone is enough for the short fields used here.
    EXPECT_EQ(bytes[central + 30] | (bytes[central + 31] << 8), 0);
    bytes[central + 30] = static_cast<std::uint8_t>(extra.size());
    std::uint32_t directorySize;
    std::memcpy(&directorySize, &bytes[end + 12], 4);
    // The end record stores the directory's size at 12, which must grow with the insertion. The
    // directory's start stays the same, because the new bytes go in after it. This patch comes
    // first, since inserting moves the end record and makes its offset stale.
    directorySize += static_cast<std::uint32_t>(extra.size());
    std::memcpy(&bytes[end + 12], &directorySize, 4);
    const std::size_t nameLength = bytes[central + 28] | (bytes[central + 29] << 8);
    // Extra bytes belong directly after the name, which follows the 46 fixed bytes of the record.
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(central + 46 + nameLength), extra.begin(),
                 extra.end());
    return bytes;
}

TEST(ZipDirectoryTest, ExtraFieldsMustFillTheirArea) {
    struct Case {
        const char* label;
        Bytes extra;
        bool taken;
    };
    // A record is a two-byte id, a two-byte little-endian length and that many bytes of data. With
    // length 2, "ok" ends exactly at the area's end; with length 9 only one byte is left. Id
    // 0x0001 marks zip64 and is declined even when empty.
    const std::vector<Case> cases = {
        {"one empty record", {0x99, 0x99, 0, 0}, true},
        {"a record with data", {0x99, 0x99, 2, 0, 'o', 'k'}, true},
        {"too short for a record", {0x99, 0x99}, false},
        {"a record longer than the area", {0x99, 0x99, 9, 0, 'x'}, false},
        {"a zip64 record", {0x01, 0x00, 0, 0}, false},
    };
    for (const Case& c : cases) {
        ZipDirectory directory;
        EXPECT_EQ(directory.Read(WithCentralExtra(c.extra)), c.taken) << c.label;
    }
}

}  // namespace
