#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <exception>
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

// The send buffer: frames are appended at the tail on the main thread; the bytes
// [head, tail) are handed to one asynchronous send at a time, whose completion advances
// the head. The buffer is compacted only while no send is in flight, so the bytes an
// in-flight send still reads never move.
class SendWindow {
  public:
    SendWindow() : m_SendBuffer(kTcpBufferLen) {}

    // Frames the payload; raises BufferFullExcpetion when it cannot fit.
    void Append(std::span<const uint8_t> payload);

    // Whether Append of a payload of this size would succeed now.
    bool HasRoom(int32_t payloadBytes) const {
        const int64_t need = int64_t{payloadBytes} + kTcpHeadSize;
        if (m_SendTail + need <= kTcpBufferLen) {
            return true;
        }
        return !IsSending() && m_SendTail - head() + need <= kTcpBufferLen;
    }

    // Main thread: the unsent bytes, when no send is in flight.
    bool HasPending() const { return !m_IsSending.load(std::memory_order_acquire) && head() != m_SendTail; }
    std::span<const uint8_t> Pending() const {
        return {m_SendBuffer.data() + head(), static_cast<size_t>(m_SendTail - head())};
    }
    void BeginSend() { m_IsSending.store(true, std::memory_order_relaxed); }
    // Completion: count bytes sent (0 for a failed send) and hand the right back.
    void EndSend(int32_t sent) {
        m_SendHead.store(head() + sent, std::memory_order_relaxed);
        m_IsSending.store(false, std::memory_order_release);
    }
    bool IsSending() const { return m_IsSending.load(std::memory_order_acquire); }

    int32_t head() const { return m_SendHead.load(std::memory_order_acquire); }
    int32_t tail() const { return m_SendTail; }

  private:
    void Compact();

    // The owner's fields and the completion's fields sit on separate cache lines, so the
    // two threads do not slow each other down on every message.
    std::vector<uint8_t> m_SendBuffer;
    int32_t m_SendTail = 0;
    alignas(64) std::atomic<int32_t> m_SendHead{0};
    std::atomic<bool> m_IsSending{false};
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
