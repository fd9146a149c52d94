#include "ui/NodeBar.h"

#include "engine/reflect/Reflect.h"
#include "engine/scene/Node.h"
#include "engine/scene/ObjectFields.h"
#include "engine/scene/Transform.h"

void NodeBar::SetCount(int value) {
    count = value;
    Refresh();
}

void NodeBar::Refresh() {
    if (count < 0) {
        return;
    }
    // Showing or hiding an item runs its scripts' enable and disable hooks, which may take this
    // bar or its row away: each step checks both again.
    const engine::WeakRef<NodeBar> self(this);
    auto item = [&](int i) -> engine::Node* {
        return self.Get() != nullptr && i < static_cast<int>(items.size())
                   ? items[static_cast<std::size_t>(i)].Get()
                   : nullptr;
    };
    const int itemCount = static_cast<int>(items.size());
    for (int i = count; i < itemCount; ++i) {
        if (engine::Node* hidden = item(i)) {
            hidden->SetActive(false);
        }
    }
    if (self.Get() == nullptr) {
        return;
    }
    count = std::min(count, itemCount);
    for (int i = 0; i < count; ++i) {
        engine::Node* shown = item(i);
        if (shown == nullptr) {
            continue;
        }
        if (width >= 0) {
            // In floats: a wide spacing times the index must not overflow.
            shown->transform()->SetLocalPosition(
                {static_cast<float>(i) * static_cast<float>(width), 0.0f, 0.0f});
        }
        shown->SetActive(true);
    }
}

TV_REFLECT(NodeBar, "NodeBar", engine::Behaviour) {
    type.Field("width", &NodeBar::width).Field("count", &NodeBar::count).Field("items", &NodeBar::items);
}
