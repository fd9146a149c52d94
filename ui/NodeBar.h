#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/WeakRef.h"

#include <vector>

namespace engine {
class Node;
}

// Shows the first `count` nodes of a fixed row and hides the rest, optionally spacing the shown
// ones `width` apart along x. Nothing happens before the first SetCount.
class NodeBar final : public engine::Behaviour {
    ENGINE_COMPONENT(NodeBar)

  public:
    NodeBar() = default;

    // Spacing along x; negative leaves the positions alone.
    int width = -1;
    int count = 0;
    std::vector<engine::WeakRef<engine::Node>> items;

    // A count past the row is stored as the row's length; a negative one changes nothing.
    void SetCount(int value);

  private:
    void Refresh();
};
