#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "net/EventDispatcher.h"
#include "net/SysEvent.h"
#include "net/UdpSocket.h"
#include "tests/net/NetTestUtil.h"

using namespace DaxFramework;
using nettest::PumpUntil;
using Bytes = std::vector<uint8_t>;
using engine::LogLevel;

namespace {

class UdpSocketTest : public nettest::NetFixture {
  protected:
    void SetUp() override {
        NetFixture::SetUp();
        EventDispatcher::RegisterCommonEvent(SysEvent::SYS_UDP_RECV_DATA, [this](const EventData& data) {
            received.push_back(std::any_cast<const UdpStateData&>(data));
        });
    }

    engine::ScopedLogCapture log;
    std::vector<UdpStateData> received;
};

}  // namespace

TEST_F(UdpSocketTest, DatagramArrivesAsOneEventWithItsSender) {
    for (const char* loopback : {"127.0.0.1", "::1"}) {
        received.clear();
        UdpSocket server(loopback, 0);
        UdpSocket client(loopback, 0);
        ASSERT_TRUE(server.IsBound());
        ASSERT_NE(server.Host().port, 0);
        server.Start();
        EXPECT_TRUE(server.IsRunning());
        client.Send(Bytes{1, 2, 3}, server.Host());
        client.Send(Bytes{}, server.Host());
        ASSERT_TRUE(PumpUntil([&] { return received.size() == 2; }, [] { EventDispatcher::Update(); }));
        EXPECT_EQ(received[0].data, (Bytes{1, 2, 3}));
        EXPECT_EQ(received[0].remote, client.Host());
        EXPECT_TRUE(received[1].data.empty());
        EXPECT_TRUE(PumpUntil([&] { return log->Count("[info]send msg success.") >= 2; }, [] {}));
        log->Clear();
    }
}

// Datagrams of every size the protocol can carry arrive whole, one event each; one too large
// to send is an error in the log, and the socket carries on.
TEST_F(UdpSocketTest, DatagramsOfOddSizesArriveWholeAndAnOversizedOneIsLogged) {
    struct Family {
        const char* loopback;
        size_t largest;  // 65535 less the IP and UDP headers
    };
    for (const Family& family : {Family{"127.0.0.1", 65507}, Family{"::1", 65527}}) {
        SCOPED_TRACE(family.loopback);
        received.clear();
        log->Clear();
        UdpSocket server(family.loopback, 0);
        UdpSocket client(family.loopback, 0);
        server.Start();
        const std::vector<size_t> sizes = {1, 2, 3, 1472, 1473, 9000, family.largest};
        for (size_t i = 0; i < sizes.size(); ++i) {
            client.Send(nettest::Payload(sizes[i], static_cast<uint8_t>(i), 7), server.Host());
        }
        client.Send(Bytes(family.largest + 1, 0xEE), server.Host());
        client.Send(Bytes{0x42}, server.Host());
        ASSERT_TRUE(PumpUntil([&] { return received.size() == sizes.size() + 1; },
                              [] { EventDispatcher::Update(); }));
        for (size_t i = 0; i < sizes.size(); ++i) {
            EXPECT_EQ(received[i].data, nettest::Payload(sizes[i], static_cast<uint8_t>(i), 7)) << sizes[i];
        }
        EXPECT_EQ(received.back().data, Bytes{0x42});
        ASSERT_TRUE(PumpUntil([&] { return !log->Messages(LogLevel::Error).empty(); }, [] {}));
        EXPECT_TRUE(log->Contains(LogLevel::Error, "too long")) << "the oversized datagram";
        EXPECT_TRUE(server.IsRunning());
    }
}

