/*
 * Checks the byte-level codecs by writing known values, comparing the exact bytes and reading them
 * back. Bits works on an array the caller owns, at explicit offsets, while StreamByteBuffer keeps
 * its own position and is either a writer or a reader over given bytes. The bytes of one writer
 * feed the reader, which has to ask for the fields in the order they were written, because the
 * encoding holds no field tags.
 */
#include <gtest/gtest.h>

#include <vector>

#include "net/Bits.h"
#include "net/ByteBuffer.h"
#include "net/Converter.h"
#include "net/StreamByteBuffer.h"

using namespace DaxFramework;
using Bytes = std::vector<uint8_t>;

TEST(BitsTest, BigEndianCodecsCheckTheArrayBounds) {
    Bytes b(8);
    Bits::putInt(b, 0, -2);
    EXPECT_EQ(b, (Bytes{0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 0}));
    EXPECT_EQ(Bits::getInt(b, 0), -2);
    Bits::putChar(b, 4, 0xABCD);
    EXPECT_EQ(Bits::getChar(b, 4), 0xABCD);
    // The same two bytes, AB CD, read as signed: 43981 - 65536 = -21555.
    EXPECT_EQ(Bits::getShort(b, 4), static_cast<int16_t>(0xABCD));
    Bits::putLong(b, 0, 0x1122334455667788LL);
    EXPECT_EQ(b[0], 0x11);
    EXPECT_EQ(Bits::getLong(b, 0), 0x1122334455667788LL);
    b[7] = 9;
    EXPECT_TRUE(Bits::getBoolean(b, 7));
    // Four bytes from index 5 would need index 8 of an 8-byte array. The long at offset 1 below
    // fails for the same last byte.
    EXPECT_THROW(Bits::getInt(b, 5), std::out_of_range);
    EXPECT_THROW(Bits::putShort(b, -1, 1), std::out_of_range);
    EXPECT_THROW(Bits::getLong(b, 1), std::out_of_range);
}

TEST(ConverterTest, SwapsDependOnTheHostOrder) {
    EXPECT_EQ(Converter::swapByteOrder(int32_t{0x01020304}), 0x04030201);
    EXPECT_EQ(Converter::swapByteOrder(uint16_t{0x0102}), 0x0201);
    EXPECT_EQ(Converter::swapByteOrder(int64_t{0x0102030405060708}), 0x0807060504030201);
    EXPECT_EQ(Converter::swapByteOrder(Converter::swapByteOrder(1.5)), 1.5);
    const uint32_t value = 0x01020304;
    const uint32_t big = Converter::GetBigEndian(value);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&big);
    EXPECT_EQ(bytes[0], 0x01);  // the most significant byte first in memory on any host
    const uint32_t little = Converter::GetLittleEndian(value);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&little)[0], 0x04);
}

TEST(StreamByteBufferTest, EncodingMatchesTheDataPackCodec) {
    StreamByteBuffer writer;
    writer.WriteFloat(1.0f);
    writer.WriteInt(1);
    writer.WriteString("abc");
    writer.WriteShort(0xFFFF);
    writer.WriteBytes(Bytes{7, 8});
    writer.WriteLong(-1);
    writer.WriteDouble(-2.5);
    writer.WriteByte(9);
    const Bytes bytes = writer.ToBytes();
    // The byte order is mixed: the float is big-endian (3F 80 00 00), but the int and the 2-byte
    // string length are little-endian. The 15 bytes are 4 + 4 + 2 + 3 + 2. The short is 0xFFFF, so
    // its bytes look the same in either order.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 15),
              (Bytes{0x3F, 0x80, 0, 0, 1, 0, 0, 0, 3, 0, 'a', 'b', 'c', 0xFF, 0xFF}));

    StreamByteBuffer reader(bytes);
    EXPECT_EQ(reader.ReadFloat(), 1.0f);
    EXPECT_EQ(reader.ReadInt(), 1);
    EXPECT_EQ(reader.ReadString(), "abc");
    EXPECT_EQ(reader.ReadShort(), 65535);
    EXPECT_EQ(reader.ReadBytes(), (Bytes{7, 8}));
    EXPECT_EQ(reader.ReadLong(), -1);
    EXPECT_EQ(reader.ReadDouble(), -2.5);
    EXPECT_EQ(reader.ReadByte(), 9);
    EXPECT_THROW(reader.ReadByte(), ByteBufferError);
}

TEST(StreamByteBufferTest, MisuseAndBadInputAreRefused) {
    StreamByteBuffer writer;
    EXPECT_THROW(writer.ReadInt(), ByteBufferError);
    // One byte more than a 2-byte length can state, whose maximum is 65535.
    EXPECT_THROW(writer.WriteString(std::string(65536, 'x')), ByteBufferError);
    StreamByteBuffer reader(Bytes{1, 2});
    EXPECT_THROW(reader.WriteInt(1), ByteBufferError);
    EXPECT_THROW(reader.ReadInt(), ByteBufferError);
    StreamByteBuffer negative(Bytes{0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_THROW(negative.ReadBytes(), ByteBufferError);
    // The length says 5, but one byte follows it.
    StreamByteBuffer truncated(Bytes{5, 0, 'a'});
    EXPECT_THROW(truncated.ReadString(), ByteBufferError);
    writer.Close();
    EXPECT_THROW(writer.WriteByte(1), ByteBufferError);
}
