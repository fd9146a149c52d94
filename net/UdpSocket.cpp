/*
 * Implements a UDP socket on asio whose state sits in a shared Impl, so that pending completions
 * can outlive the UdpSocket that began them. Constructors bind at once; Start then begins a
 * receive, and each completion queues its datagram for the event dispatcher and begins the next
 * one. One mutex guards the socket and its flags between the caller's thread and the completions.
 * Stop closes the socket, and since nothing here reopens it, a Start after that is refused.
 * Sending needs a successful bind but not Start.
 */
#include "net/UdpSocket.h"

#include <array>
#include <atomic>
#include <mutex>

#include "engine/core/Log.h"
#include "net/EventDispatcher.h"
#include "net/NetIo.h"
#include "net/NetLog.h"
#include "net/SysEvent.h"

namespace DaxFramework {

using asio::ip::udp;

std::string UdpEndpoint::ToString() const {
    return address.find(':') != std::string::npos ? engine::Concat("[", address, "]:", port)
                                                  : engine::Concat(address, ":", port);
}

// A host name fails the parse, as no lookup is made. The port range matters to Send, which narrows
// the port to 16 bits after this check.
bool UdpEndpoint::IsNumeric() const {
    asio::error_code error;
    asio::ip::make_address(address, error);
    return !error && port >= 0 && port <= 65535;
}

namespace {

UdpEndpoint ToEndpoint(const udp::endpoint& endpoint) {
    return UdpEndpoint{endpoint.address().to_string(), endpoint.port()};
}

}  // namespace

// Shared ownership lets a receive handler hold the Impl, with its buffer and sender, until it has
// run.
struct UdpSocket::Impl : std::enable_shared_from_this<UdpSocket::Impl> {
    Impl() : socket(detail::NetIoContext()) {}

    std::mutex mutex;  // serialises every call on the asio socket object
    udp::socket socket;
    bool m_Server = false;  // the socket exists (bound and not yet released)
    bool m_Disposed = false;
    // Atomic because IsRunning reads it without the mutex.
    std::atomic<bool> running{false};
    UdpEndpoint host;
    // The largest datagram IPv4 can carry.
    std::array<uint8_t, 65536> receiveBuffer{};
    // Filled in by the pending receive along with receiveBuffer, so both must stay untouched until
    // that receive completes.
    udp::endpoint sender;

    // Takes no lock, as it runs in the constructors before another thread can know the Impl. On
    // failure m_Server stays false and host keeps the requested endpoint.
    void Bind(const asio::ip::address& address, int32_t port) {
        host = UdpEndpoint{address.to_string(), port};
        // Checked before the cast below, which would wrap an oversized port: 70000 would become
        // 4464.
        if (port < 0 || port > 65535) {
            NetLog::Error(engine::Concat("UDP bind to ", host.ToString(), " failed: invalid port"));
            return;
        }
        udp::endpoint endpoint(address, static_cast<uint16_t>(port));
        asio::error_code error;
        socket.open(endpoint.protocol(), error);
        if (!error) {
            socket.bind(endpoint, error);
        }
        if (error) {
            NetLog::Error(engine::Concat("UDP bind to ", host.ToString(), " failed: ", error.message()));
            asio::error_code ignored;
            socket.close(ignored);
            return;
        }
        // Read back from the system, so that a requested port of 0 is replaced by the one actually
        // assigned.
        host = ToEndpoint(socket.local_endpoint(error));
        m_Server = true;
    }

    // Called with `mutex` held.
    void BeginReceive() {
        // One receive is outstanding at a time, because the handler and the next receive share one
        // buffer and one sender.
        socket.async_receive_from(
            asio::buffer(receiveBuffer), sender,
            [self = shared_from_this()](const asio::error_code& error, size_t received) {
                self->OnReceive(error, received);
            });
    }

