/*
 * Pins down the byte format of ByteBuffer and its rules of use. A table of cases writes a value,
 * compares the exact bytes, then reads those bytes back through a second buffer. The other tests
 * cover the string length limit, calls on the wrong kind of buffer or after Close, reads that run
 * out of data, and moving a buffer. A default-constructed buffer is writable and one built from
 * bytes is readable; neither kind does the other's work.
 */
#include "shell/ByteBuffer.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace TvFramework {
namespace {

using Bytes = std::vector<uint8_t>;

// One row of the format table. `write` and `readBack` have to handle the same values in the same
// order, because the bytes carry no type marks.
struct EncodingCase {
    const char* name;
    std::function<void(ByteBuffer&)> write;
    Bytes expected;
    std::function<void(ByteBuffer&)> readBack;  // asserts the value read
};

class ByteBufferEncoding : public ::testing::TestWithParam<EncodingCase> {};

// Runs once for each row of the table below.
TEST_P(ByteBufferEncoding, WritesExactBytesAndReadsThemBack) {
    const EncodingCase& c = GetParam();
    ByteBuffer writer;
    c.write(writer);
    EXPECT_EQ(writer.ToBytes(), c.expected);

    // The reader gets the expected bytes, not the writer's output, so a mistake made the same way
    // in both directions cannot cancel out.
    ByteBuffer reader(c.expected);
    c.readBack(reader);
    EXPECT_EQ(reader.Remaining(), 0u) << "a read must consume exactly what its write produced";
}

// Integers put the low byte first: 0x1234 becomes 34 12. Floats and doubles put the high byte
// first: 1.0f has the bits 0x3F800000 and becomes 3F 80 00 00. Strings start with a two-byte count
// of bytes, not characters, so the single three-byte character in StringUtf8CountsBytes is stored
// with length 3.
INSTANTIATE_TEST_SUITE_P(
    Table, ByteBufferEncoding,
    ::testing::Values(EncodingCase{"Byte",
                                   [](ByteBuffer& b) { b.WriteByte(0xAB); },
                                   {0xAB},
                                   [](ByteBuffer& b) { EXPECT_EQ(b.ReadByte(), 0xAB); }},
                      EncodingCase{"ShortLittleEndian",
                                   [](ByteBuffer& b) { b.WriteShort(0x1234); },
                                   {0x34, 0x12},
                                   [](ByteBuffer& b) { EXPECT_EQ(b.ReadShort(), 0x1234); }},
                      EncodingCase{"ShortIsUnsigned",
                                   [](ByteBuffer& b) { b.WriteShort(65535); },
                                   {0xFF, 0xFF},
                                   [](ByteBuffer& b) { EXPECT_EQ(b.ReadShort(), 65535); }},
                      EncodingCase{"IntOne",
                                   [](ByteBuffer& b) { b.WriteInt(1); },
                                   {0x01, 0x00, 0x00, 0x00},
                                   [](ByteBuffer& b) { EXPECT_EQ(b.ReadInt(), 1); }},
                      EncodingCase{"IntNegative",
                                   [](ByteBuffer& b) { b.WriteInt(-2); },
                                   {0xFE, 0xFF, 0xFF, 0xFF},
                                   [](ByteBuffer& b) { EXPECT_EQ(b.ReadInt(), -2); }},
                      EncodingCase{"LongLittleEndian",
                                   [](ByteBuffer& b) { b.WriteLong(0x0102030405060708LL); },
                                   {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01},
                                   [](ByteBuffer& b) { EXPECT_EQ(b.ReadLong(), 0x0102030405060708LL); }},
                      EncodingCase{"LongMinimum",
                                   [](ByteBuffer& b) { b.WriteLong(std::numeric_limits<int64_t>::min()); },
                                   {0, 0, 0, 0, 0, 0, 0, 0x80},
                                   [](ByteBuffer& b) {
                                       // The minimum has only its top bit set, and with the low
                                       // byte first that bit lands in the last byte as 0x80.
                                       EXPECT_EQ(b.ReadLong(), std::numeric_limits<int64_t>::min());
                                   }},
                      EncodingCase{"FloatBigEndian",
                                   [](ByteBuffer& b) { b.WriteFloat(1.0f); },
                                   {0x3F, 0x80, 0x00, 0x00},
                                   [](ByteBuffer& b) { EXPECT_EQ(b.ReadFloat(), 1.0f); }},
                      EncodingCase{"FloatNegative",
                                   [](ByteBuffer& b) { b.WriteFloat(-2.5f); },
                                   {0xC0, 0x20, 0x00, 0x00},
                                   [](ByteBuffer& b) { EXPECT_EQ(b.ReadFloat(), -2.5f); }},
                      EncodingCase{"DoubleBigEndian",
                                   [](ByteBuffer& b) { b.WriteDouble(1.0); },
                                   {0x3F, 0xF0, 0, 0, 0, 0, 0, 0},
                                   [](ByteBuffer& b) { EXPECT_EQ(b.ReadDouble(), 1.0); }},
                      EncodingCase{"StringAbc",
                                   [](ByteBuffer& b) { b.WriteString("abc"); },
                                   {0x03, 0x00, 0x61, 0x62, 0x63},
                                   [](ByteBuffer& b) { EXPECT_EQ(b.ReadString(), "abc"); }},
                      EncodingCase{"StringUtf8CountsBytes",
                                   [](ByteBuffer& b) { b.WriteString("\xE6\xAD\xA3"); },
                                   {0x03, 0x00, 0xE6, 0xAD, 0xA3},
                                   [](ByteBuffer& b) { EXPECT_EQ(b.ReadString(), "\xE6\xAD\xA3"); }},
                      EncodingCase{"StringEmpty",
                                   [](ByteBuffer& b) { b.WriteString(""); },
                                   {0x00, 0x00},
                                   [](ByteBuffer& b) { EXPECT_EQ(b.ReadString(), ""); }},
                      EncodingCase{"BytesWithIntCount",
                                   [](ByteBuffer& b) {
                                       // Byte arrays carry a four-byte count, so two bytes take
                                       // six in all; a string of the same size would take four.
                                       b.WriteBytes(Bytes{9, 8});
                                   },
                                   {2, 0, 0, 0, 9, 8},
                                   [](ByteBuffer& b) {
                                       EXPECT_EQ(b.ReadBytes(), (Bytes{9, 8}));
                                   }},
                      // Integers and floats in one buffer keep their own byte orders.
                      EncodingCase{"MixedOrders",
                                   [](ByteBuffer& b) {
                                       // The three values take 4, 4 and 2 bytes with no padding
                                       // between them, ten in total.
                                       b.WriteInt(1);
                                       b.WriteFloat(1.0f);
                                       b.WriteShort(2);
                                   },
                                   {0x01, 0, 0, 0, 0x3F, 0x80, 0, 0, 0x02, 0},
                                   [](ByteBuffer& b) {
                                       // Read in the order written; swapping the first two reads
                                       // would take the float's bytes in the wrong place and
                                       // order.
                                       EXPECT_EQ(b.ReadInt(), 1);
                                       EXPECT_EQ(b.ReadFloat(), 1.0f);
                                       EXPECT_EQ(b.ReadShort(), 2);
                                   }}),
    [](const ::testing::TestParamInfo<EncodingCase>& info) { return std::string(info.param.name); });

// The two-byte length can hold 65535 at most. One byte more would wrap the count to 0 if it were
// written, so the string is refused instead.
TEST(ByteBufferString, HoldsExactly65535BytesAndRefuses65536) {
    const std::string longest(65535, 'x');
    ByteBuffer writer;
    writer.WriteString(longest);
    const Bytes bytes = writer.ToBytes();
    // Two bytes of length, FF FF, followed by the text.
    ASSERT_EQ(bytes.size(), 2u + 65535u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFF);
    ByteBuffer reader(bytes);
    EXPECT_EQ(reader.ReadString(), longest);

    ByteBuffer tooLong;
    // A byte written beforehand shows that the refusal leaves earlier content alone, as well as
    // adding no length or text.
    tooLong.WriteByte(7);
    EXPECT_THROW(tooLong.WriteString(std::string(65536, 'x')), ByteBufferError);
    EXPECT_EQ(tooLong.ToBytes(), Bytes{7}) << "a refused string must write nothing";
}

using Operation = std::function<void(ByteBuffer&)>;

// Operations that need a writable buffer. ToBytes and Flush are among them, so a readable buffer
// refuses those too. A new writing method should be added here to be covered by both misuse tests.
const std::vector<std::pair<const char*, Operation>>& Writes() {
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid.
    static const std::vector<std::pair<const char*, Operation>> ops = {
        {"WriteByte", [](ByteBuffer& b) { b.WriteByte(1); }},
        {"WriteShort", [](ByteBuffer& b) { b.WriteShort(1); }},
        {"WriteInt", [](ByteBuffer& b) { b.WriteInt(1); }},
        {"WriteLong", [](ByteBuffer& b) { b.WriteLong(1); }},
        {"WriteFloat", [](ByteBuffer& b) { b.WriteFloat(1); }},
        {"WriteDouble", [](ByteBuffer& b) { b.WriteDouble(1); }},
        {"WriteString", [](ByteBuffer& b) { b.WriteString("a"); }},
        {"WriteBytes", [](ByteBuffer& b) { b.WriteBytes(Bytes{1}); }},
        {"ToBytes", [](ByteBuffer& b) { (void)b.ToBytes(); }},
        {"Flush", [](ByteBuffer& b) { b.Flush(); }},
    };
    return ops;
}

// Operations that need a readable buffer; the values read are dropped because callers look only at
// whether the call throws. Queries such as Remaining and Position are in neither list.
const std::vector<std::pair<const char*, Operation>>& Reads() {
    static const std::vector<std::pair<const char*, Operation>> ops = {
        {"ReadByte", [](ByteBuffer& b) { b.ReadByte(); }},
        {"ReadShort", [](ByteBuffer& b) { b.ReadShort(); }},
        {"ReadInt", [](ByteBuffer& b) { b.ReadInt(); }},
        {"ReadLong", [](ByteBuffer& b) { b.ReadLong(); }},
        {"ReadFloat", [](ByteBuffer& b) { b.ReadFloat(); }},
        {"ReadDouble", [](ByteBuffer& b) { b.ReadDouble(); }},
        {"ReadString", [](ByteBuffer& b) { b.ReadString(); }},
        {"ReadBytes", [](ByteBuffer& b) { b.ReadBytes(); }},
    };
    return ops;
}

TEST(ByteBufferMisuse, WritesOnReadableAndReadsOnWritableFail) {
    for (const auto& [name, op] : Writes()) {
        // A new buffer for each operation keeps one call from affecting the next.
        ByteBuffer readable(Bytes(16, 0));
        EXPECT_THROW(op(readable), ByteBufferError) << name;
    }
    for (const auto& [name, op] : Reads()) {
        ByteBuffer writable;
        // Eight zero bytes would be enough for each read in the list, since zeros also mean an
        // empty string or array. The failure thus comes from the kind of buffer and not from a
        // lack of data.
        writable.WriteLong(0);
        EXPECT_THROW(op(writable), ByteBufferError) << name;
    }
}

TEST(ByteBufferMisuse, EveryOperationFailsAfterClose) {
    // Pointers keep the two tables from being copied into the list.
    for (const auto* ops : {&Writes(), &Reads()}) {
        for (const auto& [name, op] : *ops) {
            ByteBuffer writable;
            // Each operation meets both kinds of closed buffer. For one of the two it was allowed
            // before Close, and that pairing shows that closing is what stops it.
            writable.WriteInt(5);
            writable.Close();
            EXPECT_THROW(op(writable), ByteBufferError) << name << " after closing a writable buffer";
            // Sixteen bytes are more than any listed read needs, so running out of data cannot
            // explain the exception.
            ByteBuffer readable(Bytes(16, 0));
            readable.Close();
            EXPECT_THROW(op(readable), ByteBufferError) << name << " after closing a readable buffer";
        }
    }
    ByteBuffer closed;
    closed.Close();
    // Closing is not repeatable: code that may close twice has to ask IsClosed first.
    EXPECT_THROW(closed.Close(), ByteBufferError) << "Close is an operation too";
}

TEST(ByteBufferMisuse, ReadsPastTheEndFailAndNameTheShortfall) {
    struct Case {
        Bytes data;
        Operation read;
    };
    // Fixed-size reads get one byte too few. The string row announces 5 bytes and has 2; the array
    // row announces 3 and has 1. Four FF bytes are the count -1, which must be refused before it
    // is used as a size.
    const std::vector<Case> cases = {
        {{}, [](ByteBuffer& b) { b.ReadByte(); }},
        {{1}, [](ByteBuffer& b) { b.ReadShort(); }},
        {{1, 2, 3}, [](ByteBuffer& b) { b.ReadInt(); }},
        {{1, 2, 3, 4, 5, 6, 7}, [](ByteBuffer& b) { b.ReadLong(); }},
        {{0x3F, 0x80, 0}, [](ByteBuffer& b) { b.ReadFloat(); }},
        {{5, 0, 'a', 'b'}, [](ByteBuffer& b) { b.ReadString(); }},
        {{3, 0, 0, 0, 1}, [](ByteBuffer& b) { b.ReadBytes(); }},
        {{0xFF, 0xFF, 0xFF, 0xFF}, [](ByteBuffer& b) { b.ReadBytes(); }},  // negative count
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        ByteBuffer reader(cases[i].data);
        // Caught by hand because the message is checked too, which EXPECT_THROW does not allow.
        try {
            cases[i].read(reader);
            ADD_FAILURE() << "case " << i << " did not fail";
        } catch (const ByteBufferError& error) {
            // Only the "ByteBuffer.Read" prefix is required, so the rest of the wording is free to
            // change.
            EXPECT_NE(std::string(error.what()).find("ByteBuffer.Read"), std::string::npos) << error.what();
        }
        // This matters most for strings and arrays, where the length itself can be read before the
        // data proves short. The position has to be back at the start of the length, at 0.
        EXPECT_EQ(reader.Position(), 0u) << "case " << i << ": a failed read must not consume";
    }
}

}  // namespace
}  // namespace TvFramework

