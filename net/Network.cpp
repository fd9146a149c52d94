/*
 * Sends messages over a TCP socket, passes received ones to the handler registered for their type,
 * and sends raw datagrams over a separate UDP socket. StartTcp has to come before the other TCP
 * calls, which otherwise log an error and do nothing. Update drives the socket and has it cut the
 * received bytes into payloads; OnRecvTcp decodes each and runs its handler. Handlers may remove
 * commands, even their own, while they run.
 */
#include "net/Network.h"

#include <algorithm>
#include <bit>
#include <mutex>

#include "engine/core/Log.h"

namespace DaxFramework {
namespace {

std::mutex& ProviderMutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<bool()>& EditorModeProvider() {
    static std::function<bool()> provider;
    return provider;
}

bool IsEditorMode() {
    std::lock_guard lock(ProviderMutex());
    // The provider runs with the lock held, so it must not call SetEditorModeProvider, which takes
    // the same non-recursive mutex. With no provider set the answer is false.
    return EditorModeProvider() && EditorModeProvider()();
}

}  // namespace

Network::Network() = default;
Network::~Network() = default;

void Network::SetEditorModeProvider(std::function<bool()> provider) {
    std::lock_guard lock(ProviderMutex());
    EditorModeProvider() = std::move(provider);
}

void Network::AddProtoDecoder(ProtoDecoderDelegate decoder) {
    m_ProtoDecoder = std::move(decoder);
}

bool Network::NeedTcp(const char* operation) const {
    if (m_TcpSocket) {
        return true;
    }
    engine::Log::Error(engine::Concat("Network.", operation,
                                      " refused: the TCP socket is not started (call StartTcp first)"));
    return false;
}

// Connecting is left to Connect. A repeated call keeps the stored endpoint; SetServer is the way
// to change it.
void Network::StartTcp(const std::string& ip, int32_t port) {
    if (m_TcpSocket) {
        engine::Log::Info("TCP Socket has been started.");
        return;
    }
    m_ServerIp = ip;
    m_ServerPort = port;
    m_TcpSocket = std::make_unique<TcpSocket>();
    if (IsEditorMode()) {
        engine::Log::Info(engine::Concat("Try ", ip, ":", port));
    }
}

// Only stores the endpoint: it is read at the next Connect, and an existing connection is not
// touched.
void Network::SetServer(const std::string& ip, int32_t port) {
    m_ServerIp = ip;
    m_ServerPort = port;
}

void Network::Connect() {
    if (!NeedTcp("Connect")) {
        return;
    }
    engine::Log::Info("---> Connect...");
    m_TcpSocket->SendConnect(m_ServerIp, m_ServerPort);
}

void Network::Disconnect() {
    if (!NeedTcp("Disconnect")) {
        return;
    }
    engine::Log::Info("---> Disconnect...");
    m_TcpSocket->Shutdown();
}

bool Network::IsConnected() const {
    return m_TcpSocket && m_TcpSocket->IsConnected();
}

void Network::SendTcp(ProtoBase& proto) {
    if (!NeedTcp("SendTcp")) {
        return;
    }
    const int32_t size = proto.getSerializedSize();
    // The capacity GetFromPool(size) gives, so a message that writes more than it said fails
    // (or grows) exactly as it would in a pooled buffer.
    const int32_t capacity = std::max(ByteBuffer::FixLength(size), 16);
    // Needs a power of two of at least 16: a capacity of 64 has six trailing zero bits and gives
    // slot 2, while 8 would give -1, outside the array.
    const int slot = std::countr_zero(static_cast<uint32_t>(capacity)) - 4;  // 16 -> 0, ..., 256 -> 4
    // m_Writing is set when a writeTo further up the stack sent this message. That outer message
    // may be half written in its slot, so the nested one takes a pooled buffer, as do sizes
    // without a slot.
    if (m_Writing || slot >= ByteBuffer::kCachedSizes) {
        ByteBuffer::Ptr buffer = ByteBuffer::GetFromPool(size);
        proto.writeTo(*buffer);
        m_TcpSocket->SendMessage(std::move(buffer));
        return;
    }
    std::unique_ptr<ByteBuffer>& buffer = m_SendBuffers[static_cast<size_t>(slot)];
    if (!buffer || buffer->GetCapacity() != capacity) {
        buffer = std::make_unique<ByteBuffer>(capacity);  // first use, or grown or disposed by writeTo
    }
    buffer->Clear();
    m_Writing = true;
    // If the flag stayed set after a throw, every later message would take the pooled path. The
    // failed message is not sent and the caller gets the exception.
    try {
        proto.writeTo(*buffer);
    } catch (...) {
        m_Writing = false;
        throw;
    }
    m_Writing = false;
    // The buffer is lent, not handed over: the next message of this capacity clears and refills
    // it, so SendMessage must be done with it on return.
    m_TcpSocket->SendMessage(*buffer);
}

void Network::Update() {
    if (!m_TcpSocket) {
        return;
    }
    m_TcpSocket->Update();
    // The lambda captures nothing; the object reaches it through the self argument.
    m_TcpSocket->CutFrames(
        m_RecvBuffer,
        [](void* self, ByteBuffer& payload) { static_cast<Network*>(self)->OnRecvTcp(payload); }, this);
}

bool Network::WaitForTraffic(std::chrono::milliseconds timeout) {
    return NeedTcp("WaitForTraffic") && m_TcpSocket->WaitForTraffic(timeout);
}

void Network::OnRecvTcp(ByteBuffer& buffer) {
    // Stays -1 in the error line when the failure came before a message was decoded.
    int32_t protoType = -1;
    try {
        if (!m_ProtoDecoder) {
            throw std::runtime_error("Network: no proto decoder");
        }
        std::shared_ptr<ProtoBase> proto = m_ProtoDecoder(buffer);
        if (proto) {
            protoType = proto->protoType;
            auto handler = m_Cmds.find(proto->protoType);
            if (handler != m_Cmds.end()) {
                // A depth rather than a flag, because a handler may call Update and bring control
                // back here. RemoveCmd reads it to see whether a handler is running.
                ++m_Handling;
                try {
                    handler->second(proto);
                } catch (...) {
                    --m_Handling;
                    throw;
                }
                --m_Handling;
            }
        }
    } catch (const std::exception& error) {
        engine::Log::Error(engine::Concat(error.what(), " protoType:", protoType));
    } catch (...) {
        engine::Log::Error(engine::Concat("unknown error protoType:", protoType));
    }
    // Only the outermost level may destroy removed handlers. If a handler removes itself and then
    // calls Update, the nested pass ends with a depth of 1 and leaves it alone.
    if (m_Handling == 0) {
        m_Removed.clear();
    }
    buffer.Clear();
}

// The first registration wins; to replace a handler, call RemoveCmd first.
void Network::RegisterCmd(int16_t cmd, IReceiveMsg call) {
    if (m_Cmds.contains(cmd)) {
        engine::Log::Info("the cmd is exists.");
        return;
    }
    m_Cmds.emplace(cmd, std::move(call));
}

void Network::RemoveCmd(int16_t cmd) {
    auto found = m_Cmds.find(cmd);
    if (found == m_Cmds.end()) {
        return;
    }
    if (m_Handling > 0) {
        // The handler may be removing itself: keep it alive until it returns.
        m_Removed.push_back(std::move(found->second));
    }
    m_Cmds.erase(found);
}

void Network::StartUdp(const std::string& ip, int32_t port) {
    if (m_UdpSocket) {
        engine::Log::Info("UDP Socket has been started.");
        return;
    }
    const UdpEndpoint remote{ip, port};
    if (!remote.IsNumeric()) {
        // Refused here, once, rather than by every datagram sent to it.
        engine::Log::Error(engine::Concat("Network.StartUdp refused: ", remote.ToString(),
                                          " is not a numeric address and port"));
        return;
    }
    // The local end binds to a free port of the remote's address family: binding it to the
    // remote address itself would fail for any server that is not this machine.
    const bool v6 = ip.find(':') != std::string::npos;
    auto socket = std::make_unique<UdpSocket>(v6 ? "::" : "0.0.0.0", 0);
    if (!socket->IsBound()) {
        return;
    }
    // Both members are set only after a successful bind, so a failed start changes nothing and can
    // be tried again.
    m_RemoteIP = remote;
    m_UdpSocket = std::move(socket);
}

void Network::SendUdp(std::vector<uint8_t> data) {
    if (!m_UdpSocket) {
        engine::Log::Error("Network.SendUdp refused: the UDP socket is not started (call StartUdp first)");
        return;
    }
    m_UdpSocket->Send(std::move(data), m_RemoteIP);
}

}  // namespace DaxFramework
