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

void SendWindow::Compact() {
    const int32_t start = head();
    if (start == 0) {
        return;
    }
    const int32_t used = m_SendTail - start;
    if (used > 0) {
        std::memmove(m_SendBuffer.data(), m_SendBuffer.data() + start, static_cast<size_t>(used));
    }
    m_SendTail = used;
    m_SendHead.store(0, std::memory_order_relaxed);
}

void SendWindow::Append(std::span<const uint8_t> payload) {
    const auto length = static_cast<int64_t>(payload.size());
    if (m_SendTail + length + kTcpHeadSize > kTcpBufferLen && !IsSending()) {
        Compact();
    }
    if (m_SendTail + length + kTcpHeadSize > kTcpBufferLen) {
        throw BufferFullExcpetion(head(), m_SendTail, kTcpBufferLen);
    }
    uint8_t* at = m_SendBuffer.data() + m_SendTail;
    Bits::Put16(at, static_cast<uint16_t>(length));
    if (length > 0) {
        std::memcpy(at + kTcpHeadSize, payload.data(), payload.size());
    }
    m_SendTail += kTcpHeadSize + static_cast<int32_t>(length);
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
