/*
 * Runs a real TcpSocket against a loopback TestServer and checks connecting, framing, ordering,
 * statistics and the ways a connection ends. The test thread owns the socket and drives it by
 * calling Update, while asio completions run on the library's I/O thread, so results are awaited
 * with PumpUntil or the server's own waits. Sending only queues a frame until the next Update
 * stages it, and received frames must be cut with TryGetData. Connection events are queued and
 * reach the counters only through EventDispatcher::Update.
 */
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "net/EventDispatcher.h"
#include "net/NetIo.h"
#include "net/SocketError.h"
#include "net/SysEvent.h"
#include "net/TcpSocket.h"
#include "tests/net/NetTestUtil.h"
#include "tests/net/TestServer.h"

using namespace DaxFramework;
using engine::LogLevel;
using nettest::Bytes;
using nettest::Frame;
using nettest::Payload;
using nettest::PumpUntil;
using nettest::TestServer;
using namespace std::chrono_literals;

namespace {

// Holds one socket per test together with the counters its events feed. Tests that connect several
// times reuse the socket and must reset the counters themselves.
class TcpSocketTest : public nettest::NetFixture {
  protected:
    void SetUp() override {
        NetFixture::SetUp();
        EventDispatcher::RegisterCommonEvent(SysEvent::SYS_TCP_CONNECT,
                                             [this](const EventData&) { ++connects; });
        EventDispatcher::RegisterCommonEvent(SysEvent::SYS_TCP_EXCEPTION,
                                             [this](const EventData&) { ++exceptions; });
        TcpSocket::ResetStatistics();
    }
    // The resolver is static and would carry over into the next test, so it is cleared here. The
    // socket is shut down before the base fixture tears down.
    void TearDown() override {
        TcpSocket::SetNameResolver(nullptr);
        socket.Shutdown();
        NetFixture::TearDown();
    }

    // The dispatcher runs after the socket, so an event queued by this Update is delivered within
    // the same tick.
    void Tick() {
        socket.Update();
        EventDispatcher::Update();
    }

    // Waits for the connected state, for its event and for the server to accept. An event count
    // left over from an earlier connection would satisfy the second condition too early, so
    // callers that reconnect set connects to 0 first. A failed assertion leaves only this helper,
    // not the calling test.
    void ConnectTo(TestServer& target) {
        socket.SendConnect(target.Host(), target.Port());
        ASSERT_TRUE(PumpUntil([&] { return socket.IsConnected() && connects > 0; }, [&] { Tick(); }));
        ASSERT_TRUE(target.WaitForClient());
    }

    // Only puts the frame into the send window; nothing is handed to the network until the next
    // Update. A full window lets BufferFullExcpetion through to the caller.
    void Send(const Bytes& payload) {
        auto buffer = ByteBuffer::GetFromPool(static_cast<int32_t>(payload.size()));
        buffer->WriteBytes(payload);
        socket.SendMessage(std::move(buffer));
    }

    // Pumps and cuts until `count` messages arrived or the connection left Connected.
    std::vector<Bytes> Receive(size_t count) {
        std::vector<Bytes> messages;
        // Each tick cuts everything that is ready, so the list may end up longer than asked. On a
        // timeout or a lost connection it is shorter, which callers notice when they compare it
        // with what was sent.
        PumpUntil([&] { return messages.size() >= count || !socket.IsConnected(); },
                  [&] {
                      Tick();
                      ByteBuffer::Ptr buffer;
                      while (socket.TryGetData(buffer) == RecvDataResult::OK) {
                          messages.push_back(buffer->ToArray());
                      }
                  });
        return messages;
    }

    void PumpUntilShutDown() {
        // Frames are cut during the wait because the end of the stream takes effect only behind
        // the frames in front of it. The event is awaited besides the state, since a shutdown that
        // comes after this tick's dispatch is reported by a later tick.
        ASSERT_TRUE(PumpUntil([&] { return socket.GetState() == SocketState::ShutDown && exceptions > 0; },
                              [&] {
                                  Tick();
                                  ByteBuffer::Ptr buffer;
                                  while (socket.TryGetData(buffer) == RecvDataResult::OK) {
                                  }
                              }));
    }

