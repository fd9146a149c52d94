/*
 * Checks that a network component on a scene node is driven by engine frames alone: the test steps
 * the runtime and makes no update call of its own. A real loopback server sends one framed
 * message, which passes through the decoder to the handler registered for its type.
 */
#include "net/driver/NetworkDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "net/ProtoUtil.h"
#include "tests/engine/runtime/EngineFixture.h"
#include "tests/net/NetTestUtil.h"
#include "tests/net/TestServer.h"

namespace DaxFramework {
namespace {

class Ping final : public ProtoBase {
public:
    explicit Ping(int32_t type) : ProtoBase(type) {}
    int32_t getSerializedSize() override { return 2; }
    void readFrom(ByteBuffer& buffer) override { protoType = buffer.ReadShort(); }
    void writeTo(ByteBuffer& buffer) override { buffer.WriteShort(static_cast<int16_t>(protoType)); }
};

class NetworkDriverTest : public engine::test::EngineFixture {};

TEST_F(NetworkDriverTest, FramesOfTheSceneConnectAndRouteMessages) {
    nettest::TestServer server;
    auto* driver = engine::Node::Create("Net")->AddComponent<NetworkDriver>();
    Network& network = driver->network();
    network.AddProtoDecoder([](ByteBuffer& buffer) -> std::shared_ptr<ProtoBase> {
        // The 0 is a placeholder: readFrom replaces it with the short from the buffer, here 5,
        // which selects the handler.
        auto proto = std::make_shared<Ping>(0);
        proto->readFrom(buffer);
        return proto;
    });
    std::vector<int> received;
    network.RegisterCmd(5, [&](const std::shared_ptr<ProtoBase>& proto) { received.push_back(proto->protoType); });
    network.StartTcp(server.Host(), server.Port());
    network.Connect();

    auto frame = [] { engine::Runtime::Step(1.0 / 30.0); };
    ASSERT_TRUE(nettest::PumpUntil([&] { return network.IsConnected(); }, frame));
    // The client can see its connection before the server's accept handler has run, and Send does
    // nothing without an accepted client.
    ASSERT_TRUE(server.WaitForClient());
    Ping ping(5);
    server.Send(nettest::Frame(ProtoUtil::Proto2Bytes(ping)));
    ASSERT_TRUE(nettest::PumpUntil([&] { return !received.empty(); }, frame));
    EXPECT_EQ(received, std::vector<int>{5});

    // Destroying the node ends the connection with it.
    engine::Object::DestroyImmediate(driver->node());
    frame();
}

}  // namespace
}  // namespace DaxFramework
