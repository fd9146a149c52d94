#pragma once

#include <memory>

#include "engine/scene/Behaviour.h"
#include "net/Network.h"
#include "net/NetworkPump.h"

namespace DaxFramework {

// Lets a game use the networking library from the scene: owns a Network and, once per
// frame, pumps its connection, routes its messages and drains the network event queue.
// The library itself stays free of the scene graph; this component is the only link.
class NetworkDriver : public engine::Behaviour {
    ENGINE_COMPONENT(NetworkDriver)

public:
    NetworkDriver() : network_(std::make_unique<Network>()), pump_(*network_) {}

    Network& network() { return *network_; }

    void Update() override { pump_.Tick(); }

private:
    std::unique_ptr<Network> network_;
    NetworkPump pump_;
};

}  // namespace DaxFramework