    // Sends `bad` (after one good frame when asked), the peer closing at once when asked, and
    // pumps until the connection is shut down; the good frame must have been delivered.
    void RunBadLengthCase(const Bytes& bad, bool frameInFront, bool peerCloses) {
        const Bytes before = Payload(1, 7);
        TestServer server;
        // The same socket and log serve all the cases in a row. A stale count would end one of the
        // waits below at once, and an old log line could satisfy the next case's check.
        exceptions = 0;
        connects = 0;
        log->Clear();
        ConnectTo(server);
        server.Send(frameInFront ? nettest::Concat({Frame(before), bad}) : bad);
        if (peerCloses) {
            server.CloseClient();
            // Lets the receive chain see the bytes and the end before the owner pumps once.
            std::this_thread::sleep_for(10ms);
        }
        std::vector<Bytes> received;
        ASSERT_TRUE(PumpUntil([&] { return socket.GetState() == SocketState::ShutDown && exceptions > 0; },
                              [&] {
                                  Tick();
                                  ByteBuffer::Ptr buffer;
                                  while (socket.TryGetData(buffer) == RecvDataResult::OK) {
                                      received.push_back(buffer->ToArray());
                                  }
                              }));
        EXPECT_EQ(received, frameInFront ? std::vector<Bytes>{before} : std::vector<Bytes>{});
    }

    engine::ScopedLogCapture log;
    int connects = 0;
    int exceptions = 0;
    // Declared last and so destroyed first, while the log capture and the counters still exist.
    TcpSocket socket;
};

class TcpSocketFamilyTest : public TcpSocketTest, public ::testing::WithParamInterface<TestServer::Family> {};

}  // namespace

// Runs once over IPv4 and once over IPv6, with the server echoing each frame back.
TEST_P(TcpSocketFamilyTest, ConnectsAndExchangesFramesOverLoopback) {
    TestServer server(GetParam());
    server.SetEcho(true);
    socket.SetNetworkTypeID(1);
    EXPECT_EQ(socket.GetState(), SocketState::Init);
    ConnectTo(server);
    EXPECT_EQ(connects, 1);
    EXPECT_TRUE(log->Contains(LogLevel::Info, "Connected!"));

    const std::vector<Bytes> sent = {Payload(1), Payload(32, 3), Payload(5000, 9)};
    for (const Bytes& payload : sent) {
        Send(payload);
    }
    EXPECT_EQ(Receive(3), sent);
    // The byte counts include the two-byte headers: payloads of 1, 32 and 5000 bytes count as 3,
    // 34 and 5002. They go to slot 1, the ID set above, and slot 0 stays untouched.
    EXPECT_EQ(TcpSocket::GetSendByteCount(1), 3 + 34 + 5002);
    EXPECT_EQ(TcpSocket::GetRecvByteCount(1), 3 + 34 + 5002);
    EXPECT_EQ(TcpSocket::GetSendByteCount(0), 0);
    EXPECT_EQ(exceptions, 0);
}

INSTANTIATE_TEST_SUITE_P(Loopback, TcpSocketFamilyTest,
                         ::testing::Values(TestServer::Family::V4, TestServer::Family::V6),
                         [](const auto& info) {
                             return info.param == TestServer::Family::V4 ? "IPv4" : "IPv6";
                         });

TEST_F(TcpSocketTest, StatisticsAreNotCountedByDefault) {
    TestServer server;
    server.SetEcho(true);
    ConnectTo(server);
    Send(Payload(10));
    EXPECT_EQ(Receive(1).size(), 1u);
    // The echo has come back by now, so traffic did pass in both directions; without a network
    // type ID neither slot counts it.
    for (int slot = 0; slot < 2; ++slot) {
        EXPECT_EQ(TcpSocket::GetSendByteCount(slot), 0);
        EXPECT_EQ(TcpSocket::GetRecvByteCount(slot), 0);
    }
}

TEST_F(TcpSocketTest, MessagesQueuedInOneFrameGoOutInOneSend) {
    TestServer server;
    ConnectTo(server);
    Send(Payload(5, 1));
    Send(Payload(7, 2));
    // Read after both frames are queued, so the difference covers just the one Update below. The
    // two frames are 7 and 9 bytes, which gives the 16 the server waits for.
    const uint64_t before = socket.SendsStarted();
    socket.Update();
    ASSERT_TRUE(server.WaitForReceived(16));
    EXPECT_EQ(socket.SendsStarted(), before + 1);
    Bytes expected = Frame(Payload(5, 1));
    const Bytes second = Frame(Payload(7, 2));
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(server.Received(), expected);
}

