#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <exception>
#include <span>
#include <string>
#include <vector>

#include "net/Bits.h"
#include "net/ByteBuffer.h"
#include "net/ByteRing.h"

namespace DaxFramework {

// Wire frame: a 2-byte big-endian payload length, read as signed 16-bit, then the payload.
constexpr int32_t kTcpHeadSize = 2;
constexpr int32_t kTcpBufferLen = 10240;
// Bytes handed between the main thread and the I/O thread in each direction, beyond the
// windows: what a send has taken over and not yet written, and what receives have read
// and the owner has not yet moved into its window. Sixteen windows, so that where the
// threads share a core each one's turn moves many windows: with four, a busy connection on
// one core handed over every 25 KB or so, and the switching cost a third of its throughput.
constexpr int32_t kTcpStageLen = 16 * kTcpBufferLen;

enum class RecvDataResult { Empty = 0, OK = 1 };

// Raised when a frame does not fit the send buffer. mObjArray holds the used start, the
// used end and the buffer size, in that order.
class BufferFullExcpetion : public std::exception {
  public:
    BufferFullExcpetion(int32_t usedStart, int32_t usedEnd, int32_t bufferSize);
    const char* what() const noexcept override { return text_.c_str(); }

    std::array<int32_t, 3> mObjArray;

  private:
    std::string text_;
};

// The send buffer. The main thread appends frames at the tail; [head, tail) are the bytes
// queued and not yet handed to a send. Handing them over copies them, on the main thread,
// into a stage the I/O thread sends from, and moves the head to the tail. So no byte an
// in-flight send still reads is ever in the window: the window is compacted whenever a
// frame does not fit behind the tail, send or no send, and the I/O thread never touches
// it (reading lines the main thread is about to write again costs the writer dearly).
//
// The right to send (m_IsSending) is held from the start of a send until its chain of
// completions has emptied the stage; only its holder reads the stage.
class SendWindow {
  public:
    SendWindow() : m_SendBuffer(kTcpBufferLen), m_Staged(kTcpStageLen) {}

    // Main thread. Frames the payload, compacting first when it does not fit behind the tail;
    // raises BufferFullExcpetion(head, tail, 10240) when it does not fit after compaction.
    void Append(std::span<const uint8_t> payload) {
        // Inline for the frame that fits behind the tail, as nearly every frame does.
        if (int64_t{m_SendTail} + static_cast<int64_t>(payload.size()) + kTcpHeadSize > kTcpBufferLen) {
            CompactOrThrow(static_cast<int64_t>(payload.size()));
        }
        uint8_t* at = m_SendBuffer.data() + m_SendTail;
        Bits::Put16(at, static_cast<uint16_t>(payload.size()));
        if (!payload.empty()) {
            std::memcpy(at + kTcpHeadSize, payload.data(), payload.size());
        }
        m_SendTail += kTcpHeadSize + static_cast<int32_t>(payload.size());
    }
    // Main thread: whether Append of a payload of this size would succeed now.
    bool HasRoom(int32_t payloadBytes) const {
        return int64_t{m_SendTail} - m_SendHead + payloadBytes + kTcpHeadSize <= kTcpBufferLen;
    }

    // Main thread: the queued bytes.
    bool HasPending() const { return m_SendHead != m_SendTail; }
    std::span<const uint8_t> Pending() const {
        return {m_SendBuffer.data() + m_SendHead, static_cast<size_t>(m_SendTail - m_SendHead)};
    }
    // Main thread: hands as many queued bytes to the stage as it can take; returns how many.
    int32_t Stage();
    // Main thread: takes the right to send when bytes are staged and no send holds it.
    bool TryBeginSend();

    // Holder of the right: the staged bytes to write next (empty when none are left).
    std::span<const uint8_t> NextToSend() const { return m_Staged.ReadableSpan(); }
    void Sent(int32_t sent) { m_Staged.Consume(static_cast<size_t>(sent)); }
    // Holder, with nothing left to send: hands the right back. Returns true when bytes were
    // staged in the meantime and the right was taken again, so the caller sends on.
    bool EndSend();

    bool IsSending() const { return m_IsSending.load(std::memory_order_acquire); }
    bool StageHasRoom() const { return m_Staged.Free() > 0; }
    int32_t StagedBytes() const { return static_cast<int32_t>(m_Staged.Used()); }
    int32_t head() const { return m_SendHead; }
    int32_t tail() const { return m_SendTail; }

