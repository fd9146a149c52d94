// The network as a game drives it: one Update per frame at 60 frames a second, sleeping to
// the next 16.67 ms frame boundary in between, against the loopback echo server.
//
// - Capacity: every frame the game queues as many 32-byte messages as the send window
//   takes, then calls Update; what the handler sees per frame is what the windows let
//   through.
// - Latency: one 32-byte request per frame, sent before the frame's Update; the time from
//   SendTcp to the reply's handler.
//
// The baselines are a plain asio client paced the same way on one thread: each frame it
// writes the same batch (at most one window of 10,240 bytes), then reads what has arrived
// without waiting. Each run lasts kFrames frames (1.5 s).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <asio.hpp>
#include <chrono>
#include <vector>

#include "bench/net/EchoClient.h"
#include "bench/net/EchoServer.h"
#include "net/Network.h"

namespace {

using namespace DaxFramework;
using asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using netbench::EchoProto;
using netbench::kFrame;
using netbench::kPayload;

constexpr int kFrames = 90;
constexpr auto kFrameTime = std::chrono::nanoseconds(1'000'000'000 / 60);

// Frame boundaries at a fixed rate from the start: a slow frame does not shift the later ones.
class FramePacer {
  public:
    void WaitForNextFrame() {
        ++frame_;
        std::this_thread::sleep_until(start_ + frame_ * kFrameTime);
    }

  private:
    Clock::time_point start_ = Clock::now();
    int64_t frame_ = 0;
};

// Per-frame deliveries; the first frame is left out (nothing can have come back yet).
void ReportCapacity(benchmark::State& state, const std::vector<int64_t>& perFrame) {
    std::vector<int64_t> counted(perFrame.begin() + 1, perFrame.end());
    int64_t total = 0;
    for (int64_t n : counted) {
        total += n;
    }
    const double mean = static_cast<double>(total) / static_cast<double>(counted.size());
    state.counters["msgs_per_frame"] = mean;
    state.counters["min_msgs_per_frame"] =
        static_cast<double>(*std::min_element(counted.begin(), counted.end()));
    state.counters["bytes_per_frame"] = mean * kFrame;
    state.counters["msgs_per_second"] = mean * 60.0;
}

void ReportLatency(benchmark::State& state, std::vector<double> milliseconds, int64_t expected) {
    if (static_cast<int64_t>(milliseconds.size()) != expected) {
        state.SkipWithError("some requests got no reply");
        return;
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    const auto at = [&](double q) {
        return milliseconds[static_cast<size_t>(q * static_cast<double>(milliseconds.size() - 1) + 0.5)];
    };
    state.counters["rtt_p50_ms"] = at(0.50);
    state.counters["rtt_p99_ms"] = at(0.99);
    state.counters["rtt_max_ms"] = milliseconds.back();
}

// A Network connected to a fresh echo server, its decoder and one handler installed.
struct Connected {
    netbench::EchoServer server;
    Network network;
    bool ok = false;

    explicit Connected(std::function<void(const EchoProto&)> onReply) {
        network.AddProtoDecoder(netbench::DecodeEcho);
        network.RegisterCmd(1, [onReply](const std::shared_ptr<ProtoBase>& proto) {
            onReply(static_cast<const EchoProto&>(*proto));
        });
        network.StartTcp("127.0.0.1", server.Port());
        network.Connect();
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (!network.IsConnected() && Clock::now() < deadline) {
            network.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ok = network.IsConnected();
    }
};

struct PlainClient {
    netbench::EchoServer server;
    asio::io_context io;
    tcp::socket socket{io};
    netbench::PlainFrameReader reader;

    PlainClient() {
        socket.connect(tcp::endpoint(asio::ip::address_v4::loopback(), static_cast<uint16_t>(server.Port())));
        socket.set_option(tcp::no_delay(true));
        socket.non_blocking(true);
    }
    // Writes the whole batch (the socket buffer takes it at once on loopback).
    void Write(const uint8_t* bytes, size_t count) {
        asio::error_code error;
        while (count > 0 && !error) {
            const size_t n = socket.write_some(asio::buffer(bytes, count), error);
            if (error == asio::error::would_block) {
                error.clear();
                socket.wait(tcp::socket::wait_write, error);
            }
            bytes += n;
            count -= n;
        }
    }
    // Reads, without waiting, everything that has arrived.
    template <class OnFrame>
    void ReadArrived(OnFrame onFrame) {
        asio::error_code error;
        while (!error) {
            reader.ReadSome(socket, error, onFrame);
        }
    }
};

void BM_PacedNetworkCapacity(benchmark::State& state) {
    int64_t delivered = 0;
    Connected client([&](const EchoProto&) { ++delivered; });
    if (!client.ok) {
        state.SkipWithError("connect failed");
        return;
    }
    TcpSocket& socket = *client.network.GetTcpSocket();
    EchoProto message;
    std::vector<int64_t> perFrame;
    for (auto _ : state) {
        FramePacer pacer;
        for (int frame = 0; frame < kFrames; ++frame) {
            while (socket.HasSendRoom(kPayload)) {
                client.network.SendTcp(message);
            }
            delivered = 0;
            client.network.Update();
            perFrame.push_back(delivered);
            pacer.WaitForNextFrame();
        }
    }
    ReportCapacity(state, perFrame);
}

void BM_PacedAsioCapacity(benchmark::State& state) {
    PlainClient client;
    std::vector<uint8_t> batch(netbench::kWindow / kFrame * kFrame);
    for (size_t at = 0; at < batch.size(); at += kFrame) {
        netbench::PutFrame(batch.data() + at, 0);
    }
    std::vector<int64_t> perFrame;
    for (auto _ : state) {
        FramePacer pacer;
        for (int frame = 0; frame < kFrames; ++frame) {
            client.Write(batch.data(), batch.size());
            int64_t delivered = 0;
            client.ReadArrived([&](const uint8_t*) { ++delivered; });
            perFrame.push_back(delivered);
            pacer.WaitForNextFrame();
        }
    }
    ReportCapacity(state, perFrame);
}

void BM_PacedNetworkLatency(benchmark::State& state) {
    std::vector<Clock::time_point> sentAt;
    std::vector<double> rtt;
    Connected client([&](const EchoProto& reply) {
        const Clock::duration elapsed = Clock::now() - sentAt[reply.body[0]];
        rtt.push_back(std::chrono::duration<double, std::milli>(elapsed).count());
    });
    if (!client.ok) {
        state.SkipWithError("connect failed");
        return;
    }
    EchoProto request;
    for (auto _ : state) {
        FramePacer pacer;
        // The last frames only collect the replies still on their way.
        for (int frame = 0; frame < kFrames + 2; ++frame) {
            if (frame < kFrames) {
                request.body[0] = static_cast<uint8_t>(sentAt.size());
                sentAt.push_back(Clock::now());
                client.network.SendTcp(request);
            }
            client.network.Update();
            pacer.WaitForNextFrame();
        }
    }
    ReportLatency(state, rtt, kFrames);
}

void BM_PacedAsioLatency(benchmark::State& state) {
    PlainClient client;
    std::vector<Clock::time_point> sentAt;
    std::vector<double> rtt;
    std::array<uint8_t, kFrame> request{};
    for (auto _ : state) {
        FramePacer pacer;
        for (int frame = 0; frame < kFrames + 2; ++frame) {
            if (frame < kFrames) {
                netbench::PutFrame(request.data(), static_cast<uint8_t>(sentAt.size()));
                sentAt.push_back(Clock::now());
                client.Write(request.data(), request.size());
            }
            client.ReadArrived([&](const uint8_t* payload) {
                const Clock::duration elapsed = Clock::now() - sentAt[payload[2]];
                rtt.push_back(std::chrono::duration<double, std::milli>(elapsed).count());
            });
            pacer.WaitForNextFrame();
        }
    }
    ReportLatency(state, rtt, kFrames);
}

}  // namespace

BENCHMARK(BM_PacedAsioCapacity)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PacedNetworkCapacity)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PacedAsioLatency)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PacedNetworkLatency)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