// Holds the library's I/O thread until released, so the owner's side can be driven while no
// completion runs.
class IoHold {
  public:
    // The posted handler blocks the I/O thread until the promise is set. The lambda keeps its own
    // copy of the shared future, so the wait stays valid even if this object is gone before the
    // handler returns. The constructor does not wait for the handler to start.
    IoHold() {
        std::shared_future<void> released = release_.get_future().share();
        asio::post(detail::NetIoContext(), [released] { released.wait(); });
    }
    // Releasing here frees the I/O thread on every way out of the scope, including a failed
    // assertion or an exception; otherwise later completions would be stuck behind the wait.
    ~IoHold() { Release(); }
    void Release() {
        // Setting a promise twice throws, so an explicit release followed by the destructor has to
        // be a no-op the second time.
        if (!done_) {
            done_ = true;
            release_.set_value();
        }
    }

  private:
    std::promise<void> release_;
    bool done_ = false;
};

TEST_F(TcpSocketTest, BytesStagedWhileASendHoldsTheRightGoOutWithoutAnotherPump) {
    TestServer server;
    ConnectTo(server);
    // Move the stage's positions close to its end, so the held-up bytes wrap around it and
    // the second write can only start from the first one's completion.
    Bytes expected;
    // Leaves exactly one window's worth of space before the end of the stage: the first held frame
    // fills it, and the second continues at the start.
    const int lead = kTcpStageLen / TcpSocket::BUFFER_LEN - 1;
    for (int i = 0; i < lead; ++i) {
        Send(Payload(10238, static_cast<uint8_t>(i)));
        socket.Update();
        // Each round waits for its bytes to arrive, so the next frame finds room in the window and
        // the stage.
        ASSERT_TRUE(server.WaitForReceived(static_cast<size_t>(i + 1) * 10240));
        const Bytes frame = Frame(Payload(10238, static_cast<uint8_t>(i)));
        expected.insert(expected.end(), frame.begin(), frame.end());
    }
    // The server can have all the bytes before the sender's completion has run. Without this wait
    // the send right might still be held, and the count of started sends would not be settled.
    ASSERT_TRUE(PumpUntil([&] { return !socket.IsSending(); }, [] {}));
    const uint64_t before = socket.SendsStarted();
    {
        IoHold hold;
        for (int i = lead; i < lead + 2; ++i) {
            Send(Payload(10238, static_cast<uint8_t>(i)));
            socket.Update();  // stages the window; the first pump starts the (held) chain
            const Bytes frame = Frame(Payload(10238, static_cast<uint8_t>(i)));
            expected.insert(expected.end(), frame.begin(), frame.end());
        }
        EXPECT_TRUE(socket.IsSending());
        EXPECT_EQ(socket.SendHead(), socket.SendTail()) << "everything is staged";
    }
    // No Update follows the release, so the wrapped part can reach the server only if the first
    // write's completion starts the second write itself.
    ASSERT_TRUE(server.WaitForReceived(expected.size()));
    EXPECT_EQ(server.Received(), expected);
    EXPECT_EQ(socket.SendsStarted(), before + 2);  // up to the stage's end, then the rest
}

TEST_F(TcpSocketTest, FramesQueuedUnderAHeldSendKeepTheirOrderAcrossACompaction) {
    TestServer server;
    ConnectTo(server);
    std::vector<Bytes> payloads = {Payload(6000, 1), Payload(5000, 2), Payload(5000, 3)};
    {
        IoHold hold;
        Send(payloads[0]);
        // Moves the 6002 framed bytes to the stage, which empties the window but leaves its head
        // and tail at 6002.
        socket.Update();
        EXPECT_TRUE(socket.IsSending());
        // 6002 + 5002 would end at 11004, past 10240. As nothing is pending, compacting just sets
        // the positions back to 0.
        Send(payloads[1]);  // does not fit behind the tail: compacts under the held send
        EXPECT_EQ(socket.SendHead(), 0);
        Send(payloads[2]);
        EXPECT_EQ(socket.SendTail(), 2 * 5002);
        // The two queued frames take 10004 bytes, and 302 more would need 10306. Compaction cannot
        // help, because everything in the window is still unsent.
        EXPECT_THROW(Send(Payload(300)), BufferFullExcpetion);
    }
    // The last two frames are only in the window, not in the stage, so they need one more pump
    // after the release.
    socket.Update();
    Bytes expected;
    for (const Bytes& payload : payloads) {
        const Bytes frame = Frame(payload);
        expected.insert(expected.end(), frame.begin(), frame.end());
    }
    ASSERT_TRUE(server.WaitForReceived(expected.size()));
    EXPECT_EQ(server.Received(), expected);
}

