#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/WeakRef.h"

namespace engine {
class Node;
}

// Fills its node with itemCount clones of cloneItem, named "Item0", "Item1", ... and spaced width
// apart along x, replacing clones of those names and removing surplus ones.
class TvItemCloner final : public engine::Behaviour {
    ENGINE_COMPONENT(TvItemCloner)

  public:
    TvItemCloner() = default;

    int itemCount = 0;
    int width = 100;
    engine::WeakRef<engine::Node> cloneItem;
    // Kept for content; not used.
    int oldCount = 0;
    engine::WeakRef<engine::Node> oldItem;

    void refresh();
};
