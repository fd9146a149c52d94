#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/ProtoBase.h"
#include "net/TcpSocket.h"
#include "net/UdpSocket.h"

namespace DaxFramework {

using IReceiveMsg = std::function<void(const std::shared_ptr<ProtoBase>&)>;

// The front of the networking library: one TCP connection and one UDP socket. It sends
// message objects over TCP and, each frame, cuts received frames into messages through a
// pluggable decoder and hands each to the handler registered for its command id. Everything
// here runs on the owner's (main) thread.
class Network {
  public:
    // Turns a received payload into a message object; may return null or raise.
    using ProtoDecoderDelegate = std::function<std::shared_ptr<ProtoBase>(ByteBuffer&)>;

    Network();
    ~Network();
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;

    // Where "Try <ip>:<port>" is logged on StartTcp: in the editor only. The shell hands in
    // its editor-mode switch; by default the line is not written.
    static void SetEditorModeProvider(std::function<bool()> provider);

    void AddProtoDecoder(ProtoDecoderDelegate decoder);
    void StartTcp(const std::string& ip, int32_t port);
    // The endpoint the next Connect goes to; StartTcp fixes it only the first time.
    void SetServer(const std::string& ip, int32_t port);
    void Connect();
    void Disconnect();
    bool IsConnected() const;
    // Serialises and queues one message. Raises BufferFullExcpetion when the frame does not
    // fit the send buffer, and ByteBufferError when the message writes more than it said.
    void SendTcp(ProtoBase& proto);
    // Once per frame: pumps TCP, then routes every message that is complete.
    void Update();
    // For an owner with nothing else to do between Updates: blocks until the TCP socket has
    // news for the next Update or the timeout has passed (TcpSocket::WaitForTraffic).
    bool WaitForTraffic(std::chrono::milliseconds timeout);
    void RegisterCmd(int16_t cmd, IReceiveMsg call);
    void RemoveCmd(int16_t cmd);
    // Creates the UDP socket (bound to a free local port of the remote's family) and the
    // remote endpoint. Receiving is not started: call GetUdpSocket()->Start().
    void StartUdp(const std::string& ip, int32_t port);
    void SendUdp(std::vector<uint8_t> data);

    TcpSocket* GetTcpSocket() { return m_TcpSocket.get(); }
    UdpSocket* GetUdpSocket() { return m_UdpSocket.get(); }
    const std::string& ServerIp() const { return m_ServerIp; }
    int32_t ServerPort() const { return m_ServerPort; }
    const UdpEndpoint& RemoteEndpoint() const { return m_RemoteIP; }

  private:
    void OnRecvTcp(ByteBuffer& buffer);
    bool NeedTcp(const char* operation) const;

    std::map<int16_t, IReceiveMsg> m_Cmds;
    // Handlers removed while a message is being handled live here until it returns.
    std::vector<IReceiveMsg> m_Removed;
    int m_Handling = 0;
    std::unique_ptr<TcpSocket> m_TcpSocket;
    std::string m_ServerIp;
    int32_t m_ServerPort = 0;
    std::unique_ptr<UdpSocket> m_UdpSocket;
    UdpEndpoint m_RemoteIP;
    ProtoDecoderDelegate m_ProtoDecoder;
    // Every received payload is cut into this one buffer in turn and handed to the decoder,
    // instead of a pooled buffer per message.
    ByteBuffer m_RecvBuffer{256};
    // Messages are written into one of these, by the capacity the pool would give them (16
    // to 256 bytes), instead of a pooled buffer per message. Empty until first used; a
    // message written while another is being written (from inside writeTo) uses the pool.
    std::array<std::unique_ptr<ByteBuffer>, ByteBuffer::kCachedSizes> m_SendBuffers;
    bool m_Writing = false;
};

}  // namespace DaxFramework