TEST_F(TcpSocketTest, BacklogBeyondTheWindowAndTheStageArrivesInOrder) {
    TestServer server;
    ConnectTo(server);
    // Twice the window and the stage at once: the arrival stage fills, the receive chain stops
    // and the pump restarts it as the window is cut.
    std::vector<Bytes> sent;
    Bytes stream;
    for (int i = 0; stream.size() < 2 * static_cast<size_t>(TcpSocket::BUFFER_LEN + kTcpStageLen); ++i) {
        // The size varies with i % 7 and the second argument with i modulo 256, so neighbouring
        // frames differ and a lost or swapped one shows up in the comparison.
        sent.push_back(Payload(300 + static_cast<size_t>(i % 7), static_cast<uint8_t>(i)));
        const Bytes frame = Frame(sent.back());
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    ASSERT_GT(stream.size(), static_cast<size_t>(TcpSocket::BUFFER_LEN + kTcpStageLen));
    server.Send(stream);
    // The cutting inside Receive is what makes room again, so the rest of the stream can keep
    // moving through the stage and the window.
    EXPECT_EQ(Receive(sent.size()), sent);
    EXPECT_TRUE(socket.IsConnected());
}

TEST_F(TcpSocketTest, PartialFrameIsCutOnceItsLastByteArrives) {
    TestServer server;
    ConnectTo(server);
    server.Send({0, 3, 0xAA, 0xBB});
    // Waiting for the tail makes sure that all four bytes are in the window. An Empty result below
    // then means an incomplete frame, not bytes that are still on their way.
    ASSERT_TRUE(PumpUntil([&] { return socket.RecvTail() == 4; }, [&] { Tick(); }));
    ByteBuffer::Ptr buffer;
    EXPECT_EQ(socket.TryGetData(buffer), RecvDataResult::Empty);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(socket.GetMessageLen(), 0);
    server.Send({0xCC});
    EXPECT_EQ(Receive(1), (std::vector<Bytes>{{0xAA, 0xBB, 0xCC}}));
}

TEST_F(TcpSocketTest, FrameReachingTheEndOfTheReceiveBufferIsCompletedAfterCompaction) {
    TestServer server;
    ConnectTo(server);
    Bytes stream = Frame(Payload(10000, 1));
    const Bytes last = Frame(Payload(300, 5));
    stream.insert(stream.end(), last.begin(), last.end());
    server.Send(Bytes(stream.begin(), stream.begin() + TcpSocket::BUFFER_LEN));
    // Pumps without cutting until the window is full to its last byte: 10002 bytes of the first
    // frame and 238 of the second.
    ASSERT_TRUE(
        PumpUntil([&] { return socket.RecvTail() == TcpSocket::BUFFER_LEN; }, [&] { socket.Update(); }));

    ByteBuffer::Ptr buffer;
    ASSERT_EQ(socket.TryGetData(buffer), RecvDataResult::OK);
    EXPECT_EQ(buffer->ToArray(), Payload(10000, 1));
    EXPECT_EQ(socket.TryGetData(buffer), RecvDataResult::Empty);
    server.Send(Bytes(stream.begin() + TcpSocket::BUFFER_LEN, stream.end()));
    EXPECT_EQ(Receive(1), (std::vector<Bytes>{Payload(300, 5)}));
    // The 238 uncut bytes moved to the front and the last 64 followed them, which makes 302.
    // Without compaction there would have been no room behind the tail.
    EXPECT_EQ(socket.RecvTail(), 302);  // compacted to the start
    EXPECT_TRUE(socket.IsConnected());
}

TEST_F(TcpSocketTest, ExactFitFramesTravelBothWays) {
    TestServer server;
    server.SetEcho(true);
    ConnectTo(server);
    Send(Payload(10238, 4));
    // No Update has run yet, so the whole frame of 10238 + 2 bytes still sits in the window. The
    // pumps inside Receive send it and bring the echo back.
    EXPECT_EQ(socket.SendTail(), 10240);
    EXPECT_THROW(Send(Payload(1)), BufferFullExcpetion);  // nothing sent yet, so no room at all
    EXPECT_EQ(Receive(1), (std::vector<Bytes>{Payload(10238, 4)}));
}

TEST_F(TcpSocketTest, PeerClosingMidFrameShutsTheConnectionDown) {
    TestServer server;
    ConnectTo(server);
    // The header announces 5 payload bytes but only one follows, so the frame can never be
    // completed. The end of the stream then gives code 10058 and one exception event.
    server.Send({0, 5, 0xAA});
    server.CloseClient();
    PumpUntilShutDown();
    EXPECT_EQ(socket.SocketErrorCode(), 10058);
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "On Error State : Shutdown"));
    EXPECT_EQ(exceptions, 1);
}