    // An error is logged but does not by itself end the loop; that depends on the state checked at
    // the end. Closing the socket in Stop makes the pending receive complete with an error, and
    // running is then false, so no new one begins.
    void OnReceive(const asio::error_code& error, size_t received) {
        if (error) {
            NetLog::Error(error.message());
        } else {
            // Copied because the event is handled later, when the next datagram may already have
            // overwritten receiveBuffer.
            std::vector<uint8_t> bytes(receiveBuffer.begin(),
                                       receiveBuffer.begin() + static_cast<long>(received));
            // With its size, which the datagrams' byte cap counts.
            EventDispatcher::DispatchEvent(SysEvent::SYS_UDP_RECV_DATA,
                                           UdpStateData(ToEndpoint(sender), std::move(bytes)), received);
        }
        // Locked only now: the buffer needs no lock while no receive is pending, and the event is
        // queued without holding the mutex. The flags must be checked and the receive begun under
        // one lock, or Stop could close the socket in between.
        std::lock_guard lock(mutex);
        if (running.load() && m_Server && socket.is_open()) {
            BeginReceive();
        }
    }
};

UdpSocket::UdpSocket(int32_t listenPort) : impl_(std::make_shared<Impl>()) {
    impl_->Bind(asio::ip::address_v4::any(), listenPort);
}

// Parses the address without a name lookup. A host that is not numeric leaves the object unbound,
// with Host() still returning what was asked for.
UdpSocket::UdpSocket(const std::string& host, int32_t port) : impl_(std::make_shared<Impl>()) {
    asio::error_code error;
    auto address = asio::ip::make_address(host, error);
    if (error) {
        impl_->host = UdpEndpoint{host, port};
        NetLog::Error(engine::Concat("UDP bind to ", host, ":", port, " failed: not a numeric address"));
        return;
    }
    impl_->Bind(address, port);
}

UdpSocket::~UdpSocket() {
    Dispose();
}

bool UdpSocket::IsBound() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->m_Server;
}

bool UdpSocket::IsRunning() const {
    return impl_->running.load();
}

bool UdpSocket::IsDisposed() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->m_Disposed;
}

UdpEndpoint UdpSocket::Host() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->host;
}

// A second call while running returns early, which prevents two receives from sharing the buffer.
void UdpSocket::Start() {
    std::lock_guard lock(impl_->mutex);
    if (impl_->running.load()) {
        return;
    }
    if (!impl_->m_Server || !impl_->socket.is_open()) {
        NetLog::Error("UDP socket is not open; cannot start receiving");
        return;
    }
    // Set before the receive begins, since its completion continues the loop only if it finds
    // running true.
    impl_->running.store(true);
    impl_->BeginReceive();
}

void UdpSocket::Stop() {
    std::lock_guard lock(impl_->mutex);
    // The exchange lets one call do the closing. A socket that was bound but not started returns
    // here and stays open, so it can still send.
    if (!impl_->running.exchange(false)) {
        return;
    }
    asio::error_code error;
    impl_->socket.close(error);
    if (error) {
        NetLog::Error(error.message());
    }
}

// Failures are logged, not returned. The call ends once the send is queued, and its outcome is
// logged by the completion.
void UdpSocket::Send(std::vector<uint8_t> data, const UdpEndpoint& remote) {
    if (!remote.IsNumeric()) {
        NetLog::Error(engine::Concat("UDP send to ", remote.ToString(), " failed: not a numeric endpoint"));
        return;
    }
    std::lock_guard lock(impl_->mutex);
    if (!impl_->m_Server || !impl_->socket.is_open()) {
        NetLog::Error(engine::Concat("UDP send to ", remote.ToString(), " failed: the socket is not open"));
        return;
    }
    // This overload throws on a bad address, which the IsNumeric check above rules out.
    const auto address = asio::ip::make_address(remote.address);
    // asio does not copy the bytes, so the handler's capture keeps them alive until the send
    // completes.
    auto payload = std::make_shared<std::vector<uint8_t>>(std::move(data));
    impl_->socket.async_send_to(asio::buffer(*payload),
                                udp::endpoint(address, static_cast<uint16_t>(remote.port)),
                                [payload](const asio::error_code& sendError, size_t) {
                                    if (sendError) {
                                        NetLog::Error(sendError.message());
                                    } else {
                                        NetLog::Info("send msg success.");
                                    }
                                });
}

void UdpSocket::Dispose() {
    Dispose(true);
}

// With disposing false the object is merely marked as disposed and the socket is left as it is.
// Later calls then return at the first check.
void UdpSocket::Dispose(bool disposing) {
    {
        // The lock is released at the end of this block because Stop takes the same non-recursive
        // mutex.
        std::lock_guard lock(impl_->mutex);
        if (impl_->m_Disposed) {
            return;
        }
    }
    if (disposing) {
        Stop();
        std::lock_guard lock(impl_->mutex);
        if (impl_->m_Server) {
            asio::error_code error;
            // Still open here if the socket was never started, as Stop closes one that was
            // running.
            if (impl_->socket.is_open()) {
                impl_->socket.close(error);
            }
            if (error) {
                NetLog::Error(error.message());
            } else {
                impl_->m_Server = false;
            }
        }
    }
    std::lock_guard lock(impl_->mutex);
    impl_->m_Disposed = true;
}

}  // namespace DaxFramework
