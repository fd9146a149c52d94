// Arbitrary byte streams into the receive window's frame cutter, in chunks whose sizes the
// input picks, and every cut payload through the ByteBuffer readers. Bad lengths must be
// reported, never cut; nothing may read or write outside a buffer.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "net/ByteBuffer.h"
#include "net/StreamByteBuffer.h"
#include "net/TcpFraming.h"

namespace {

using namespace DaxFramework;

// The stream is fed to a RecvWindow in chunks, and after each chunk all complete frames are cut
// and read before more is fed. This function reads a buffer as a rotating series of types starting
// from `selector`, and takes a ByteBufferError as a normal end. The first input byte sets both the
// starting chunk size and that rotation. Afterwards the whole stream is read once more without
// framing, through ByteBuffer and StreamByteBuffer, so the readers also see bytes that form no
// frame.
void ReadEverything(ByteBuffer& buffer, uint8_t selector) {
    try {
        while (buffer.ReadableBytes() > 0) {
            switch (selector++ % 8) {
                case 0:
                    buffer.ReadByte();
                    break;
                case 1:
                    buffer.ReadShort();
                    break;
                case 2:
                    buffer.ReadInt();
                    break;
                case 3:
                    buffer.ReadLong();
                    break;
                case 4:
                    buffer.ReadUTF8String();
                    break;
                case 5:
                    // The count comes from the data itself, 0 to 8: a byte of 20 asks for 20 % 9 =
                    // 2 bytes. A count of 0 cannot stall the loop, because the selector has
                    // already moved on to the next kind of read.
                    buffer.ReadBytes(buffer.GetByte(buffer.GetReadIndex()) % 9);
                    break;
                case 6:
                    buffer.MarkReaderIndex();
                    buffer.Skip(1);
                    buffer.ResetReaderIndex();
                    buffer.ReadBoolean();
                    break;
                default:
                    buffer.DiscardReadBytes();
                    buffer.ReadChar();
                    break;
            }
        }
    } catch (const ByteBufferError&) {
        // Refused: the expected answer to malformed fields.
    }
}

void StreamReads(const std::vector<uint8_t>& bytes) {
    StreamByteBuffer reader(bytes);
    try {
        // Nothing checks for remaining bytes, so the loop is bounded by 64 reads or by the reader
        // throwing.
        for (int i = 0; i < 64; ++i) {
            switch (i % 5) {
                case 0:
                    reader.ReadString();
                    break;
                case 1:
                    reader.ReadBytes();
                    break;
                case 2:
                    reader.ReadInt();
                    break;
                case 3:
                    reader.ReadDouble();
                    break;
                default:
                    reader.ReadShort();
                    break;
            }
        }
    } catch (const ByteBufferError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const uint8_t selector = data[0];
    std::span<const uint8_t> stream(data + 1, size - 1);
    RecvWindow window;
    size_t at = 0;
    // Starts between 1 and 61: a selector of 200 gives 1 + 200 % 61 = 18.
    size_t chunk = 1 + selector % 61;
    while (at < stream.size()) {
        const size_t take = std::min(chunk, stream.size() - at);
        // Advances by what Feed reports rather than by `take`, so bytes the window did not accept
        // are offered again next round.
        at += static_cast<size_t>(window.Feed(stream.subspan(at, take)));
        ByteBuffer::Ptr buffer;
        int32_t length = 0;
        RecvWindow::Cut cut;
        while ((cut = window.TryCut(buffer, length)) == RecvWindow::Cut::Frame) {
            if (buffer->ReadableBytes() <= 0 || buffer->ReadableBytes() > kTcpBufferLen - kTcpHeadSize) {
                __builtin_trap();
            }
            ReadEverything(*buffer, selector);
        }
        if (cut == RecvWindow::Cut::BadLength || cut == RecvWindow::Cut::NeverFits) {
            // A length reported as bad must be zero or negative; a positive one traps. NeverFits
            // is not held to this.
            if (cut == RecvWindow::Cut::BadLength && length > 0) {
                __builtin_trap();
            }
            break;  // the connection would end here
        }
        // Without this exit, a full window that accepts nothing would leave `at` where it is and
        // the loop would not end.
        if (window.PrepareReceive().empty() && !window.HasCompleteFrame()) {
            break;  // full with no frame: the connection would end here too
        }
        // Varies the chunk between 1 and 4096 so that frames split at different places: 18, 55,
        // 166, 499, 1498, then 399 after the modulo wraps.
        chunk = chunk * 3 % 4096 + 1;
    }
    ByteBuffer whole(std::vector<uint8_t>(stream.begin(), stream.end()));
    // The shift gives a different starting read: selector 200 starts frames at case 0, but 200 >>
    // 3 = 25 starts here at case 1.
    ReadEverything(whole, static_cast<uint8_t>(selector >> 3));
    StreamReads(std::vector<uint8_t>(stream.begin(), stream.end()));
    return 0;
}