// The end of the stream reaches the I/O thread while the frames in front of it may still wait
// to be cut on the main thread: each one is delivered, in order, before the shutdown.
TEST_F(TcpSocketTest, FramesSentJustBeforeThePeerClosesAreAllDelivered) {
    constexpr int kRuns = 25;
    const std::vector<Bytes> frames = {Payload(3, 1), Payload(700, 2), Payload(1, 3)};
    const Bytes wire = nettest::Concat({Frame(frames[0]), Frame(frames[1]), Frame(frames[2])});
    int delivered = 0;
    // The moment at which the end of the stream is seen relative to the pump differs from run to
    // run, so the exchange is repeated to meet more than one order.
    for (int run = 0; run < kRuns; ++run) {
        TestServer server;
        exceptions = 0;
        connects = 0;
        ConnectTo(server);
        server.Send(wire);
        server.CloseClient();
        std::vector<Bytes> received;
        bool cutAfterShutdown = false;
        ASSERT_TRUE(PumpUntil([&] { return socket.GetState() == SocketState::ShutDown && exceptions > 0; },
                              [&] {
                                  Tick();
                                  ByteBuffer::Ptr buffer;
                                  while (socket.TryGetData(buffer) == RecvDataResult::OK) {
                                      // Looks at the state right after each cut. Frames handed out
                                      // after the shutdown would still be complete and in order,
                                      // so comparing the list alone would not reveal them.
                                      cutAfterShutdown |= !socket.IsConnected();
                                      received.push_back(buffer->ToArray());
                                  }
                              }))
            << "run " << run;
        EXPECT_EQ(received, frames) << "run " << run;
        EXPECT_FALSE(cutAfterShutdown);
        EXPECT_EQ(socket.SocketErrorCode(), 10058);
        EXPECT_EQ(exceptions, 1);
        delivered += static_cast<int>(received.size());
    }
    EXPECT_EQ(delivered, kRuns * 3);
}

// The owner's wait wakes for bytes that arrive while it waits, returns at once for bytes
// already waiting, wakes for the peer's close, and otherwise times out.
TEST_F(TcpSocketTest, WaitForTrafficWakesForArrivalsAndTheEndOnly) {
    TestServer server;
    ConnectTo(server);
    Tick();  // starts the receive chain
    EXPECT_FALSE(socket.WaitForTraffic(20ms)) << "nothing is on its way";

    // Sends from another thread while this one is blocked in the wait. The 50 ms delay gives the
    // wait time to begin, and the 5 s limit is only an upper bound for a slow machine.
    auto later = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(50ms);
        server.Send(Frame(Payload(4, 9)));
    });
    EXPECT_TRUE(socket.WaitForTraffic(5s));
    later.get();
    // No Update has run since the bytes came in, so they still count as waiting traffic and even a
    // zero timeout reports them.
    EXPECT_TRUE(socket.WaitForTraffic(0ms)) << "the bytes wait for the next Update";
    EXPECT_EQ(Receive(1), std::vector<Bytes>{Payload(4, 9)});

    auto close = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(50ms);
        server.CloseClient();
    });
    // The close brings no bytes, yet it has to wake the owner too, so that its next pump can
    // notice the end.
    EXPECT_TRUE(socket.WaitForTraffic(5s));
    close.get();
    PumpUntilShutDown();
}

