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

void SendWindow::CompactOrThrow(int64_t length) {
    // None of the queued bytes is being sent (a send reads its stage), so compacting is
    // safe whether or not a send is in flight.
    const int32_t used = m_SendTail - m_SendHead;
    if (m_SendHead > 0 && used > 0) {
        std::memmove(m_SendBuffer.data(), m_SendBuffer.data() + m_SendHead, static_cast<size_t>(used));
    }
    m_SendHead = 0;
    m_SendTail = used;
    if (m_SendTail + length + kTcpHeadSize > kTcpBufferLen) {
        throw BufferFullExcpetion(m_SendHead, m_SendTail, kTcpBufferLen);
    }
}

int32_t SendWindow::Stage() {
    const auto staged = static_cast<int32_t>(m_Staged.Write(Pending()));
    m_SendHead += staged;
    return staged;
}

// The right is taken and handed back only by exchanges on the flag, so the two sides
// operations on it are ordered: either the owner takes a right just handed back, or the
// holder's hand-back reads the owner's exchange and with it sees the bytes staged before, and
// sends on. Staged bytes never wait without a send. (A plain load on the owner's side would
// let both sides miss each other.)
bool SendWindow::TryBeginSend() {
    return !m_Staged.Empty() && !m_IsSending.exchange(true, std::memory_order_acq_rel);
}

bool SendWindow::EndSend() {
    m_IsSending.exchange(false, std::memory_order_acq_rel);
    return !m_Staged.Empty() && !m_IsSending.exchange(true, std::memory_order_acq_rel);
}

void RecvWindow::Compact() {
    const int32_t uncut = m_RecvTail - m_RecvHead;
    if (uncut > 0) {
        std::memmove(m_RecvBuffer.data(), m_RecvBuffer.data() + m_RecvHead, static_cast<size_t>(uncut));
    }
    m_RecvHead = 0;
    m_RecvTail = uncut;
}

std::span<uint8_t> RecvWindow::PrepareReceive() {
    if (m_RecvTail == kTcpBufferLen && m_RecvHead > 0) {
        Compact();
    }
    return {m_RecvBuffer.data() + m_RecvTail, static_cast<size_t>(kTcpBufferLen - m_RecvTail)};
}

int32_t RecvWindow::TakeArrived() {
    // Waiting only for the tail to reach the end would let a frame's bytes trickle into the
    // last few bytes of the window and leave the rest for the next frame's pump: with the
    // window cut down to a short remainder, a frame could take in little more than that.
    // The window is never the target of a receive, so moving its uncut bytes is safe now.
    if (m_RecvHead > 0 && m_Arrived.Used() > static_cast<size_t>(kTcpBufferLen - m_RecvTail)) {
        Compact();
    }
    std::span<uint8_t> space{m_RecvBuffer.data() + m_RecvTail,
                             static_cast<size_t>(kTcpBufferLen - m_RecvTail)};
    const auto moved = static_cast<int32_t>(m_Arrived.Read(space));
    m_RecvTail += moved;
    return moved;
}

// The same hand-over as the send right's, with the roles turned: the receiver stops when
// the stage is full, and the owner restarts it once it has made room.
bool RecvWindow::TryBeginRecv() {
    return m_Arrived.Free() > 0 && !m_IsRecving.exchange(true, std::memory_order_acq_rel);
}

bool RecvWindow::EndRecv() {
    m_IsRecving.exchange(false, std::memory_order_acq_rel);
    return m_Arrived.Free() > 0 && !m_IsRecving.exchange(true, std::memory_order_acq_rel);
}

int32_t RecvWindow::GetMessageLen() const {
    const int32_t uncut = m_RecvTail - m_RecvHead;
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
    const Cut cut = CheckFirst(length);
    if (cut != Cut::Frame) {
        return cut;
    }
    buffer = ByteBuffer::GetFromPool(length);
    std::memcpy(buffer->GetBuffer().data(), m_RecvBuffer.data() + m_RecvHead + kTcpHeadSize,
                static_cast<size_t>(length));
    buffer->AdvanceWriter(length);
    m_RecvHead += kTcpHeadSize + length;
    return Cut::Frame;
}

RecvWindow::Cut RecvWindow::TryCut(ByteBuffer& into, int32_t& length) {
    into.Clear();
    const Cut cut = CheckFirst(length);
    if (cut != Cut::Frame) {
        return cut;
    }
    into.WriteBytes({m_RecvBuffer.data() + m_RecvHead + kTcpHeadSize, static_cast<size_t>(length)});
    m_RecvHead += kTcpHeadSize + length;
    return Cut::Frame;
}

int32_t RecvWindow::Feed(std::span<const uint8_t> bytes) {
    std::span<uint8_t> space = PrepareReceive();
    const auto count = static_cast<int32_t>(std::min(space.size(), bytes.size()));
    if (count > 0) {
        std::memcpy(space.data(), bytes.data(), static_cast<size_t>(count));
    }
    m_RecvTail += count;
    return count;
}

}  // namespace DaxFramework