TEST_F(UdpSocketTest, AfterStopNothingMoreIsReceivedAndThePendingReceiveIsLogged) {
    UdpSocket server("127.0.0.1", 0);
    UdpSocket client("127.0.0.1", 0);
    const UdpEndpoint where = server.Host();
    server.Start();
    server.Stop();
    EXPECT_FALSE(server.IsRunning());
    // The pending receive completes with an error because the socket closed.
    ASSERT_TRUE(PumpUntil([&] { return !log->Messages(LogLevel::Error).empty(); }, [] {}));
    client.Send(Bytes{9}, where);
    server.Stop();  // no effect when not running
    for (int i = 0; i < 20; ++i) {
        EventDispatcher::Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(received.empty());
    server.Send(Bytes{1}, client.Host());  // the socket is closed
    EXPECT_TRUE(log->Contains(LogLevel::Error, "the socket is not open"));
}

TEST_F(UdpSocketTest, DisposeTwiceReleasesOnce) {
    UdpSocket socket(0);
    ASSERT_TRUE(socket.IsBound());
    socket.Start();
    socket.Dispose();
    EXPECT_TRUE(socket.IsDisposed());
    EXPECT_FALSE(socket.IsBound());
    EXPECT_FALSE(socket.IsRunning());
    // The receive the close aborted is logged from the I/O thread; it must be in before the
    // log is cleared, or it would land among what the second Dispose says.
    ASSERT_TRUE(PumpUntil([&] { return !log->Messages(LogLevel::Error).empty(); }, [] {}));
    log->Clear();
    socket.Dispose();
    socket.Dispose(true);
    EXPECT_TRUE(log->Entries().empty());
    socket.Start();
    EXPECT_FALSE(socket.IsRunning());
}

TEST_F(UdpSocketTest, BadAddressesAreLoggedNotThrown) {
    UdpSocket notNumeric("not an address", 5000);
    EXPECT_FALSE(notNumeric.IsBound());
    EXPECT_TRUE(log->Contains(LogLevel::Error, "UDP bind to not an address:5000 failed"));
    UdpSocket taken("127.0.0.1", 0);
    UdpSocket clash("127.0.0.1", taken.Host().port);
    EXPECT_FALSE(clash.IsBound());
    taken.Send(Bytes{1}, UdpEndpoint{"nowhere", 1});
    EXPECT_TRUE(log->Contains(LogLevel::Error, "UDP send to nowhere:1 failed"));
}

// A flood while the main loop does not drain: the queue holds the newest datagrams up to the cap
// by count or by bytes, the rest are dropped and counted, and memory stays bounded.
TEST_F(UdpSocketTest, AFloodWhileTheLoopStallsKeepsOnlyTheNewestDatagrams) {
    struct Case {
        int limit;
        int64_t byteLimit;
        size_t datagramBytes;
        int kept;
    };
    for (const Case& c : {Case{100, 0, 2, 100}, Case{1000, 10 * 1000, 1000, 10}}) {
        SCOPED_TRACE(engine::Concat("limit ", c.limit, ", bytes ", c.byteLimit));
        EventDispatcher::Reset();
        received.clear();
        log->Clear();
        EventDispatcher::RegisterCommonEvent(SysEvent::SYS_UDP_RECV_DATA, [this](const EventData& data) {
            received.push_back(std::any_cast<const UdpStateData&>(data));
        });
        EventDispatcher::SetQueueLimit(SysEvent::SYS_UDP_RECV_DATA, c.limit, c.byteLimit);
        UdpSocket server("127.0.0.1", 0);
        UdpSocket client("127.0.0.1", 0);
        server.Start();
        constexpr int kSent = 2000;
        for (int i = 0; i < kSent; ++i) {
            Bytes datagram(c.datagramBytes, 0);
            datagram[0] = static_cast<uint8_t>(i >> 8);
            datagram[1] = static_cast<uint8_t>(i);
            client.Send(std::move(datagram), server.Host());
        }
        // Every datagram the kernel delivered has been queued or dropped by then.
        ASSERT_TRUE(PumpUntil(
            [&] { return EventDispatcher::DroppedCount() >= 1 && EventDispatcher::PendingCount() == c.kept; },
            [] {}));
        EXPECT_TRUE(log->Contains(LogLevel::Warning, "dropped the oldest"));
        // Let the stragglers land, then drain once.
        PumpUntil([&] { return log->Count("[info]send msg success.") >= static_cast<size_t>(kSent); }, [] {});
        EventDispatcher::Update();
        ASSERT_EQ(received.size(), static_cast<size_t>(c.kept));
        int previous = -1;
        for (const UdpStateData& datagram : received) {
            const int index = datagram.data[0] << 8 | datagram.data[1];
            EXPECT_GT(index, previous) << "the oldest are the ones dropped, the order is kept";
            previous = index;
        }
    }
}
