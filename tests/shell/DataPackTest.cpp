/*
 * Checks the pack format in memory and on disk against each other. Encode output is compared with
 * a hand-written byte string, decoded back, and then used as the reference for what
 * DataPackFileWriter streams to a file. The writer tests keep the call order Open with a record
 * count, Add per record, then Finish. A table of names finally fixes which paths an entry may
 * carry.
 */
#include "shell/DataPack.h"

#include <gtest/gtest.h>

#include "tests/shell/DataTempDir.h"

namespace TvFramework {
namespace {

using Bytes = std::vector<uint8_t>;

// Covers plain, nested, empty and non-ASCII entries. The last one has a single content byte, so
// dropping the final byte of the encoded pack cuts into content.
std::vector<DataPack::Entry> SampleEntries() {
    return {{"lua.vexab", {1, 2, 3}},
            {"a/b/c.bin", Bytes(1000, 0xEE)},
            {"empty.txt", {}},
            {"\xE4\xB8\xAD/\xE6\x96\x87.txt", {'z'}}};
}

TEST(DataPack, EncodesCountThenNameAndContentPerRecord) {
    const std::vector<DataPack::Entry> entries = {{"ab", {7}}};
    // Little-endian throughout: count 1 in four bytes, name length 2 in two bytes, "ab", content
    // length 1 in four bytes, then the byte 7.
    EXPECT_EQ(DataPack::Encode(entries), (Bytes{1, 0, 0, 0, 2, 0, 'a', 'b', 1, 0, 0, 0, 7}));
}

TEST(DataPack, RoundTripsAndIgnoresBytesAfterTheLastRecord) {
    Bytes bytes = DataPack::Encode(SampleEntries());
    bytes.insert(bytes.end(), {0xDE, 0xAD});
    const auto decoded = DataPack::Decode(bytes);
    const auto expected = SampleEntries();
    ASSERT_EQ(decoded.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(decoded[i].name, expected[i].name);
        EXPECT_EQ(decoded[i].content, expected[i].content);
    }
}

TEST(DataPack, DecodeOfTruncatedOrNegativeCountFails) {
    const Bytes full = DataPack::Encode(SampleEntries());
    // 0 and 3 end before the four-byte count is complete, 5 leaves one byte of the first name
    // length, and the last length loses the final content byte.
    for (size_t length : {size_t{0}, size_t{3}, size_t{5}, full.size() - 1}) {
        EXPECT_THROW(DataPack::Decode(Bytes(full.begin(), full.begin() + length)), ByteBufferError) << length;
    }
    // Four 0xFF bytes read as a signed 32-bit count give -1, which must throw rather than pass as
    // an empty pack.
    EXPECT_THROW(DataPack::Decode(Bytes{0xFF, 0xFF, 0xFF, 0xFF}), ByteBufferError);
}

TEST(DataPack, FileWriterStreamsTheSameBytesAsEncode) {
    testing::DataTempDir temp;
    const auto entries = SampleEntries();
    DataPackFileWriter writer;
    size_t observed = 0;
    // The lambda captures nothing, so the running total travels through the context pointer.
    writer.SetObserver(
        [](void* context, std::span<const uint8_t> bytes) { *static_cast<size_t*>(context) += bytes.size(); },
        &observed);
    ASSERT_TRUE(writer.Open(temp.dir() + "pack", static_cast<int32_t>(entries.size())));
    for (const auto& entry : entries) {
        ASSERT_TRUE(writer.Add(entry.name, entry.content)) << writer.Error();
    }
    ASSERT_TRUE(writer.Finish()) << writer.Error();
    const Bytes written = testing::ReadFileBytes(temp.path() / "pack");
    EXPECT_EQ(written, DataPack::Encode(entries));
    // Equal totals show that the count and record headers reach the observer too, not just
    // contents.
    EXPECT_EQ(observed, written.size());
}

TEST(DataPack, FileWriterRefusesAWrongRecordCountAndOverlongNames) {
    testing::DataTempDir temp;
    DataPackFileWriter tooFew;
    ASSERT_TRUE(tooFew.Open(temp.dir() + "a", 2));
    ASSERT_TRUE(tooFew.Add("x", Bytes{1}));
    // Two records were announced and one added, so the shortfall shows only at Finish; a surplus
    // record, as below, is already refused by Add.
    EXPECT_FALSE(tooFew.Finish());
    EXPECT_NE(tooFew.Error().find("announced 2"), std::string::npos) << tooFew.Error();

    DataPackFileWriter tooMany;
    ASSERT_TRUE(tooMany.Open(temp.dir() + "b", 0));
    EXPECT_FALSE(tooMany.Add("x", Bytes{1}));

    DataPackFileWriter longName;
    ASSERT_TRUE(longName.Open(temp.dir() + "c", 1));
    // 65536 is one more than the two-byte name length can hold.
    EXPECT_FALSE(longName.Add(std::string(65536, 'n'), Bytes{}));
    EXPECT_NE(longName.Error().find("65535"), std::string::npos) << longName.Error();
}

TEST(DataPackName, AcceptsRelativeNamesAndRejectsEscapes) {
    struct Case {
        std::string name;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"lua.vexab", true},
        {"a/b/c.txt", true},
        {"a/./b", true},
        {"..a/b..", true},
        {"a/..b", true},
        {"", false},
        {"../x", false},
        {"/abs", false},
        {"a/../../b", false},
        {"a/..", false},
        {"..", false},
        {"a\\..\\b", false},
        {"\\abs", false},
        {"C:/x", false},
        {"c:x", false},
        {"dir/", false},
        {std::string("a\0b", 3), false},
    };
    for (const auto& c : cases) {
        // CheckName returns a value when it refuses a name, hence the negation. Two dots are
        // refused only as a whole path component, so "a/..b" passes and "a/.." does not.
        EXPECT_EQ(!DataPack::CheckName(c.name).has_value(), c.ok) << '"' << c.name << '"';
    }
}


}  // namespace
}  // namespace TvFramework
