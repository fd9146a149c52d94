#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/ByteBuffer.h"
#include "net/TcpFraming.h"

namespace DaxFramework {

enum class SocketState { Init = 0, Connecting = 1, Connected = 2, ShutDown = 3, SocketError = 4 };

// One client TCP connection driven from the main loop. It resolves and connects
// asynchronously, pumps its send and receive windows once per frame while connected, turns
// every socket failure into an error state followed by a shutdown, and announces connection
// (SysEvent::SYS_TCP_CONNECT) and failure (SysEvent::SYS_TCP_EXCEPTION) through the queued
// EventDispatcher. Completions run on the library's I/O thread; everything else on the
// thread that owns the object (the main thread).
class TcpSocket {
  public:
    static constexpr int32_t HEAD_SIZE = kTcpHeadSize;
    static constexpr int32_t BUFFER_LEN = kTcpBufferLen;

    // Name resolution, synchronous. The default asks the system resolver; tests install
    // their own so that no lookup ever leaves the machine.
    struct ResolveResult {
        std::vector<std::string> addresses;  // numeric IPv4 or IPv6 addresses
        int32_t errorCode = 0;               // a SocketError code when resolution failed
        std::string errorText;
    };
    using NameResolver = std::function<ResolveResult(const std::string& host)>;
    static void SetNameResolver(NameResolver resolver);  // an empty one restores the default
    static ResolveResult SystemResolve(const std::string& host);

    TcpSocket();
    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // Starts a new connection with empty buffers; `timeout` is accepted and not used.
    void SendConnect(const std::string& server, int32_t port, int32_t timeout = 0);
    // While connected: ProcessSend(), then ProcessRecv(). On a single core, an Update that moved
    // nothing while staged bytes still wait for the I/O thread yields the core to it.
    void Update();
    void Shutdown();
    void SetErrorState(int32_t errcode);

    SocketState GetState() const;
    bool IsConnected() const { return GetState() == SocketState::Connected; }
    bool IsErrorState() const { return GetState() == SocketState::SocketError; }
    int32_t SocketErrorCode() const;
    void ClearSocketErrorCode();

    // Frames the readable bytes of `buffer` into the send buffer and releases the buffer.
    // Raises BufferFullExcpetion when the frame does not fit.
    void SendMessage(ByteBuffer::Ptr buffer);
    // The same for a buffer the caller keeps: its readable bytes are framed and skipped.
    void SendMessage(ByteBuffer& buffer);
    // Whether a frame of this payload size fits the send buffer now (SendMessage would not
    // raise BufferFullExcpetion).
    bool HasSendRoom(int32_t payloadBytes) const;
    void ProcessSend();
    void ProcessRecv();
    int32_t GetMessageLen() const;
    // Blocks the calling (owner's) thread until the I/O thread has news for the next Update —
    // bytes received, staged bytes sent, the connection made or ended — or the timeout has
    // passed; returns at once when such news is waiting already. True when there was news.
    // For owners with nothing else to do between Updates (tools, bots, a throughput test); a
    // game's frame loop does not need it.
    bool WaitForTraffic(std::chrono::milliseconds timeout);
    // Cuts one message into a pooled buffer (OK), or leaves `buffer` empty (Empty). Only in
    // the Connected state. A length field of 0 or less, or one longer than the receive buffer
    // can hold, puts the connection into the error state.
    RecvDataResult TryGetData(ByteBuffer::Ptr& buffer);
    // The same into a buffer the caller keeps and reuses (cleared first), which spares a
    // pool round trip per message.
    RecvDataResult TryGetData(ByteBuffer& into);
    // Calling TryGetData(into) until it returns Empty, handing each payload to
    // sink(context, into): the same cuts, errors and checks of the state (a sink may
    // disconnect), in one loop instead of a call per message. Returns the payloads handed over.
    using FrameSink = void (*)(void* context, ByteBuffer& payload);
    int32_t CutFrames(ByteBuffer& into, FrameSink sink, void* context);

    // Traffic statistics slot (0 or 1); negative means not counted. Set before connecting.
    void SetNetworkTypeID(int32_t id);
    int32_t GetNetworkTypeID() const;
    static void ResetStatistics();
    static int32_t GetSendByteCount(int32_t slot);
    static int32_t GetRecvByteCount(int32_t slot);

    // Window positions and counters, for diagnostics and tests.
    int32_t SendHead() const;
    int32_t SendTail() const;
    int32_t RecvHead() const;
    int32_t RecvTail() const;
    bool IsSending() const;
    bool IsRecving() const;
    uint64_t SendsStarted() const;

    struct Impl;

  private:
    RecvDataResult CutResult(RecvWindow::Cut cut, int32_t length);

    std::shared_ptr<Impl> impl_;
};

}  // namespace DaxFramework