namespace TvFramework {
namespace {

TEST(ByteBufferOwnership, BorrowedAndMovedBuffersReadTheSameBytes) {
    // A string of length 3 takes the first five bytes, and the integer 1 the last four. The vector
    // stays alive for the whole test, as a borrowing buffer needs.
    const std::vector<uint8_t> bytes = {3, 0, 'a', 'b', 'c', 1, 0, 0, 0};
    ByteBuffer borrowed = ByteBuffer::Borrowing(bytes);
    EXPECT_EQ(borrowed.ReadString(), "abc");
    // The read position moves along with the bytes: the next read starts at offset 5, after the
    // string.
    ByteBuffer moved = std::move(borrowed);
    EXPECT_EQ(moved.ReadInt(), 1);
    // The source counts as closed after the move, so a later read throws.
    EXPECT_TRUE(borrowed.IsClosed());  // NOLINT(bugprone-use-after-move): the state after a move is defined
    EXPECT_THROW(borrowed.ReadByte(), ByteBufferError);

    // The same check for a buffer that holds its own bytes: one is read before the move and the
    // other after it.
    ByteBuffer owned(std::vector<uint8_t>{7, 8});
    EXPECT_EQ(owned.ReadByte(), 7);
    ByteBuffer ownedMoved(std::move(owned));
    EXPECT_EQ(ownedMoved.ReadByte(), 8);
    EXPECT_EQ(ownedMoved.Remaining(), 0u);
}

}  // namespace
}  // namespace TvFramework
