/*
 * Answers alpha and interaction questions for a node by walking from it up through its ancestors
 * and combining the enabled groups found there; nothing is cached.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/reflect/Reflect.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"

namespace engine {
namespace {

// A false from visit ends the walk at once. A null node visits nothing, which leaves callers their
// defaults: alpha 1 and interaction allowed.
template <typename F>
void ForEachGroup(const Node* node, F visit) {
    for (Transform* t = node ? node->transform() : nullptr; t; t = t->parent()) {
        bool stop = false;
        for (CanvasGroup* group : t->node()->GetComponents<CanvasGroup>()) {
            if (!group->isActiveAndEnabled()) {
                continue;
            }
            if (!visit(*group)) {
                return;
            }
            // Stops after this node, not at this group, so its other groups still count.
            stop = stop || group->ignoreParentGroups;
        }
        if (stop) {
            return;
        }
    }
}

}  // namespace

bool CanvasGroup::IsRaycastLocationValid(glm::vec2, const Component*) const {
    return blocksRaycasts;
}

float CanvasGroup::InheritedAlpha(const Node* node) {
    float alpha = 1.0f;
    ForEachGroup(node, [&alpha](const CanvasGroup& g) {
        alpha *= g.alpha;
        return true;
    });
    return alpha;
}

bool CanvasGroup::AllowsInteraction(const Node* node) {
    bool allowed = true;
    ForEachGroup(node, [&allowed](const CanvasGroup& g) {
        // The first group that refuses ends the walk, so no later one can overwrite the false.
        allowed = g.interactable;
        return allowed;
    });
    return allowed;
}

}  // namespace engine

TV_REFLECT(engine::CanvasGroup, "CanvasGroup", engine::Behaviour) {
    type.Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}
