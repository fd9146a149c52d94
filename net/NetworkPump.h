#pragma once

#include "net/Network.h"

namespace DaxFramework {

// Drives a Network once per frame for its owner: pumps the connection and routes its
// messages, then drains the event queue (connect, failure and UDP events). A scene
// component calls Tick() from its per-frame update.
class NetworkPump {
  public:
    explicit NetworkPump(Network& network) : network_(network) {}

    void Tick();

  private:
    Network& network_;
};

}  // namespace DaxFramework
