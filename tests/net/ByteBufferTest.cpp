/*
 * Pins down the byte buffer used for network data: capacity rounding and growth, pooling across
 * threads, the big-endian field layout, and what happens to read and write positions. A buffer
 * keeps a read position that must not pass its write position; reads use up the bytes between
 * them, and ToArray returns everything written. Fixed-size writes need existing room, while
 * WriteBytes grows the array. Pool statistics belong to the whole process, so the tests compare
 * them with an earlier snapshot instead of fixed numbers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "net/ByteBuffer.h"
#include "tests/net/NetTestUtil.h"

using namespace DaxFramework;
using Bytes = std::vector<uint8_t>;

namespace {

class ByteBufferTest : public nettest::NetFixture {};

Bytes Written(const ByteBuffer& buffer) {
    return buffer.ToArray();
}

}  // namespace

TEST(ByteBufferSizeTest, FixLengthAndPoolCapacities) {
    // Lengths up to 2, negative ones included, give 2. Above that the result is a power of two of
    // at least 8, so 3 goes to 8 and not to 4.
    const std::vector<std::pair<int, int>> fix = {{-5, 2}, {0, 2},  {2, 2},   {3, 8},
                                                  {8, 8},  {9, 16}, {16, 16}, {17, 32}};
    for (auto [length, expected] : fix) {
        EXPECT_EQ(ByteBuffer::FixLength(length), expected) << length;
    }
    // The pool applies the same rounding with a floor of 16: 1 gives 16, 17 gives 32 and 300 gives
    // 512.
    const std::vector<std::pair<int, int>> pool = {{1, 16}, {16, 16}, {17, 32}, {300, 512}};
    for (auto [capacity, expected] : pool) {
        auto buffer = ByteBuffer::GetFromPool(capacity);
        EXPECT_EQ(buffer->GetCapacity(), expected) << capacity;
        EXPECT_TRUE(buffer->IsPooled());
    }
}

TEST_F(ByteBufferTest, PoolReusesObjectsAndCachesOnlyTheFiveSmallSizes) {
    ByteBuffer* first = nullptr;
    {
        auto big = ByteBuffer::GetFromPool(300);
        // The raw pointer is kept only to compare identity; the object goes back to the pool when
        // big leaves this scope.
        first = big.get();
        big->WriteInt(7);
    }
    // Taken after the first buffer was returned, so the created count already includes it and must
    // not rise when it is taken again.
    const auto before = ByteBuffer::GetPoolStats();
    {
        auto again = ByteBuffer::GetFromPool(300);
        EXPECT_EQ(again.get(), first);  // the object came back
        EXPECT_EQ(again->GetCapacity(), 512);
        EXPECT_EQ(again->GetWriterIndex(), 0);
        EXPECT_EQ(again->GetReadIndex(), 0);
        EXPECT_EQ(again->GetByte(0), 0);  // a new 512-byte array: that size is not cached
        EXPECT_EQ(ByteBuffer::GetPoolStats().inUse, before.inUse + 1);
    }
    EXPECT_EQ(ByteBuffer::GetPoolStats().created, before.created);

    // Exact-size arrays come back from the size cache; others are dropped.
    ByteBuffer::PutCache(Bytes(64, 0xAB));
    // The array comes back with its old contents: 0xAB is still there, so whoever takes a cached
    // array must not expect zeros.
    Bytes cached = ByteBuffer::GetCache(64);
    ASSERT_EQ(cached.size(), 64u);
    EXPECT_EQ(cached[0], 0xAB);
    ByteBuffer::PutCache(Bytes(100, 1));
    // 100 is not one of the cached sizes, so the array was not kept and an empty vector stands for
    // "nothing cached".
    EXPECT_TRUE(ByteBuffer::GetCache(100).empty());
}

TEST_F(ByteBufferTest, DisposeIsIdempotentAndTheObjectReturnsOnlyWithItsHandle) {
    const auto before = ByteBuffer::GetPoolStats();
    auto buffer = ByteBuffer::GetFromPool(16);
    buffer->WriteInt(1);
    buffer->Dispose();
    buffer->Dispose();
    // Dispose gives up the array at once, which leaves capacity 0, and the second call finds
    // nothing more to release.
    EXPECT_EQ(buffer->GetCapacity(), 0);
    EXPECT_EQ(buffer->GetWriterIndex(), 0);
    // The object still counts as in use after Dispose; only releasing the handle returns it, so
    // two Dispose calls cannot put it in the pool twice.
    EXPECT_EQ(ByteBuffer::GetPoolStats().inUse, before.inUse + 1);
    buffer.reset();
    EXPECT_EQ(ByteBuffer::GetPoolStats().inUse, before.inUse);
}

TEST_F(ByteBufferTest, PoolIsSharedSafelyByThreads) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 5000; ++i) {
                // The shift cycles through 16, 32, 64, 128, 256 and 512, so the threads keep
                // exchanging arrays of different sizes.
                auto buffer = ByteBuffer::GetFromPool(16 << (i % 6));
                // i stays below 100000, so no two threads write the same value; a buffer handed to
                // two threads at once could show up as a wrong number on reading.
                buffer->WriteInt(t * 100000 + i);
                ASSERT_EQ(buffer->ReadInt(), t * 100000 + i);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
}

// One thread takes buffers, another releases them (then exits, handing its cache back): the
// next taker is served from what was released, in the same size or another, and the
// contents it gets are its own.
TEST_F(ByteBufferTest, BuffersReleasedOnAnotherThreadAreReused) {
    constexpr int kCount = 1000;
    // One round takes kCount buffers on one thread and releases them on another. Each thread is
    // joined before the next begins, so the shared vector needs no lock.
    const auto round = [](int32_t capacity, int tag) {
        std::vector<ByteBuffer::Ptr> handed;
        std::thread taker([&] {
            for (int i = 0; i < kCount; ++i) {
                handed.push_back(ByteBuffer::GetFromPool(capacity));
                EXPECT_EQ(handed.back()->GetWriterIndex(), 0);
                EXPECT_EQ(handed.back()->GetCapacity(), std::max(ByteBuffer::FixLength(capacity), 16));
                // The tag keeps values apart between rounds: tag 3 and index 5 give 3005, so data
                // left over from an earlier round would not match.
                handed.back()->WriteInt(tag * kCount + i);
            }
        });
        taker.join();
        std::thread releaser([&] {
            for (int i = 0; i < kCount; ++i) {
                EXPECT_EQ(handed[static_cast<size_t>(i)]->ReadInt(), tag * kCount + i);
            }
            // Clearing here makes the releasing thread, not the test's thread, return the buffers
            // to the pool.
            handed.clear();
        });
        releaser.join();
    };
    round(64, 0);
    // The first round may have to create objects. From here on the pool holds enough of them, so
    // the later rounds must leave the created count unchanged.
    const auto warmed = ByteBuffer::GetPoolStats();
    round(64, 1);
    round(512, 2);  // objects that held 64-byte arrays, given new arrays
    round(32, 3);
    EXPECT_EQ(ByteBuffer::GetPoolStats().created, warmed.created);
    EXPECT_EQ(ByteBuffer::GetPoolStats().inUse, warmed.inUse);
}

TEST(ByteBufferGrowthTest, GrowthRule) {
    struct Case {
        int capacity;
        int need;
        int expected;
    };
    // The expected values fit this rule: double the rounded capacity, and if that is still too
    // small, take twice the rounded need. From 16, a need of 20 fits in 32; a need of 100 does
    // not, so 100 rounds to 128 and doubles to 256. From 0, rounding gives 2 and doubling 4, which
    // is enough for 1 but not for 9, and 9 leads to 16 and then 32.
    for (const Case& c :
         {Case{16, 20, 32}, Case{16, 100, 256}, Case{2, 3, 4}, Case{0, 1, 4}, Case{0, 9, 32}}) {
        ByteBuffer buffer(c.capacity);
        Bytes fill(static_cast<size_t>(c.need), 0x5A);
        buffer.WriteBytes(fill);
        EXPECT_EQ(buffer.GetCapacity(), c.expected) << c.capacity << " -> " << c.need;
        // Growing must carry over the bytes, not just enlarge the array.
        EXPECT_EQ(Written(buffer), fill);
    }
}

TEST(ByteBufferEncodingTest, FieldsAreBigEndian) {
    ByteBuffer buffer(64);
    buffer.WriteInt(1);
    buffer.WriteShort(-2);
    buffer.WriteChar(0xFEFF);
    buffer.WriteLong(0x0102030405060708LL);
    buffer.WriteBoolean(true);
    buffer.WriteBoolean(false);
    buffer.WriteByte(0x80);
    // The high byte comes first: the short -2 is FF FE, and the char FEFF stays FE FF. The 19
    // bytes have no padding or type marks between them, so a reader must ask for the fields in the
    // order they were written.
    EXPECT_EQ(Written(buffer),
              (Bytes{0, 0, 0, 1, 0xFF, 0xFE, 0xFE, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 1, 0, 0x80}));
    EXPECT_EQ(buffer.ReadInt(), 1);
    EXPECT_EQ(buffer.ReadShort(), -2);
    EXPECT_EQ(buffer.ReadChar(), 0xFEFF);
    EXPECT_EQ(buffer.ReadLong(), 0x0102030405060708LL);
    EXPECT_TRUE(buffer.ReadBoolean());
    EXPECT_FALSE(buffer.ReadBoolean());
    // The byte comes back as 128, not as a negative number.
    EXPECT_EQ(buffer.ReadByte(), 0x80);
    EXPECT_EQ(buffer.ReadableBytes(), 0);
}

TEST(ByteBufferEncodingTest, Utf8Strings) {
    struct Case {
        std::string text;
        Bytes encoded;
    };
    // A string is stored as a two-byte length and then its bytes, and the length counts encoded
    // bytes after repair. "a\xFF" has two bytes, but the bad one turns into three, so the prefix
    // is 4.
    for (const Case& c : {Case{"", {0, 0}}, Case{"\xC3\xA9", {0, 2, 0xC3, 0xA9}},
                          Case{"a\xFF", {0, 4, 'a', 0xEF, 0xBF, 0xBD}}}) {  // invalid UTF-8 becomes U+FFFD
        ByteBuffer buffer(16);
        buffer.WriteUTF8String(c.text);
        EXPECT_EQ(Written(buffer), c.encoded);
    }
    ByteBuffer round(16);
    round.WriteUTF8String("h\xC3\xA9llo");
    EXPECT_EQ(round.ReadUTF8String(), "h\xC3\xA9llo");

    // Reading repairs invalid text too: C3 opens a two-byte sequence but 28 cannot continue it, so
    // C3 becomes the replacement character and 28 stays as "(".
    ByteBuffer fromWire(Bytes{0, 2, 0xC3, 0x28});
    EXPECT_EQ(fromWire.ReadUTF8String(), "\xEF\xBF\xBD(");
}

TEST(ByteBufferEncodingTest, StringLongerThan32767BytesIsRefused) {
    ByteBuffer buffer(16);
    // 32767 is the largest value a signed 16-bit length can hold. The buffer starts at 16 bytes,
    // so this also relies on the text part growing it.
    EXPECT_NO_THROW(buffer.WriteUTF8String(std::string(32767, 'x')));
    const int32_t written = buffer.GetWriterIndex();
    ByteBuffer other(16);
    EXPECT_THROW(other.WriteUTF8String(std::string(32768, 'x')), ByteBufferError);
    // The length is checked before the prefix is written, so a refused string leaves no partial
    // data behind.
    EXPECT_EQ(other.GetWriterIndex(), 0);
    // Two bytes of prefix plus 32767 bytes of text.
    EXPECT_EQ(written, 32769);
}

TEST(ByteBufferPreconditionTest, ViolationsAreRefusedAndLeaveTheBufferAlone) {
    struct Case {
        const char* name;
        std::function<void(ByteBuffer&)> op;
    };
    // Each operation runs on a buffer with 1 free byte and 3 readable ones. An int, a long or a
    // string's two-byte prefix therefore does not fit, and reading or skipping 4 goes too far. The
    // range 2 + 3 ends at 5 in a source of 4, and index 4 is one past the last valid index.
    const std::vector<Case> cases = {
        {"WriteInt without room", [](ByteBuffer& b) { b.WriteInt(1); }},
        {"WriteLong without room", [](ByteBuffer& b) { b.WriteLong(1); }},
        {"ReadInt past the write position", [](ByteBuffer& b) { b.ReadInt(); }},
        {"ReadBytes past the write position", [](ByteBuffer& b) { b.ReadBytes(4); }},
        {"negative ReadBytes", [](ByteBuffer& b) { b.ReadBytes(-1); }},
        {"Skip past the write position", [](ByteBuffer& b) { b.Skip(4); }},
        {"string length without room", [](ByteBuffer& b) { b.WriteUTF8String("ab"); }},
        {"WriteBytes range outside the source",
         [](ByteBuffer& b) {
             Bytes src(4);
             b.WriteBytes(src, 2, 3);
         }},
        {"ReadBytes into a too small destination",
         [](ByteBuffer& b) {
             Bytes dest(1);
             b.ReadBytes(dest, 0, 2);
         }},
        {"GetByte outside the capacity", [](ByteBuffer& b) { b.GetByte(4); }},
    };
    for (const Case& c : cases) {
        ByteBuffer buffer(4);
        buffer.WriteShort(0x0102);
        buffer.WriteByte(3);  // capacity 4, written 3
        EXPECT_THROW(c.op(buffer), ByteBufferError) << c.name;
        // A refused call must have no partial effect: both positions and the contents are the same
        // as before it.
        EXPECT_EQ(buffer.GetWriterIndex(), 3) << c.name;
        EXPECT_EQ(buffer.GetReadIndex(), 0) << c.name;
        EXPECT_EQ(buffer.ToArray(), (Bytes{1, 2, 3})) << c.name;
    }
    // FF FF reads as the signed length -1, which is refused instead of being taken as 65535.
    ByteBuffer badLength(Bytes{0xFF, 0xFF, 'a'});
    EXPECT_THROW(badLength.ReadUTF8String(), ByteBufferError);
    // The prefix promises 5 bytes but only 1 follows, as in a truncated message.
    ByteBuffer shortString(Bytes{0, 5, 'a'});
    EXPECT_THROW(shortString.ReadUTF8String(), ByteBufferError);
}

TEST(ByteBufferViewTest, PositionsMarksAndCopies) {
    // Wrapping an existing array keeps its exact size, 5, without rounding, and all of it counts
    // as written and ready to read.
    ByteBuffer buffer(Bytes{1, 2, 3, 4, 5});
    EXPECT_EQ(buffer.GetCapacity(), 5);
    EXPECT_EQ(buffer.ReadableBytes(), 5);
    buffer.ReadByte();
    buffer.MarkReaderIndex();
    buffer.ReadByte();
    EXPECT_EQ(buffer.ToArray(), (Bytes{1, 2, 3, 4, 5}));  // from index 0, not from the read position
    auto copy = buffer.Copy();
    EXPECT_FALSE(copy->IsPooled());
    // A copy holds only the unread part. Two bytes were read before it was made, so it starts at
    // 3.
    EXPECT_EQ(copy->ReadBytes(3), (Bytes{3, 4, 5}));
    buffer.ResetReaderIndex();
    EXPECT_EQ(buffer.GetReadIndex(), 1);
    EXPECT_EQ(buffer.GetByte(4), 5);
    // GetByte looks at an absolute index and leaves the read position alone.
    EXPECT_EQ(buffer.GetReadIndex(), 1);

    Bytes dest(10);
    // Without an explicit count, the read takes what is available: the position is 1 of 5, so 4
    // bytes go into a destination of 10.
    EXPECT_EQ(buffer.ReadBytes(dest), 4);
    EXPECT_EQ(buffer.ReadableBytes(), 0);
    auto empty = buffer.Clone();
    // Cloning a fully read buffer still gives a usable one, with the minimum capacity of 16 and
    // nothing to read.
    EXPECT_EQ(empty->GetCapacity(), 16);
    EXPECT_EQ(empty->ReadableBytes(), 0);

    ByteBuffer other(8);
    other.WriteBuffer(*copy);  // copy has nothing left to read
    EXPECT_EQ(other.GetWriterIndex(), 0);
    ByteBuffer source(Bytes{9, 8, 7});
    source.ReadByte();
    other.WriteBuffer(source);
    EXPECT_EQ(other.ToArray(), (Bytes{8, 7}));
    // WriteBuffer appends the unread bytes 8 and 7 without consuming them, so the source can be
    // written to further buffers.
    EXPECT_EQ(source.GetReadIndex(), 1);
}

TEST(ByteBufferViewTest, DiscardReadBytesMovesTheRestToTheStart) {
    ByteBuffer buffer(Bytes{1, 2, 3, 4});
    buffer.ReadShort();
    buffer.MarkReaderIndex();
    // Bytes 3 and 4 move to index 0, so the write position falls from 4 to 2 and the space of the
    // bytes already read becomes free again.
    buffer.DiscardReadBytes();
    EXPECT_EQ(buffer.GetReadIndex(), 0);
    EXPECT_EQ(buffer.GetWriterIndex(), 2);
    EXPECT_EQ(buffer.ReadByte(), 3);

    // Declared here so that it captures only the warning of the rewound buffer.
    engine::ScopedLogCapture log;
    ByteBuffer rewound(8);
    rewound.MarkWriterIndex();
    rewound.WriteInt(5);
    rewound.ReadShort();
    rewound.ResetWriterIndex();  // write position 0 is now behind the read position 2
    rewound.DiscardReadBytes();
    // With the positions crossed there is no unread range to move, so the call only warns and the
    // write position stays at 0.
    EXPECT_EQ(rewound.GetWriterIndex(), 0);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "DiscardReadBytes m_WriteIndex:0 m_ReadIndex:2"));
}
