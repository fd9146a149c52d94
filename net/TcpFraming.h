#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "net/ByteBuffer.h"

namespace DaxFramework {

// Wire frame: a 2-byte big-endian payload length, read as signed 16-bit, then the payload.
constexpr int32_t kTcpHeadSize = 2;
constexpr int32_t kTcpBufferLen = 10240;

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

// The send buffer. Frames are appended at the tail on the main thread; [head, tail) are the
// bytes queued and not yet handed to a send. A send takes the queued bytes over by copying
// them into a staging buffer of its own and moving the head to the tail, so the bytes an
// in-flight send still reads are never in the window: the window may be compacted at any
// time, and the main thread can queue a full window while the previous one is on the wire.
//
// The right to send (m_IsSending) is held from the start of a send until its chain of
// completions finds nothing more to send; whoever holds it (the main thread starting a send,
// or the I/O completion continuing one) alone touches the staging buffer.
class SendWindow {
  public:
    SendWindow() : m_SendBuffer(kTcpBufferLen), m_Staged(kTcpBufferLen) {}

    // Main thread. Frames the payload, compacting first when it does not fit behind the tail;
    // raises BufferFullExcpetion(head, tail, 10240) when it does not fit after compaction.
    void Append(std::span<const uint8_t> payload);

    // Main thread: whether Append of a payload of this size would succeed now.
    bool HasRoom(int32_t payloadBytes) const {
        const int64_t need = int64_t{payloadBytes} + kTcpHeadSize;
        const int32_t end = m_SendTail.load(std::memory_order_relaxed);
        return end + need <= kTcpBufferLen || end - head() + need <= kTcpBufferLen;
    }

    // Bytes queued and not yet handed to a send.
    bool HasQueued() const { return head() != tail(); }
    // Main thread: whether a send should be started now (bytes queued, no send in flight).
    bool HasPending() const;
    // Main thread: the queued bytes (tests and diagnostics).
    std::span<const uint8_t> Pending() const {
        const int32_t start = head();
        return {m_SendBuffer.data() + start, static_cast<size_t>(tail() - start)};
    }

    // Takes the right to send; false when a send holds it already.
    bool TryBeginSend() {
        return !m_IsSending.load(std::memory_order_relaxed) && !m_IsSending.exchange(true, std::memory_order_acq_rel);
    }
    // Holder of the right: the staged bytes still to send; when the stage is used up, the
    // bytes queued meanwhile are staged first. Empty when there is nothing to send.
    std::span<const uint8_t> NextToSend();
    // Holder: `sent` bytes of the stage went out.
    void Sent(int32_t sent) { m_StagedAt += sent; }
    // Holder, with nothing left to send: hands the right back. Returns true when bytes were
    // queued in the meantime and the right was taken again, so the caller sends on.
    bool EndSend();
    void Drop() { m_IsSending.store(false, std::memory_order_release); }
    bool IsSending() const { return m_IsSending.load(std::memory_order_acquire); }
    // Bytes staged by the current send and not yet sent.
    int32_t StagedBytes() const { return m_StagedEnd - m_StagedAt; }

    int32_t head() const { return m_SendHead.load(std::memory_order_acquire); }
    int32_t tail() const { return m_SendTail.load(std::memory_order_acquire); }

  private:
    std::vector<uint8_t> m_SendBuffer;
    // Serialises compaction (main thread) with staging (either thread): both move the head
    // and the bytes at it. Appending behind the tail needs no lock.
    mutable std::mutex m_Move;
    // The main thread's fields and the sender's fields sit on separate cache lines, so the
    // two threads do not slow each other down on every message.
    alignas(64) std::atomic<int32_t> m_SendTail{0};
    alignas(64) std::atomic<int32_t> m_SendHead{0};
    std::atomic<bool> m_IsSending{false};
    std::vector<uint8_t> m_Staged;
    int32_t m_StagedAt = 0;
    int32_t m_StagedEnd = 0;
};

// The receive buffer: an asynchronous receive fills [tail, end) and its completion advances
// the tail; the main thread cuts whole frames from the head. It is compacted (the uncut
// bytes moved to the start) when the tail reaches the end and no receive is in flight.
class RecvWindow {
  public:
    enum class Cut { Frame, Empty, BadLength, NeverFits };

    RecvWindow() : m_RecvBuffer(kTcpBufferLen) {}

    // Main thread, no receive in flight: compacts when the tail is at the end; returns the
    // free space a receive may fill (empty when the window is full).
    std::span<uint8_t> PrepareReceive();
    void BeginRecv() { m_IsRecving.store(true, std::memory_order_relaxed); }
    // Completion: publish n new bytes and hand the right back.
    void EndRecv(int32_t received) {
        m_RecvTail.store(tail() + received, std::memory_order_release);
        m_IsRecving.store(false, std::memory_order_release);
    }
    // Completion: publish n new bytes; while free space is left at the end the receive
    // keeps the right and goes on into FreeEnd() (true), otherwise it hands the right back
    // so that the owner compacts before the next receive.
    bool Received(int32_t received) {
        const int32_t end = tail() + received;
        m_RecvTail.store(end, std::memory_order_release);
        if (end < kTcpBufferLen) {
            return true;
        }
        m_IsRecving.store(false, std::memory_order_release);
        return false;
    }
    // The free space after the tail (used by the receive the owner started).
    std::span<uint8_t> FreeEnd() {
        const int32_t end = tail();
        return {m_RecvBuffer.data() + end, static_cast<size_t>(kTcpBufferLen - end)};
    }
    bool IsRecving() const { return m_IsRecving.load(std::memory_order_acquire); }

    // Payload length of the first frame if it is complete, else 0.
    int32_t GetMessageLen() const;
    bool HasCompleteFrame() const;
    // Cuts the first frame into a pooled buffer. BadLength (0 or negative) and NeverFits
    // (longer than the window can hold) report the length field in `length`.
    Cut TryCut(ByteBuffer::Ptr& buffer, int32_t& length);

    // Copies bytes into the free space as a receive would (tests and fuzzing).
    int32_t Feed(std::span<const uint8_t> bytes);

    int32_t head() const { return m_RecvHead; }
    int32_t tail() const { return m_RecvTail.load(std::memory_order_acquire); }

  private:
    int32_t LengthField() const;

    std::vector<uint8_t> m_RecvBuffer;
    int32_t m_RecvHead = 0;
    alignas(64) std::atomic<int32_t> m_RecvTail{0};
    std::atomic<bool> m_IsRecving{false};
};

}  // namespace DaxFramework
