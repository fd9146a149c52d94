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
    const int itemCount = static_cast<int>(items.size());
    for (int i = count; i < itemCount; ++i) {
        if (engine::Node* item = items[static_cast<std::size_t>(i)].Get()) {
            item->SetActive(false);
        }
    }
    count = std::min(count, itemCount);
    for (int i = 0; i < count; ++i) {
        engine::Node* item = items[static_cast<std::size_t>(i)].Get();
        if (item == nullptr) {
            continue;
        }
        if (width >= 0) {
            item->transform()->SetLocalPosition({static_cast<float>(i * width), 0.0f, 0.0f});
        }
        item->SetActive(true);
    }
}

TV_REFLECT(NodeBar, "NodeBar", engine::Behaviour) {
    type.Field("width", &NodeBar::width).Field("count", &NodeBar::count).Field("items", &NodeBar::items);
}
