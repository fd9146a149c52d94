// 1,000,000 messages of 32 payload bytes, round trip through a loopback echo server.
//
// BM_NetworkEcho drives the library as a game would: Network::SendTcp for every message,
// Network::Update() each loop turn, the decoder and a registered handler for every reply;
// after a turn that handled nothing it waits for news from the I/O thread. Its decoder reuses
// one message object (ReusingEchoDecoder); BM_NetworkEchoNewObjects makes one per message.
// BM_NetworkEchoBusyLoop calls Update again at once instead of waiting.
// BM_PlainAsioEcho is the baseline: the same 2-byte-length frames written and read with
// bare asio by one writer and one reader thread, frames batched into writes of up to
// 10,240 bytes and read into a window of 10,240 bytes (the library's window in each
// direction: a game can take no more per receive). Per message it does what any game's
// receive path must: it cuts the frame and calls the handler found for the message's command
// id with the payload's bytes; no pooling, message objects or framing classes.
#include <benchmark/benchmark.h>

#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include "bench/net/EchoClient.h"
#include "bench/net/EchoServer.h"
#include "net/Network.h"

namespace {

using namespace DaxFramework;
using asio::ip::tcp;

using netbench::EchoProto;
using netbench::kFrame;
using netbench::kPayload;

constexpr int64_t kMessages = 1'000'000;

// Each message carries its sequence number's low byte first; the sum of those over a run.
int64_t ExpectedChecksum() {
    int64_t sum = 0;
    for (int64_t i = 0; i < kMessages; ++i) {
        sum += static_cast<uint8_t>(i);
    }
    return sum;
}

// waitWhenIdle: after an Update that handled nothing and left no room to queue more, the loop
// waits for the I/O thread's news (Network::WaitForTraffic), as the baseline's threads block
// in their reads and writes; otherwise it
// calls Update again at once, and on a machine short of cores the spinning loop takes the
// core its own I/O thread and the echo server need.
void RunNetworkEcho(benchmark::State& state, bool waitWhenIdle, bool reuseMessage) {
    netbench::EchoServer server;
    Network network;
    if (reuseMessage) {
        network.AddProtoDecoder(netbench::ReusingEchoDecoder{});
    } else {
        network.AddProtoDecoder(netbench::DecodeEcho);
    }
    int64_t received = 0;
    int64_t checksum = 0;  // of each message's sequence byte, so lost or mixed-up content shows
    network.RegisterCmd(1, [&](const std::shared_ptr<ProtoBase>& proto) {
        ++received;
        checksum += static_cast<EchoProto&>(*proto).body[0];
    });
    network.StartTcp("127.0.0.1", server.Port());
    network.Connect();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!network.IsConnected()) {
        if (std::chrono::steady_clock::now() > deadline) {
            state.SkipWithError("connect timed out");
            return;
        }
        network.Update();
    }
    TcpSocket& socket = *network.GetTcpSocket();
    EchoProto message;

    int64_t updates = 0;
    int64_t waits = 0;
    for (auto _ : state) {
        received = 0;
        checksum = 0;
        int64_t sent = 0;
        while (received < kMessages) {
            // Fill what the send buffer can take now; the rest waits for the next turn.
            while (sent < kMessages && socket.HasSendRoom(kPayload)) {
                try {
                    message.body[0] = static_cast<uint8_t>(sent);
                    network.SendTcp(message);
                    ++sent;
                } catch (const BufferFullExcpetion&) {
                    break;
                }
            }
            const int64_t before = received;
            network.Update();
            ++updates;
            // Idle: nothing handled, and no room to queue more (or nothing left to send).
            const bool canSend = sent < kMessages && socket.HasSendRoom(kPayload);
            if (waitWhenIdle && received == before && !canSend) {
                network.WaitForTraffic(std::chrono::milliseconds(10));
                ++waits;
            }
            if (!network.IsConnected()) {
                state.SkipWithError("connection lost");
                return;
            }
        }
        if (checksum != ExpectedChecksum()) {
            state.SkipWithError("echoed content differs from what was sent");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
    state.counters["bytes_per_send"] = static_cast<double>(state.iterations() * kMessages * kFrame) /
                                       static_cast<double>(socket.SendsStarted());
    state.counters["waits_per_send"] =
        static_cast<double>(waits) / static_cast<double>(socket.SendsStarted());
    state.counters["updates_per_send"] =
        static_cast<double>(updates) / static_cast<double>(socket.SendsStarted());
}

void BM_NetworkEcho(benchmark::State& state) {
    RunNetworkEcho(state, true, true);
}

void BM_NetworkEchoNewObjects(benchmark::State& state) {
    RunNetworkEcho(state, true, false);
}

void BM_NetworkEchoBusyLoop(benchmark::State& state) {
    RunNetworkEcho(state, false, true);
}

void BM_PlainAsioEcho(benchmark::State& state) {
    netbench::EchoServer server;
    asio::io_context io;
    tcp::socket socket(io);
    socket.connect(tcp::endpoint(asio::ip::address_v4::loopback(), static_cast<uint16_t>(server.Port())));
    socket.set_option(tcp::no_delay(true));

    for (auto _ : state) {
        std::thread writer([&] {
            std::array<uint8_t, netbench::kWindow> batch{};
            int64_t sent = 0;
            while (sent < kMessages) {
                size_t used = 0;
                while (sent < kMessages && used + kFrame <= batch.size()) {
                    netbench::PutFrame(batch.data() + used, static_cast<uint8_t>(sent));
                    used += kFrame;
                    ++sent;
                }
                asio::write(socket, asio::buffer(batch.data(), used));
            }
        });
        netbench::PlainFrameReader reader;
        int64_t received = 0;
        int64_t checksum = 0;
        // A game registers its handlers at run time, so the call goes through a table, not inline.
        std::unordered_map<int, std::function<void(const uint8_t*, size_t)>> handlers;
        handlers.emplace(1, [&](const uint8_t* body, size_t) {
            checksum += body[0];
            ++received;
        });
        asio::error_code error;
        while (received < kMessages && !error) {
            reader.ReadSome(socket, error, [&](const uint8_t* payload) {
                const int command = (payload[0] << 8) | payload[1];
                auto handler = handlers.find(command);
                if (handler != handlers.end()) {
                    handler->second(payload + 2, kPayload - 2);
                }
            });
        }
        writer.join();
        if (checksum != ExpectedChecksum()) {
            state.SkipWithError("echoed content differs from what was sent");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}

}  // namespace

BENCHMARK(BM_PlainAsioEcho)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_NetworkEcho)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_NetworkEchoNewObjects)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_NetworkEchoBusyLoop)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
