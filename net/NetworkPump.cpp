/*
 * Messages are routed before queued events are dispatched in each tick.
 */
#include "net/NetworkPump.h"

#include "net/EventDispatcher.h"

namespace DaxFramework {

void NetworkPump::Tick() {
    network_.Update();
    EventDispatcher::Update();
}

}  // namespace DaxFramework
