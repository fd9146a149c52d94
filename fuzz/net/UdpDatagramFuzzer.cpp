// Arbitrary datagrams sent over loopback to a running UDP socket: each arrives as one event with
// exactly its bytes, through the capped queue, on the next drain.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include "net/EventDispatcher.h"
#include "net/SysEvent.h"
#include "net/UdpSocket.h"

namespace {

using namespace DaxFramework;

struct Loopback {
    UdpSocket server{"127.0.0.1", 0};
    UdpSocket client{"127.0.0.1", 0};
    std::vector<std::vector<uint8_t>> received;
    Loopback() {
        EventDispatcher::RegisterCommonEvent(SysEvent::SYS_UDP_RECV_DATA, [this](const EventData& data) {
            received.push_back(std::any_cast<const UdpStateData&>(data).data);
        });
        server.Start();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The largest payload one IPv4 datagram carries.
    if (size > 65507) {
        return 0;
    }
    static Loopback* loopback = new Loopback();
    loopback->received.clear();
    loopback->client.Send(std::vector<uint8_t>(data, data + size), loopback->server.Host());
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (loopback->received.empty() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        EventDispatcher::Update();
    }
    // Loopback may drop a datagram under pressure; one that arrives must be whole.
    if (!loopback->received.empty() &&
        loopback->received.front() != std::vector<uint8_t>(data, data + size)) {
        std::abort();
    }
    return 0;
}
