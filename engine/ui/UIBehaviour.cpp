/*
 * Keeps one static list of enabled UI components and finds rect size changes by comparing each
 * component's current size with the one stored in lastSize_. OnEnable enters a component and
 * records its starting size, OnDisable or the destructor takes it out, and NotifyDimensionChanges
 * compares. The tracked_ flag mirrors membership in the list, so repeated OnEnable calls cannot
 * enter a component twice.
 */
#include "engine/ui/UIBehaviour.h"

#include "engine/reflect/Reflect.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/WeakRef.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>

namespace engine {
namespace {

std::vector<UIBehaviour*>& Tracked() {
    static std::vector<UIBehaviour*> list;
    return list;
}

// A missing rect counts as size zero, so a component without a RectTransform can still be
// compared.
glm::vec2 SizeOf(const RectTransform* rect) {
    return rect ? rect->rect().size() : glm::vec2(0.0f);
}

}  // namespace

RectTransform* EnsureRectTransform(Node* node) {
    if (!node) {
        return nullptr;
    }
    if (auto* rect = dynamic_cast<RectTransform*>(node->transform())) {
        return rect;
    }
    return node->AddComponent<RectTransform>();
}

UIBehaviour::~UIBehaviour() {
    if (tracked_) {
        std::erase(Tracked(), this);
    }
}

RectTransform* UIBehaviour::rectTransform() const {
    return node() ? dynamic_cast<RectTransform*>(node()->transform()) : nullptr;
}

void UIBehaviour::Awake() {
    EnsureRectTransform(node());
}

void UIBehaviour::OnEnable() {
    UiSystem::EnsureInstalled();
    // Taken anew at each enable, so a size change made while the component was disabled is not
    // reported later.
    lastSize_ = SizeOf(rectTransform());
    if (!tracked_) {
        Tracked().push_back(this);
        tracked_ = true;
    }
}

void UIBehaviour::OnDisable() {
    if (tracked_) {
        std::erase(Tracked(), this);
        tracked_ = false;
    }
}

void UIBehaviour::NotifyDimensionChanges() {
    // A handler may enable, disable or destroy others: walk weak copies and skip those that left.
    std::vector<WeakRef<UIBehaviour>> list(Tracked().begin(), Tracked().end());
    for (const WeakRef<UIBehaviour>& ref : list) {
        UIBehaviour* behaviour = ref.Get();
        if (!behaviour || !behaviour->tracked_) {
            continue;
        }
        const glm::vec2 size = SizeOf(behaviour->rectTransform());
        if (size != behaviour->lastSize_) {
            // Stored before the call, so a handler that starts another check does not get the same
            // change again.
            behaviour->lastSize_ = size;
            behaviour->OnRectTransformDimensionsChange();
        }
    }
}

}  // namespace engine

TV_REFLECT(engine::UIBehaviour, "UIBehaviour", engine::Behaviour) {}