  private:
    // Compacts for a frame of this payload that does not fit behind the tail; raises
    // BufferFullExcpetion when it does not fit after compaction either.
    void CompactOrThrow(int64_t length);

    std::vector<uint8_t> m_SendBuffer;
    int32_t m_SendHead = 0;
    int32_t m_SendTail = 0;
    ByteRing m_Staged;
    alignas(64) std::atomic<bool> m_IsSending{false};
};

// The receive buffer. The main thread cuts whole frames from the head; the bytes after the
// tail are free. Receives run on the I/O thread into a stage of their own (m_Arrived), one
// after another while the stage has room; the main thread's receive pump moves the arrived
// bytes into the free end of the window. The window is compacted (the uncut bytes moved to
// the start) when the tail reaches the end; no receive ever writes into it, so that never
// moves bytes under an in-flight receive. The pump also compacts before it moves arrived
// bytes in when they would not fit behind the tail, so that each frame's pump can take in
// a whole window's worth.
class RecvWindow {
  public:
    enum class Cut { Frame, Empty, BadLength, NeverFits };

    RecvWindow() : m_RecvBuffer(kTcpBufferLen), m_Arrived(kTcpStageLen) {}

    // Main thread: compacts when the tail is at the end; returns the free space after the
    // tail (empty when the window is full).
    std::span<uint8_t> PrepareReceive();
    // Main thread: moves arrived bytes into the free end of the window, compacting first when
    // more have arrived than fit behind the tail; returns how many it moved.
    int32_t TakeArrived();
    // Main thread: takes the right to receive when the stage has room and no receive
    // holds it.
    bool TryBeginRecv();

    // Holder of the right (the I/O thread): where the next receive writes.
    std::span<uint8_t> ArrivalSpace() { return m_Arrived.WritableSpan(); }
    // Holder: publishes n received bytes.
    void Arrived(int32_t received) { m_Arrived.Commit(static_cast<size_t>(received)); }
    // Holder, with the stage full: hands the right back. Returns true when the owner made
    // room in the meantime and the right was taken again, so the caller receives on.
    bool EndRecv();

    bool IsRecving() const { return m_IsRecving.load(std::memory_order_acquire); }
    int32_t ArrivedBytes() const { return static_cast<int32_t>(m_Arrived.Used()); }

    // Payload length of the first frame if it is complete, else 0.
    int32_t GetMessageLen() const;
    bool HasCompleteFrame() const;
    // Whether the cutter has something to act on at the head: a complete frame, or a length
    // field it must refuse (so that its log line, not a plain end of stream, reports it).
    bool HasCutToMake() const {
        int32_t length = 0;
        return CheckFirst(length) != Cut::Empty;
    }
    // Cuts the first frame into a pooled buffer. BadLength (0 or negative) and NeverFits
    // (longer than the window can hold) report the length field in `length`.
    Cut TryCut(ByteBuffer::Ptr& buffer, int32_t& length);
    // The same into a buffer the caller keeps: cleared, then holding the payload.
    Cut TryCut(ByteBuffer& into, int32_t& length);

    // Copies bytes into the free space as the receive pump would (tests and fuzzing).
    int32_t Feed(std::span<const uint8_t> bytes);

    int32_t head() const { return m_RecvHead; }
    int32_t tail() const { return m_RecvTail; }

  private:
    int32_t LengthField() const {
        return static_cast<int16_t>(Bits::Get16(m_RecvBuffer.data() + m_RecvHead));
    }
    // Inline: it runs once per message.
    Cut CheckFirst(int32_t& length) const {
        const int32_t uncut = m_RecvTail - m_RecvHead;
        if (uncut < kTcpHeadSize) {
            return Cut::Empty;
        }
        length = LengthField();
        if (length <= 0) {
            return Cut::BadLength;
        }
        if (length > kTcpBufferLen - kTcpHeadSize) {
            return Cut::NeverFits;
        }
        return uncut - kTcpHeadSize < length ? Cut::Empty : Cut::Frame;
    }
    // Moves the uncut bytes to the start of the window.
    void Compact();

    std::vector<uint8_t> m_RecvBuffer;
    int32_t m_RecvHead = 0;
    int32_t m_RecvTail = 0;
    ByteRing m_Arrived;
    alignas(64) std::atomic<bool> m_IsRecving{false};
};

}  // namespace DaxFramework
