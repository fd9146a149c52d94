/*
 * Runs Network against a TestServer, and its UDP side against a second socket in the same process.
 * Incoming frames go from the socket through the decoder to the handler registered for their
 * command; outgoing messages are encoded, framed and queued in the send buffer. Handlers run only
 * when the test pumps, so the tests tick until a condition holds instead of sleeping. StartTcp has
 * to come before Connect, and a message has to be sent after the connection stands to reach the
 * server.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "net/EventDispatcher.h"
#include "net/NetAction.h"
#include "net/NetHelper.h"
#include "net/Network.h"
#include "net/NetworkPump.h"
#include "net/ProtoUtil.h"
#include "net/SysEvent.h"
#include "tests/net/NetTestUtil.h"
#include "tests/net/TestServer.h"

using namespace DaxFramework;
using engine::LogLevel;
using nettest::Bytes;
using nettest::Frame;
using nettest::Payload;
using nettest::PumpUntil;
using nettest::TestServer;

namespace {

// Payload: the command id as a short, then a text.
class TextProto : public ProtoBase {
  public:
    explicit TextProto(int32_t type, std::string value = {}) : ProtoBase(type), text(std::move(value)) {}
    // Two bytes for the command, two for the text's length, then its UTF-8 bytes, not its
    // characters. The text "h\xC3\xA9" has two characters but three bytes, which gives 7.
    int32_t getSerializedSize() override { return 2 + 2 + ProtoUtil::GetUTF8Length(text); }
    // Reads the fields in the order writeTo puts them; the two have to change together.
    void readFrom(ByteBuffer& buff) override {
        protoType = buff.ReadShort();
        text = buff.ReadUTF8String();
    }
    void writeTo(ByteBuffer& buff) override {
        buff.WriteShort(protoType);
        buff.WriteUTF8String(text);
    }
    std::string text;
};

// Only peeks at the command. The reset puts the reader back to the start, because readFrom reads
// the command again; without it, the text's length would be taken for the command.
std::shared_ptr<ProtoBase> Decode(ByteBuffer& buffer) {
    buffer.MarkReaderIndex();
    const int16_t cmd = buffer.ReadShort();
    buffer.ResetReaderIndex();
    // Command 99 stands for a message that cannot be decoded, for the test of failures.
    if (cmd == 99) {
        throw std::runtime_error("cannot decode");
    }
    auto proto = std::make_shared<TextProto>(cmd);
    proto->readFrom(buffer);
    return proto;
}

// The bytes a message should have on the wire: its encoding behind the 2-byte length. Used both as
// input from the server and as the expected output of SendTcp.
Bytes TextFrame(int16_t cmd, const std::string& text) {
    TextProto proto(cmd, text);
    return Frame(ProtoUtil::Proto2Bytes(proto));
}

class NetworkTest : public nettest::NetFixture {
  protected:
    void SetUp() override {
        // The base goes first: it drains late I/O and notes how many pooled buffers are in use,
        // against which TearDown compares.
        NetFixture::SetUp();
        network.AddProtoDecoder(Decode);
    }

    // Waits for both ends, since the client may see the connection before the server has accepted
    // it. A failed ASSERT here leaves only this helper, and the test body carries on.
    void ConnectTo(TestServer& server) {
        network.StartTcp(server.Host(), server.Port());
        network.Connect();
        ASSERT_TRUE(PumpUntil([&] { return network.IsConnected(); }, [&] { pump.Tick(); }));
        ASSERT_TRUE(server.WaitForClient());
    }

    engine::ScopedLogCapture log;
    Network network;
    // Built from `network`, so it has to be declared after it; members are destroyed in reverse,
    // which ends the pump before the network.
    NetworkPump pump{network};
};

}  // namespace

TEST_F(NetworkTest, RoutesMessagesByCommandInArrivalOrder) {
    TestServer server;
    ConnectTo(server);
    std::vector<std::string> first;
    std::vector<std::string> second;
    network.RegisterCmd(
        1, [&](const std::shared_ptr<ProtoBase>& p) { first.push_back(static_cast<TextProto&>(*p).text); });
    // A second handler for the same command is turned away with an Info message and the first one
    // stays, so `second` remains empty.
    network.RegisterCmd(
        1, [&](const std::shared_ptr<ProtoBase>& p) { second.push_back(static_cast<TextProto&>(*p).text); });
    EXPECT_TRUE(log->Contains(LogLevel::Info, "the cmd is exists."));

    // Three frames in one write, plus one for a command nobody handles.
    Bytes batch = TextFrame(1, "a");
    for (const Bytes& frame : {TextFrame(7, "unhandled"), TextFrame(1, "b"), TextFrame(1, "c")}) {
        batch.insert(batch.end(), frame.begin(), frame.end());
    }
    server.Send(batch);
    // Updates the socket alone, so the frames gather in the receive buffer without being handled.
    // On a fresh connection its tail equals the batch size once everything has arrived.
    ASSERT_TRUE(
        PumpUntil([&] { return network.GetTcpSocket()->RecvTail() == static_cast<int32_t>(batch.size()); },
                  [&] { network.GetTcpSocket()->Update(); }));
    network.Update();  // all three arrived: handled in this one call
    EXPECT_EQ(first, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(second.empty());

    network.RemoveCmd(1);
    server.Send(TextFrame(1, "d"));
    // An ignored message leaves nothing to wait for, so a fixed number of ticks gives it the
    // chance to arrive.
    for (int i = 0; i < 20; ++i) {
        pump.Tick();
    }
    EXPECT_EQ(first.size(), 3u);
}

TEST_F(NetworkTest, FailingDecoderOrHandlerIsLoggedAndTheNextMessageStillArrives) {
    TestServer server;
    ConnectTo(server);
    std::vector<std::string> seen;
    network.RegisterCmd(
        1, [&](const std::shared_ptr<ProtoBase>& p) { seen.push_back(static_cast<TextProto&>(*p).text); });
    network.RegisterCmd(
        2, [](const std::shared_ptr<ProtoBase>&) { throw std::runtime_error("handler failed"); });
    // The good message comes last, so seeing "z" shows that the three failures before it neither
    // stopped the handling nor cost the connection.
    Bytes batch = TextFrame(99, "x");
    // Frame({0, 1}) carries command 1 and nothing else. Decode can peek at the command, but
    // readFrom then looks for the text's length at position 2, where the data ends.
    for (const Bytes& frame : {TextFrame(2, "y"), Frame({0, 1}), TextFrame(1, "z")}) {
        batch.insert(batch.end(), frame.begin(), frame.end());
    }
    server.Send(batch);
    ASSERT_TRUE(PumpUntil([&] { return !seen.empty(); }, [&] { pump.Tick(); }));
    EXPECT_EQ(seen, (std::vector<std::string>{"z"}));
    // The type is logged as -1 while there is no decoded message to take it from. A failing
    // handler has one, hence the 2 below.
    EXPECT_TRUE(log->Contains(LogLevel::Error, "cannot decode protoType:-1"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "handler failed protoType:2"));
    // A payload too short for its own fields: the buffer's refusal is reported like any error.
    EXPECT_TRUE(log->Contains(LogLevel::Error, "passes the write position 2 protoType:-1"));
    EXPECT_TRUE(network.IsConnected());
}

TEST_F(NetworkTest, SendTcpFramesMessagesInCallOrder) {
    TestServer server;
    ConnectTo(server);
    TextProto hello(5, "hello");
    // The text is five characters but six bytes, so a length counted in characters would break the
    // frame.
    TextProto world(6, "w\xC3\xB6rld");
    network.SendTcp(hello);
    network.SendTcp(world);
    // Both messages are only queued until this tick.
    pump.Tick();
    Bytes expected = TextFrame(5, "hello");
    const Bytes second = TextFrame(6, "w\xC3\xB6rld");
    expected.insert(expected.end(), second.begin(), second.end());
    ASSERT_TRUE(server.WaitForReceived(expected.size()));
    EXPECT_EQ(server.Received(), expected);
}

// Says it writes `said` bytes, writes `wrote` (fixed-width ints), and can send another
// message from inside writeTo.
class SizedProto : public ProtoBase {
  public:
    SizedProto(int32_t said, int32_t wrote) : ProtoBase(7), said_(said), wrote_(wrote) {}
    // May differ on purpose from what writeTo produces, to show which of the two sizes counts.
    int32_t getSerializedSize() override { return said_; }
    void readFrom(ByteBuffer&) override {}
    void writeTo(ByteBuffer& buff) override {
        // Sends another message while this one's buffer is still being filled, so two messages are
        // under construction at once. If both used one buffer, the inner would overwrite or mix
        // with the outer.
        if (nested != nullptr) {
            network->SendTcp(*nested);
        }
        // Whole ints only: 200 bytes are 50 ints, 20 bytes are 5.
        for (int32_t i = 0; i < wrote_ / 4; ++i) {
            buff.WriteInt(i);
        }
    }
    // Neither pointer is owned. Whoever sets `nested` has to set `network` too, as writeTo uses it
    // without a check, and both must outlive the send.
    Network* network = nullptr;
    ProtoBase* nested = nullptr;

  private:
    int32_t said_;
    int32_t wrote_;
};

TEST_F(NetworkTest, MessageBuffersBehaveAsPooledOnesOfTheSizeTheMessageGives) {
    TestServer server;
    ConnectTo(server);
    // Capacity 16 for a 4-byte message, as GetFromPool(4) gives: a 20-byte write fails even
    // after a larger message was sent, and queues nothing.
    SizedProto large(200, 200);
    network.SendTcp(large);
    // Five ints need 20 bytes, so the fifth passes the capacity of 16.
    SizedProto lying(4, 20);
    const int32_t tail = network.GetTcpSocket()->SendTail();
    EXPECT_THROW(network.SendTcp(lying), ByteBufferError);
    // An unchanged tail proves that no part of the failed message, not even its length, was left
    // in the send buffer to upset the frames after it.
    EXPECT_EQ(network.GetTcpSocket()->SendTail(), tail);
    SizedProto filling(4, 16);  // within the capacity: sent as written
    network.SendTcp(filling);

    // A message sent from inside another's writeTo goes out first, as with pooled buffers.
    SizedProto inner(4, 4);
    SizedProto outer(8, 8);
    outer.network = &network;
    outer.nested = &inner;
    network.SendTcp(outer);
    pump.Tick();
    // Each payload plus its 2-byte length: 200, 16, 4 and 8 bytes. The failed message adds
    // nothing.
    const size_t total = 202 + 18 + 6 + 10;
    ASSERT_TRUE(server.WaitForReceived(total));
    const Bytes received = server.Received();
    EXPECT_EQ(received.size(), total);
    // The frame of `filling` starts behind the first 202 bytes. Its length is the 16 bytes
    // written, not the 4 the message announced.
    EXPECT_EQ(Bytes(received.begin() + 202, received.begin() + 204), (Bytes{0, 16}));
    // At 202 + 18 = 220 comes the inner message with its single 0, then the outer with 0 and 1.
    EXPECT_EQ(Bytes(received.begin() + 220, received.end()),
              nettest::Concat({Frame({0, 0, 0, 0}), Frame({0, 0, 0, 0, 0, 0, 0, 1})}));
}

TEST_F(NetworkTest, StartTcpTwiceKeepsTheFirstEndpointAndFramesBeforeConnectAreDropped) {
    TestServer server;
    network.StartTcp(server.Host(), server.Port());
    network.StartTcp("127.0.0.2", 1);
    EXPECT_TRUE(log->Contains("TCP Socket has been started."));
    EXPECT_EQ(network.ServerPort(), server.Port());
    TextProto early(1, "early");
    network.SendTcp(early);
    // The early message is accepted into the send buffer, so it is connecting that discards it.
    // The server later receives the frame of "late" alone.
    EXPECT_GT(network.GetTcpSocket()->SendTail(), 0);
    network.Connect();
    EXPECT_TRUE(log->Contains("---> Connect..."));
    ASSERT_TRUE(PumpUntil([&] { return network.IsConnected(); }, [&] { pump.Tick(); }));
    TextProto late(1, "late");
    network.SendTcp(late);
    pump.Tick();
    const Bytes expected = TextFrame(1, "late");
    ASSERT_TRUE(server.WaitForReceived(expected.size()));
    EXPECT_EQ(server.Received(), expected);
    network.Disconnect();
    EXPECT_TRUE(log->Contains("---> Disconnect..."));
    // True without another tick: the state changes within Disconnect itself.
    EXPECT_FALSE(network.IsConnected());
}

TEST_F(NetworkTest, OperationsBeforeStartAreRefusedWithAnError) {
    TextProto proto(1, "x");
    network.Connect();
    network.Disconnect();
    network.SendTcp(proto);
    network.SendUdp(Bytes{1});
    network.Update();
    EXPECT_FALSE(network.IsConnected());
    // Connect, Disconnect, SendTcp and SendUdp log one error each. Update is silent, as it may
    // well be called each frame before anything is started.
    EXPECT_EQ(log->Messages(LogLevel::Error).size(), 4u);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Network.SendTcp refused: the TCP socket is not started"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Network.SendUdp refused: the UDP socket is not started"));
}

TEST_F(NetworkTest, EditorModeLogsTheEndpointTried) {
    Network::SetEditorModeProvider([] { return true; });
    network.StartTcp("127.0.0.1", 4321);
    // The provider is static and would otherwise stay set for the tests that follow.
    Network::SetEditorModeProvider(nullptr);
    EXPECT_TRUE(log->Contains("Try 127.0.0.1:4321"));
}

TEST_F(NetworkTest, UdpSendsToTheRemoteAndRepliesComeBackAsEvents) {
    // Port 0 lets the system pick a free one; Host().port then gives the real port.
    UdpSocket server("127.0.0.1", 0);
    std::vector<UdpStateData> atServer;
    std::vector<UdpStateData> atClient;
    server.Start();
    network.StartUdp("127.0.0.1", server.Host().port);
    network.StartUdp("127.0.0.1", 1);
    EXPECT_TRUE(log->Contains("UDP Socket has been started."));
    ASSERT_NE(network.GetUdpSocket(), nullptr);
    network.GetUdpSocket()->Start();
    // Both sockets live in this process and raise the same event, so the handler sorts by sender:
    // a datagram from the server's port was received by the client.
    EventDispatcher::RegisterCommonEvent(SysEvent::SYS_UDP_RECV_DATA, [&](const EventData& data) {
        const auto& datagram = std::any_cast<const UdpStateData&>(data);
        (datagram.remote.port == server.Host().port ? atClient : atServer).push_back(datagram);
    });
    network.SendUdp(Bytes{4, 5});
    ASSERT_TRUE(PumpUntil([&] { return atServer.size() == 1; }, [&] { pump.Tick(); }));
    EXPECT_EQ(atServer[0].data, (Bytes{4, 5}));
    // The client's port is not set anywhere in the test, so the reply goes to the sender address
    // that came with the datagram.
    server.Send(Bytes{6}, atServer[0].remote);
    ASSERT_TRUE(PumpUntil([&] { return atClient.size() == 1; }, [&] { pump.Tick(); }));
    EXPECT_EQ(atClient[0].data, (Bytes{6}));
}

TEST_F(NetworkTest, StartUdpRefusesARemoteItCouldNeverSendTo) {
    // In turn a name instead of a numeric address, an empty address, a port just above the 16-bit
    // range, one below it, and a malformed IPv6 address.
    const std::vector<std::pair<std::string, int32_t>> refused = {
        {"localhost", 5000}, {"", 5000}, {"127.0.0.1", 65536}, {"127.0.0.1", -1}, {"::1::", 1}};
    for (const auto& [ip, port] : refused) {
        // Without this, the error of an earlier round would satisfy the check below.
        log->Clear();
        network.StartUdp(ip, port);
        EXPECT_EQ(network.GetUdpSocket(), nullptr) << ip << ":" << port;
        EXPECT_TRUE(log->Contains(LogLevel::Error, "Network.StartUdp refused: ")) << ip << ":" << port;
    }
    // Nothing was started, so a good endpoint still starts the socket.
    network.StartUdp("::1", 5000);
    ASSERT_NE(network.GetUdpSocket(), nullptr);
    EXPECT_EQ(network.RemoteEndpoint(), (UdpEndpoint{"::1", 5000}));
}

// Uses the helper's static network instead of the fixture's. The first two checks need untouched
// defaults, which is why the last line puts them back.
TEST(NetHelperTest, DefaultEndpointIsASetting) {
    EXPECT_EQ(NetHelper::DefaultHost(), "127.0.0.1");
    EXPECT_EQ(NetHelper::DefaultPort(), 50001);
    // Twice, each time with another server: the helper's one network outlives the first.
    for (int round = 0; round < 2; ++round) {
        TestServer server;
        NetHelper::SetDefaultEndpoint(server.Host(), server.Port());
        NetHelper::Connect();
        EXPECT_TRUE(PumpUntil([] { return NetHelper::IsConnected(); }, [] { NetHelper::Update(); }))
            << "round " << round;
        EXPECT_EQ(NetHelper::network().ServerPort(), server.Port());
        NetHelper::network().Disconnect();
        // Lets the helper settle before the next round's Connect. The result is ignored, as this
        // is only tidying up.
        PumpUntil([] { return !NetHelper::IsConnected(); }, [] { NetHelper::Update(); });
    }
    NetHelper::SetDefaultEndpoint("127.0.0.1", 50001);
}

TEST(ProtoUtilTest, BytesAndBase64RoundTrip) {
    TextProto proto(3, "h\xC3\xA9");
    const Bytes bytes = ProtoUtil::Proto2Bytes(proto);
    EXPECT_EQ(bytes, (Bytes{0, 3, 0, 3, 'h', 0xC3, 0xA9}));
    const std::string text = ProtoUtil::Proto2String(proto);
    // Seven bytes are two groups of three and one left over, hence the two padding signs.
    EXPECT_EQ(text, "AAMAA2jDqQ==");
    TextProto back(0);
    ProtoUtil::String2Proto(text, back);
    EXPECT_EQ(back.protoType, 3);
    EXPECT_EQ(back.text, "h\xC3\xA9");
    TextProto untouched(8, "keep");
    // No text at all is accepted and leaves the message as it was, unlike malformed text, which
    // throws.
    ProtoUtil::String2Proto(std::nullopt, untouched);
    EXPECT_EQ(untouched.text, "keep");
    EXPECT_THROW(ProtoUtil::String2Proto(std::string("AA$="), untouched), std::invalid_argument);
    // The text's length is cut off after its first byte.
    EXPECT_THROW(ProtoUtil::Bytes2Proto(Bytes{0, 1, 0}, untouched), ByteBufferError);
    // Lengths 0 to 3 cover an empty input and each kind of ending: two padding signs, one, and
    // none.
    for (const std::string& sample :
         {std::string(""), std::string("f"), std::string("fo"), std::string("foo")}) {
        const Bytes raw(sample.begin(), sample.end());
        EXPECT_EQ(ProtoUtil::FromBase64(ProtoUtil::ToBase64(raw)), raw);
    }
    EXPECT_EQ(ProtoUtil::ToBase64(Bytes{'f', 'o'}), "Zm8=");
}

TEST(ProtoBaseTest, TypeKeepsTheLow16BitsAndNetActionIsARecord) {
    TextProto proto(0x12345);
    // 0x12345 needs 17 bits; the top one is cut off.
    EXPECT_EQ(proto.protoType, 0x2345);
    NetAction action(std::make_shared<TextProto>(1), 7);
    EXPECT_EQ(action.type, 7);
    EXPECT_EQ(action.proto->protoType, 1);
}