// A length field the cutter must refuse ends the connection with the length in the log, after
// every frame in front of it was delivered — also when the peer closes right after sending it.
TEST_F(TcpSocketTest, BadLengthFieldsEndTheConnectionWithTheLengthInTheLog) {
    struct Case {
        Bytes bytes;
        int32_t code;
        LogLevel level;
        const char* line;
        const char* stateLine;
    };
    // Zero and negative lengths are malformed and end with 10040, while positive ones too large
    // for the window end with 10058. The field is signed, so FF FE reads as -2 and 7F FF as 32767.
    // The FF FF case has no payload at all, which shows that the header alone is enough.
    const std::vector<Case> cases = {
        {{0, 0, 1},
         10040,
         LogLevel::Error,
         "TCP frame with invalid length field 0",
         "On Error State : MessageSize"},
        {{0xFF, 0xFE, 1},
         10040,
         LogLevel::Error,
         "TCP frame with invalid length field -2",
         "On Error State : MessageSize"},
        {{0xFF, 0xFF},
         10040,
         LogLevel::Error,
         "TCP frame with invalid length field -1",
         "On Error State : MessageSize"},
        {{0x27, 0xFF, 1},  // 10239: one byte more than the window can ever hold
         10058,
         LogLevel::Warning,
         "TCP frame of 10239 bytes can never fit the receive buffer of 10240 bytes",
         "On Error State : Shutdown"},
        {{0x7F, 0xFF, 1, 2, 3},
         10058,
         LogLevel::Warning,
         "TCP frame of 32767 bytes can never fit the receive buffer",
         "On Error State : Shutdown"},
    };
    // Each of the five fields runs with and without a good frame in front and with the peer
    // staying or closing, 20 connections in all. When the peer closes, the code must still be that
    // of the bad length and not be replaced by the end of the stream.
    for (const bool frameInFront : {false, true}) {
        for (const bool peerCloses : {false, true}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(engine::Concat(c.line, frameInFront ? ", after a frame" : "",
                                            peerCloses ? ", peer closes" : ""));
                RunBadLengthCase(c.bytes, frameInFront, peerCloses);
                EXPECT_EQ(socket.SocketErrorCode(), c.code);
                EXPECT_TRUE(log->Contains(c.level, c.line));
                EXPECT_TRUE(log->Contains(LogLevel::Warning, c.stateLine));
                EXPECT_EQ(exceptions, 1);
            }
        }
    }
}

TEST_F(TcpSocketTest, RefusedConnectionIsAnErrorStateWithoutEvent) {
    socket.SendConnect("127.0.0.1", TestServer::ClosedPort());
    ASSERT_TRUE(PumpUntil([&] { return socket.IsErrorState(); }, [&] { Tick(); }));
    // Flushes events once more after the error state is seen, so a connect or exception event
    // still in the queue would be counted and fail the check below.
    EventDispatcher::Update();
    EXPECT_EQ(socket.SocketErrorCode(), static_cast<int32_t>(SocketError::ConnectionRefused));
    EXPECT_EQ(SocketErrorName(socket.SocketErrorCode()), "ConnectionRefused");
    EXPECT_EQ(connects + exceptions, 0);
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "refused"));
    ByteBuffer::Ptr buffer;
    EXPECT_EQ(socket.TryGetData(buffer), RecvDataResult::Empty);
}

TEST_F(TcpSocketTest, HostThatDoesNotResolveShutsDownWithTheResolverError) {
    // Replaces the name lookup, so the test does not depend on a DNS server. Other hosts are
    // returned unchanged as their own address.
    TcpSocket::SetNameResolver([](const std::string& host) {
        TcpSocket::ResolveResult result;
        if (host == "no-such-host.test") {
            result.errorCode = static_cast<int32_t>(SocketError::HostNotFound);
            result.errorText = "Host not found (authoritative)";
        } else {
            result.addresses.push_back(host);
        }
        return result;
    });
    socket.SendConnect("no-such-host.test", 50001);
    // No pump runs between the call and this check: a failed lookup shuts the socket down inside
    // SendConnect. Its event is only queued, which is why the count of pending events is read
    // before the dispatcher runs.
    EXPECT_EQ(socket.GetState(), SocketState::ShutDown);
    EXPECT_EQ(socket.SocketErrorCode(), 11001);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Resolving no-such-host.test failed: Host not found"));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "On Error State : HostNotFound"));
    EXPECT_EQ(EventDispatcher::PendingCount(), 1);
    EventDispatcher::Update();
    EXPECT_EQ(exceptions, 1);
}

