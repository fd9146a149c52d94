// Util: lookups and clean-up of scene nodes.
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "shell/Util.h"

namespace TvFramework {

engine::Node* Util::Child(engine::Transform* go, std::string_view subnode) {
    if (go == nullptr) {
        return nullptr;
    }
    // Find yields a transform, while callers expect the node that owns it; a failed lookup stays
    // null.
    engine::Transform* found = go->Find(subnode);
    return found ? found->node() : nullptr;
}

engine::Node* Util::Child(engine::Node* go, std::string_view subnode) {
    return go ? Child(go->transform(), subnode) : nullptr;
}

// A root has no parent, and Child's own null check turns that into a null result.
engine::Node* Util::Peer(engine::Transform* go, std::string_view subnode) {
    return go ? Child(go->parent(), subnode) : nullptr;
}

engine::Node* Util::Peer(engine::Node* go, std::string_view subnode) {
    return go ? Peer(go->transform(), subnode) : nullptr;
}

void Util::ClearChild(engine::Transform* go) {
    if (go == nullptr) {
        return;
    }
    // Counting down keeps the remaining indexes valid even if a child left the list at once; three
    // children are visited as 2, 1, 0.
    for (int i = go->childCount() - 1; i >= 0; --i) {
        engine::Object::Destroy(go->GetChild(i)->node());
    }
}

}  // namespace TvFramework
