#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace DaxFramework {

// An IP endpoint in text form: a numeric IPv4 or IPv6 address and a port.
struct UdpEndpoint {
    std::string address;
    int32_t port = 0;

    std::string ToString() const;
    // A numeric IPv4 or IPv6 address and a port of 0 to 65535: what a datagram can be sent to.
    bool IsNumeric() const;
    bool operator==(const UdpEndpoint&) const = default;
};

// The event data of one received datagram (SysEvent::SYS_UDP_RECV_DATA).
struct UdpStateData {
    UdpStateData(UdpEndpoint r, std::vector<uint8_t> d) : remote(std::move(r)), data(std::move(d)) {}

    UdpEndpoint remote;
    std::vector<uint8_t> data;
};

// One bound UDP socket. Sends are asynchronous; once started, it receives in a continuous
// asynchronous loop and queues every datagram as a SYS_UDP_RECV_DATA event, to be handled
// on the main thread at the next EventDispatcher::Update().
class UdpSocket {
  public:
    // Binds to every local IPv4 address at listenPort (0 picks a free port).
    explicit UdpSocket(int32_t listenPort);
    // Binds to the numeric address `host` at `port`.
    UdpSocket(const std::string& host, int32_t port);
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // False when binding failed (the failure is in the log).
    bool IsBound() const;
    bool IsRunning() const;
    bool IsDisposed() const;
    // The local endpoint the socket is bound to (with the port the system chose for 0).
    UdpEndpoint Host() const;

    void Start();
    void Stop();
    void Send(std::vector<uint8_t> data, const UdpEndpoint& remote);
    void Dispose();
    void Dispose(bool disposing);

    struct Impl;

  private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace DaxFramework
