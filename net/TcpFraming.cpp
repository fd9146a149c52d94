#include "net/TcpFraming.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"
#include "net/Bits.h"

namespace DaxFramework {

BufferFullExcpetion::BufferFullExcpetion(int32_t usedStart, int32_t usedEnd, int32_t bufferSize)
    : mObjArray{usedStart, usedEnd, bufferSize},
      text_(engine::Concat("send buffer full: used start ", usedStart, ", used end ", usedEnd,
                           ", buffer size ", bufferSize)) {}

void SendWindow::Append(std::span<const uint8_t> payload) {
    const auto length = static_cast<int64_t>(payload.size());
    int32_t end = m_SendTail.load(std::memory_order_relaxed);
    if (end + length + kTcpHeadSize > kTcpBufferLen) {
        // Compact: the queued bytes move to the start. None of them is being sent (a send
        // reads its own stage), so this is safe whether or not a send is in flight.
        std::lock_guard lock(m_Move);
        const int32_t start = m_SendHead.load(std::memory_order_relaxed);
        if (start > 0) {
            end -= start;
            if (end > 0) {
                std::memmove(m_SendBuffer.data(), m_SendBuffer.data() + start, static_cast<size_t>(end));
            }
            m_SendTail.store(end, std::memory_order_relaxed);
            m_SendHead.store(0, std::memory_order_relaxed);
        }
        if (end + length + kTcpHeadSize > kTcpBufferLen) {
            throw BufferFullExcpetion(0, end, kTcpBufferLen);
        }
    }
    uint8_t* at = m_SendBuffer.data() + end;
    Bits::Put16(at, static_cast<uint16_t>(length));
    if (length > 0) {
        std::memcpy(at + kTcpHeadSize, payload.data(), payload.size());
    }
    m_SendTail.store(end + kTcpHeadSize + static_cast<int32_t>(length), std::memory_order_release);
}

bool SendWindow::HasPending() const {
    // Pairs with the fence in EndSend: either this thread sees the right handed back, or
    // the sender sees the bytes queued before this call and sends them on.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    return !m_IsSending.load(std::memory_order_acquire) && HasQueued();
}

std::span<const uint8_t> SendWindow::NextToSend() {
    if (m_StagedAt == m_StagedEnd && HasQueued()) {
        std::lock_guard lock(m_Move);
        const int32_t start = m_SendHead.load(std::memory_order_relaxed);
        const int32_t end = m_SendTail.load(std::memory_order_acquire);
        std::memcpy(m_Staged.data(), m_SendBuffer.data() + start, static_cast<size_t>(end - start));
        m_StagedAt = 0;
        m_StagedEnd = end - start;
        m_SendHead.store(end, std::memory_order_release);
    }
    return {m_Staged.data() + m_StagedAt, static_cast<size_t>(m_StagedEnd - m_StagedAt)};
}

bool SendWindow::EndSend() {
    m_IsSending.store(false, std::memory_order_release);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    return HasQueued() && TryBeginSend();
}

std::span<uint8_t> RecvWindow::PrepareReceive() {
    int32_t end = tail();
    if (end == kTcpBufferLen && m_RecvHead > 0) {
        const int32_t uncut = end - m_RecvHead;
        std::memmove(m_RecvBuffer.data(), m_RecvBuffer.data() + m_RecvHead, static_cast<size_t>(uncut));
        m_RecvHead = 0;
        end = uncut;
        m_RecvTail.store(end, std::memory_order_relaxed);
    }
    return {m_RecvBuffer.data() + end, static_cast<size_t>(kTcpBufferLen - end)};
}

int32_t RecvWindow::LengthField() const {
    return static_cast<int16_t>(Bits::Get16(m_RecvBuffer.data() + m_RecvHead));
}

int32_t RecvWindow::GetMessageLen() const {
    const int32_t uncut = tail() - m_RecvHead;
    if (uncut < kTcpHeadSize) {
        return 0;
    }
    const int32_t length = LengthField();
    return uncut - kTcpHeadSize >= length ? length : 0;
}

bool RecvWindow::HasCompleteFrame() const {
    return GetMessageLen() > 0;
}

RecvWindow::Cut RecvWindow::TryCut(ByteBuffer::Ptr& buffer, int32_t& length) {
    buffer.reset();
    const int32_t uncut = tail() - m_RecvHead;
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
    if (uncut - kTcpHeadSize < length) {
        return Cut::Empty;
    }
    m_RecvHead += kTcpHeadSize;
    buffer = ByteBuffer::GetFromPool(length);
    std::memcpy(buffer->GetBuffer().data(), m_RecvBuffer.data() + m_RecvHead, static_cast<size_t>(length));
    buffer->AdvanceWriter(length);
    m_RecvHead += length;
    return Cut::Frame;
}

int32_t RecvWindow::Feed(std::span<const uint8_t> bytes) {
    std::span<uint8_t> space = PrepareReceive();
    const auto count = static_cast<int32_t>(std::min(space.size(), bytes.size()));
    if (count > 0) {
        std::memcpy(space.data(), bytes.data(), static_cast<size_t>(count));
    }
    EndRecv(count);
    return count;
}

}  // namespace DaxFramework
