/*
 * Checks the send and receive windows of the TCP framing layer with hand-fed bytes and no socket.
 * On the way out, a message is framed into the window by Append, copied to a stage by Stage and
 * read back through NextToSend and Sent by whoever holds the send right. On the way in, bytes
 * enter an arrival stage through ArrivalSpace and Arrived, TakeArrived moves them to the window
 * and TryCut takes whole frames off its front. A frame is a two-byte big-endian length followed by
 * the payload, so most expected numbers are a payload size plus 2.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <vector>

#include "net/TcpFraming.h"
#include "tests/net/NetTestUtil.h"

using namespace DaxFramework;
using nettest::Bytes;
using nettest::Frame;
using nettest::Payload;

namespace {

class TcpFramingTest : public nettest::NetFixture {};

Bytes Pending(const SendWindow& window) {
    auto span = window.Pending();
    return Bytes(span.begin(), span.end());
}

}  // namespace

TEST_F(TcpFramingTest, TwoMessagesQueuedTogetherAreOneRunOfFrames) {
    SendWindow window;
    window.Append(Payload(5, 10));
    window.Append(Payload(7, 20));
    Bytes expected = Frame(Payload(5, 10));
    const Bytes second = Frame(Payload(7, 20));
    expected.insert(expected.end(), second.begin(), second.end());
    ASSERT_TRUE(window.HasPending());
    EXPECT_EQ(Pending(window), expected);
}

// The header counts against the window: 10238 + 2 fills its 10240 bytes exactly, while 10239 + 2
// is one byte too many. The refused append leaves the used range at 0 to 0, which the exception
// reports with the buffer size.
TEST_F(TcpFramingTest, SendWindowExactFitAndOverflow) {
    SendWindow exact;
    EXPECT_NO_THROW(exact.Append(Payload(10238)));
    EXPECT_EQ(exact.tail(), 10240);

    SendWindow over;
    try {
        over.Append(Payload(10239));
        FAIL() << "no BufferFullExcpetion";
    } catch (const BufferFullExcpetion& full) {
        EXPECT_EQ(full.mObjArray, (std::array<int32_t, 3>{0, 0, 10240}));
        EXPECT_STREQ(full.what(), "send buffer full: used start 0, used end 0, buffer size 10240");
    }
}

// Copies the bytes as they are at the time of the call. Reading the same view again later
// therefore shows whether the memory under it has changed.
Bytes Span(std::span<const uint8_t> bytes) {
    return Bytes(bytes.begin(), bytes.end());
}

// Stage copies the 6002 framed bytes out of the window, so the window may shift its own content
// while a send still reads the staged copy.
TEST_F(TcpFramingTest, SendWindowCompactsUnderAStagedSendWithoutMovingItsBytes) {
    SendWindow window;
    window.Append(Payload(6000, 1));
    EXPECT_EQ(window.Stage(), 6002);
    ASSERT_TRUE(window.TryBeginSend());
    EXPECT_FALSE(window.TryBeginSend());
    const std::span<const uint8_t> inFlight = window.NextToSend();
    const Bytes staged = Span(inFlight);
    EXPECT_EQ(staged, Frame(Payload(6000, 1)));
    EXPECT_EQ(window.head(), 6002);  // handed to the send
    EXPECT_FALSE(window.HasPending());

    window.Append(Payload(100, 2));   // behind the tail
    // The tail stands at 6002 + 102 = 6104, and 5002 more would end at 11106, past 10240. The 102
    // pending bytes therefore move to the start and the new frame ends at 5104.
    window.Append(Payload(5000, 3));  // only fits after compaction, with the send in flight
    EXPECT_EQ(window.head(), 0);
    EXPECT_EQ(window.tail(), 102 + 5002);
    EXPECT_EQ(Span(inFlight), staged) << "in-flight bytes moved";
    const Bytes queued = nettest::Concat({Frame(Payload(100, 2)), Frame(Payload(5000, 3))});
    EXPECT_EQ(Pending(window), queued);
    try {
        // With the head already at 0 there is nothing left to compact away: 5104 + 6002 is 11106,
        // so the append is refused and the queued bytes stay as they were.
        window.Append(Payload(6000));
        FAIL() << "no BufferFullExcpetion";
    } catch (const BufferFullExcpetion& full) {
        EXPECT_EQ(full.mObjArray, (std::array<int32_t, 3>{0, 5104, 10240}));
    }

    // A partial write: the rest of the stage goes out with what was staged meanwhile.
    window.Sent(50);
    EXPECT_EQ(window.Stage(), 5104);
    EXPECT_EQ(window.head(), window.tail());
    // The 5952 bytes left of the first frame and the 5104 staged since come back as one span, so a
    // partial write costs no extra send and keeps the order.
    const std::span<const uint8_t> next = window.NextToSend();
    EXPECT_EQ(Span(next), nettest::Concat({Bytes(staged.begin() + 50, staged.end()), queued}));
    window.Sent(static_cast<int32_t>(next.size()));
    EXPECT_TRUE(window.NextToSend().empty());
    // False means that nothing was staged any more and the send right was given up, as IsSending
    // then shows.
    EXPECT_FALSE(window.EndSend());
    EXPECT_FALSE(window.IsSending());
    EXPECT_FALSE(window.TryBeginSend()) << "nothing staged";
}

TEST_F(TcpFramingTest, SendRightHandedBackWhileBytesAreStagedIsTakenAgain) {
    SendWindow window;
    window.Append(Payload(3));
    window.Stage();
    ASSERT_TRUE(window.TryBeginSend());
    window.Sent(static_cast<int32_t>(window.NextToSend().size()));
    window.Append(Payload(4));  // staged between the sender's last look and its hand-back
    window.Stage();
    // EndSend looks at the stage again while handing the right back. It returns true when bytes
    // were staged in between, and the caller still holds the right and must go on sending;
    // otherwise the second frame would wait for another pump.
    EXPECT_TRUE(window.EndSend());
    EXPECT_TRUE(window.IsSending());
    EXPECT_EQ(Span(window.NextToSend()), Frame(Payload(4)));
}

TEST_F(TcpFramingTest, FullStageLeavesTheRestQueuedInTheWindow) {
    SendWindow window;
    // Each round fills the window with one 10240-byte frame and empties it into the stage, until
    // the stage has no room left.
    for (int32_t i = 0; i < kTcpStageLen / kTcpBufferLen; ++i) {
        window.Append(Payload(10238, static_cast<uint8_t>(i)));
        EXPECT_EQ(window.Stage(), 10240);
    }
    window.Append(Payload(10238, 9));
    EXPECT_EQ(window.Stage(), 0);
    EXPECT_EQ(window.tail() - window.head(), 10240);
    // Stage and window are now both full, so even a three-byte frame has nowhere to go and the
    // caller gets the exception.
    EXPECT_THROW(window.Append(Payload(1)), BufferFullExcpetion);
    ASSERT_TRUE(window.TryBeginSend());
    // Room comes back only as bytes are reported sent: 100 sent bytes let exactly 100 more move
    // from the window, in the middle of a frame.
    window.Sent(100);
    EXPECT_EQ(window.Stage(), 100);
    EXPECT_EQ(window.head(), 100);
}

TEST_F(TcpFramingTest, ArrivedBytesReachTheWindowThroughTheReceivePump) {
    RecvWindow window;
    ASSERT_TRUE(window.TryBeginRecv());
    EXPECT_FALSE(window.TryBeginRecv());
    const Bytes frame = Frame(Payload(3, 7));
    // The receiving side writes straight into the free part of the stage and then reports the
    // count through Arrived; the bytes are not visible to the cutter until TakeArrived.
    std::span<uint8_t> space = window.ArrivalSpace();
    std::copy(frame.begin(), frame.end(), space.begin());
    window.Arrived(static_cast<int32_t>(frame.size()));
    EXPECT_EQ(window.GetMessageLen(), 0) << "not in the window before the pump moves it";
    EXPECT_FALSE(window.PrepareReceive().empty());
    EXPECT_EQ(window.TakeArrived(), 5);
    ByteBuffer::Ptr buffer;
    int32_t length = 0;
    ASSERT_EQ(window.TryCut(buffer, length), RecvWindow::Cut::Frame);
    EXPECT_EQ(buffer->ToArray(), Payload(3, 7));

    // A full stage hands the right back; the pump takes it again once it made room.
    int32_t total = 0;
    // The free space may come in more than one span, so the loop asks again until none is left.
    // The total equals the whole stage because the first 5 bytes were already taken out.
    for (space = window.ArrivalSpace(); !space.empty(); space = window.ArrivalSpace()) {
        std::fill(space.begin(), space.end(), uint8_t{0x01});
        total += static_cast<int32_t>(space.size());
        window.Arrived(static_cast<int32_t>(space.size()));
    }
    EXPECT_FALSE(window.EndRecv());
    EXPECT_EQ(total, kTcpStageLen);
    EXPECT_FALSE(window.IsRecving());
    // The right cannot be taken while the stage is full, since a receive would have no space to
    // write to.
    EXPECT_FALSE(window.TryBeginRecv());
    window.PrepareReceive();
    EXPECT_EQ(window.TakeArrived(), 10240) << "the cut frame's 5 bytes are compacted away first";
    EXPECT_EQ(window.tail(), 10240);
    EXPECT_TRUE(window.TryBeginRecv());
}

// One pump takes in a whole window's worth whatever the tail's place: without compacting
// first, a cut-down window would take only its last few bytes in this frame.
TEST_F(TcpFramingTest, ReceivePumpCompactsForWhatHasArrived) {
    struct Case {
        const char* name;
        int32_t firstPayload;  // cut before the arrival; leaves the head near the end
        Bytes leftover;        // uncut bytes of the next frame already in the window
    };
    const Case cases[] = {
        {"empty window near the end", 10000, {}},
        {"partial frame near the end", 9000, {0, 200, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecvWindow window;
        // In the second case the window ends at 9002 + 5 = 9007, which leaves only 1233 bytes
        // behind the tail for an arrival of several thousand.
        Bytes first = Frame(Payload(c.firstPayload, 1));
        first.insert(first.end(), c.leftover.begin(), c.leftover.end());
        window.Feed(first);
        ByteBuffer::Ptr buffer;
        int32_t length = 0;
        ASSERT_EQ(window.TryCut(buffer, length), RecvWindow::Cut::Frame);

        // 29 frames of 300 payload bytes (8,758 bytes) arrive; the first completes the leftover.
        Bytes stream(c.leftover.empty() ? 0 : 200 - (c.leftover.size() - 2), 9);
        const Bytes frame = Frame(Payload(300, 7));
        for (int i = 0; i < 29; ++i) {
            stream.insert(stream.end(), frame.begin(), frame.end());
        }
        ASSERT_TRUE(window.TryBeginRecv());
        std::span<uint8_t> space = window.ArrivalSpace();
        std::copy(stream.begin(), stream.end(), space.begin());
        window.Arrived(static_cast<int32_t>(stream.size()));
        window.PrepareReceive();
        EXPECT_EQ(window.TakeArrived(), static_cast<int32_t>(stream.size()));
        EXPECT_EQ(window.head(), 0);
        int frames = 0;
        while (window.TryCut(buffer, length) == RecvWindow::Cut::Frame) {
            ++frames;
        }
        EXPECT_EQ(frames, c.leftover.empty() ? 29 : 30);
        // The last cut found no frame and cleared the pointer, which had still held the frame
        // before it.
        EXPECT_EQ(buffer, nullptr);
    }
}

TEST_F(TcpFramingTest, PartialFrameWaitsForItsLastByte) {
    RecvWindow window;
    ByteBuffer::Ptr buffer;
    int32_t length = 0;
    window.Feed(Bytes{0, 3, 0xAA, 0xBB});
    EXPECT_EQ(window.GetMessageLen(), 0);
    EXPECT_EQ(window.TryCut(buffer, length), RecvWindow::Cut::Empty);
    EXPECT_EQ(buffer, nullptr);
    window.Feed(Bytes{0xCC});
    EXPECT_EQ(window.GetMessageLen(), 3);
    ASSERT_EQ(window.TryCut(buffer, length), RecvWindow::Cut::Frame);
    EXPECT_TRUE(buffer->IsPooled());
    EXPECT_EQ(buffer->ToArray(), (Bytes{0xAA, 0xBB, 0xCC}));
    EXPECT_EQ(window.TryCut(buffer, length), RecvWindow::Cut::Empty);
}

TEST_F(TcpFramingTest, FrameReachingTheEndIsCompletedAfterCompaction) {
    RecvWindow window;
    // The stream is 10002 + 302 = 10304 bytes. The first 10240 hold one whole frame and 238 bytes
    // of the second, and the remaining 64 follow later.
    Bytes stream = Frame(Payload(10000, 1));
    const Bytes tailFrame = Frame(Payload(300, 7));
    stream.insert(stream.end(), tailFrame.begin(), tailFrame.end());
    const size_t firstPart = 10240;
    EXPECT_EQ(window.Feed(Bytes(stream.begin(), stream.begin() + firstPart)), 10240);
    EXPECT_TRUE(window.PrepareReceive().empty());  // full, and the first frame is still uncut

    ByteBuffer::Ptr buffer;
    int32_t length = 0;
    ASSERT_EQ(window.TryCut(buffer, length), RecvWindow::Cut::Frame);
    EXPECT_EQ(buffer->ReadableBytes(), 10000);
    EXPECT_EQ(window.TryCut(buffer, length), RecvWindow::Cut::Empty);

    // The next receive compacts the 238 uncut bytes to the start first.
    EXPECT_EQ(window.Feed(Bytes(stream.begin() + firstPart, stream.end())), 64);
    EXPECT_EQ(window.head(), 0);
    EXPECT_EQ(window.tail(), 302);
    ASSERT_EQ(window.TryCut(buffer, length), RecvWindow::Cut::Frame);
    EXPECT_EQ(buffer->ToArray(), Payload(300, 7));
}

TEST_F(TcpFramingTest, ReceiveExactFitFrame) {
    RecvWindow window;
    EXPECT_EQ(window.Feed(Frame(Payload(10238))), 10240);
    ByteBuffer::Ptr buffer;
    int32_t length = 0;
    ASSERT_EQ(window.TryCut(buffer, length), RecvWindow::Cut::Frame);
    EXPECT_EQ(buffer->ToArray(), Payload(10238));
    // Cutting the only frame leaves head and tail at the end of the buffer. The next receive
    // starts again from the front with the whole window free.
    EXPECT_EQ(window.PrepareReceive().size(), 10240u);
}

TEST_F(TcpFramingTest, LengthFieldsThatCanNeverBeCut) {
    struct Case {
        Bytes head;
        RecvWindow::Cut cut;
        int32_t length;
    };
    // The length is read as a signed 16-bit number, so FF FE is -2. The two-byte header alone
    // decides: 27 FF is 10239, which with its header needs 10241 bytes and is refused before any
    // payload arrives.
    for (const Case& c :
         {Case{{0, 0}, RecvWindow::Cut::BadLength, 0}, Case{{0xFF, 0xFE, 1}, RecvWindow::Cut::BadLength, -2},
          Case{{0x28, 0x00, 1, 2}, RecvWindow::Cut::NeverFits, 10240},
          Case{{0x27, 0xFF}, RecvWindow::Cut::NeverFits, 10239}}) {
        RecvWindow window;
        window.Feed(c.head);
        ByteBuffer::Ptr buffer;
        int32_t length = 0;
        EXPECT_EQ(window.TryCut(buffer, length), c.cut);
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(buffer, nullptr);
        EXPECT_EQ(window.head(), 0);  // nothing consumed
    }
}
