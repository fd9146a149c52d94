/*
 * Rebuilds a row of clones under this node each time refresh is called. Children are matched by
 * name alone, so the names are what ties one run to the next.
 */
#include "ui/TvItemCloner.h"

#include "engine/reflect/Reflect.h"
#include "engine/scene/Node.h"
#include "engine/scene/ObjectFields.h"
#include "engine/scene/Transform.h"
#include "engine/serialize/Instantiate.h"

#include <string>

namespace {

void DestroyChild(engine::Transform* parent, const std::string& name) {
    if (engine::Transform* child = parent->Find(name)) {
        engine::Object::DestroyImmediate(child->node());
    }
}

}  // namespace

void TvItemCloner::refresh() {
    engine::Node* original = cloneItem.Get();
    // A count of 0 passes and removes the old clones; a negative one changes nothing.
    if (original == nullptr || itemCount < 0) {
        return;
    }
    engine::Transform* self = transform();
    // Counted before the loop adds clones. With five old clones and itemCount 3, the last loop
    // removes Item3 and Item4.
    const int before = self->childCount();
    for (int j = 0; j < itemCount; ++j) {
        const std::string name = "Item" + std::to_string(j);
        // The old clone goes at once, so the name is free before the new one takes it.
        DestroyChild(self, name);
        engine::Node* clone = engine::Instantiate(*original);
        clone->SetActive(true);
        clone->SetName(name);
        clone->transform()->SetParent(self, false);
        clone->transform()->SetLocalPosition({static_cast<float>(j * width), 0.0f, 0.0f});
    }
    for (int j = itemCount; j < before; ++j) {
        DestroyChild(self, "Item" + std::to_string(j));
    }
}

TV_REFLECT(TvItemCloner, "TvItemCloner", engine::Behaviour) {
    type.Field("itemCount", &TvItemCloner::itemCount)
        .Field("width", &TvItemCloner::width)
        .Field("cloneItem", &TvItemCloner::cloneItem)
        .Field("oldCount", &TvItemCloner::oldCount)
        .Field("oldItem", &TvItemCloner::oldItem);
}
