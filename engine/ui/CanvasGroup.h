#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/ui/ICanvasRaycastFilter.h"

namespace engine {

class Node;

// Settings for a whole UI subtree: an alpha multiplied into every graphic below, whether the
// selectables below are interactable and whether the graphics below catch pointer ray casts.
// Groups nest (alphas multiply, any "no" wins) up to a group with ignoreParentGroups.
class CanvasGroup final : public Behaviour, public ICanvasRaycastFilter {
    ENGINE_COMPONENT(CanvasGroup)

  public:
    CanvasGroup() = default;

    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    bool IsRaycastLocationValid(glm::vec2 screenPoint, const Component* eventCamera) const override;

    // Product of the alphas of the enabled groups at and above node.
    static float InheritedAlpha(const Node* node);
    // False when an enabled group at or above node is not interactable.
    static bool AllowsInteraction(const Node* node);
};

}  // namespace engine