TEST_F(TcpSocketTest, StateMachineFromInitThroughReconnect) {
    TestServer server;
    // Hold the I/O thread so the Connecting state can be seen before the connect completes.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Blocks the I/O thread before the connect is started, so its completion cannot run until the
    // promise is set. The release has to come before the wait for IsConnected, which would
    // otherwise time out.
    asio::post(detail::NetIoContext(), [released] { released.wait(); });
    socket.SendConnect(server.Host(), server.Port());
    EXPECT_EQ(socket.GetState(), SocketState::Connecting);
    release.set_value();
    ASSERT_TRUE(PumpUntil([&] { return socket.IsConnected(); }, [&] { Tick(); }));

    socket.Shutdown();
    EXPECT_EQ(socket.GetState(), SocketState::ShutDown);
    EXPECT_TRUE(log->Contains(LogLevel::Info, "[info]Socket Shutdown!"));
    socket.Update();  // no pumps once shut down

    // Frames queued while shut down are dropped by the next connect.
    Send(Payload(4, 100));
    // A shut-down socket still accepts frames into its window: 4 + 2 bytes put the tail at 6.
    // SendConnect then empties the window, so they cannot leak into the new connection.
    EXPECT_EQ(socket.SendTail(), 6);
    socket.SendConnect(server.Host(), server.Port());
    EXPECT_EQ(socket.SendTail(), 0);
    ASSERT_TRUE(PumpUntil([&] { return connects == 2 && server.Accepted() == 2; }, [&] { Tick(); }));
    Send(Payload(3, 50));
    socket.Update();
    ASSERT_TRUE(server.WaitForReceived(5));
    // Only the five bytes queued after the reconnect arrive, so the six dropped ones never reached
    // the server.
    EXPECT_EQ(server.Received(), Frame(Payload(3, 50)));
    EXPECT_EQ(connects, 2);
}

TEST_F(TcpSocketTest, ShutdownAfterNotConnectedErrorOnlyDropsTheSocket) {
    TestServer server;
    ConnectTo(server);
    // With the not-connected code, the state changes and the event is queued, but the usual
    // shutdown line is not logged. The code stays readable after the shutdown until it is cleared
    // explicitly.
    socket.SetErrorState(10057);
    EXPECT_EQ(socket.GetState(), SocketState::ShutDown);
    EXPECT_EQ(socket.SocketErrorCode(), 10057);
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "On Error State : NotConnected"));
    EXPECT_FALSE(log->Contains("Socket Shutdown!"));
    socket.ClearSocketErrorCode();
    EXPECT_EQ(socket.SocketErrorCode(), 0);
    EventDispatcher::Update();
    EXPECT_EQ(exceptions, 1);
}

TEST(SocketErrorTest, NamesAndErrnoMapping) {
    EXPECT_EQ(SocketErrorName(10058), "Shutdown");
    EXPECT_EQ(SocketErrorName(10057), "NotConnected");
    // A number without a known name comes back as its decimal text, so a log line still shows
    // which code it was.
    EXPECT_EQ(SocketErrorName(12345), "12345");
    EXPECT_EQ(SocketErrorFromErrno(ECONNREFUSED), 10061);
    // A broken pipe and, further down, the end of the stream both map to 10058, so either way of
    // losing the peer is reported as Shutdown. A connection reset keeps its own code.
    EXPECT_EQ(SocketErrorFromErrno(EPIPE), 10058);
    EXPECT_EQ(SocketErrorFromErrno(ECONNRESET), 10054);
    EXPECT_EQ(SocketErrorFromErrno(0), 0);
    EXPECT_EQ(detail::MapSocketError(asio::error::host_not_found), 11001);
    EXPECT_EQ(detail::MapSocketError(asio::error::eof), 10058);
}
