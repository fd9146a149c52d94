#include "engine/ui/UiNodeParts.h"

#include "engine/scene/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectMask2D.h"

namespace engine {
namespace {

// A name match is confirmed by a cast, so a class elsewhere that happens to share the name is
// never taken for this one.
template <typename T>
bool Take(Component* component, std::string_view name, T*& slot) {
    if (name != T::kTypeName) {
        return false;
    }
    T* match = dynamic_cast<T*>(component);
    if (match && !slot) {
        slot = match;
    }
    return match != nullptr;
}

}  // namespace

UiNodeParts UiNodeParts::Of(const Node& node) {
    UiNodeParts parts;
    const auto& components = node.components();
    // [0] is the transform.
    for (std::size_t i = 1; i < components.size(); ++i) {
        Component* component = components[i].get();
        // The final classes by name; only what is left can be a graphic.
        const std::string_view name = component->TypeName();
        if (Take(component, name, parts.renderer) || Take(component, name, parts.canvas) ||
            Take(component, name, parts.group) || Take(component, name, parts.mask) ||
            Take(component, name, parts.rectMask)) {
            continue;
        }
        if (!parts.graphic) {
            parts.graphic = dynamic_cast<Graphic*>(component);
        }
    }
    return parts;
}

}  // namespace engine
