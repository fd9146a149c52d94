#pragma once

#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"

namespace character_detail {

// Depth first, root first. A switched-off node (its own flag, so templates outside any loaded
// scene walk the same as live nodes) is left out with its subtree when skipSwitchedOff is set.
template <typename F>
void ForEachInTree(engine::Transform* root, bool skipSwitchedOff, F&& visit) {
    if (root == nullptr || (skipSwitchedOff && !root->node()->activeSelf())) {
        return;
    }
    visit(*root);
    for (int i = 0; i < root->childCount(); ++i) {
        ForEachInTree(root->GetChild(i), skipSwitchedOff, visit);
    }
}

}  // namespace character_detail
