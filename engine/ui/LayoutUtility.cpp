/*
 * Answers what size a rect asks for along one axis by querying the layout elements on its node.
 * The size queries pass a getter to GetLayoutProperty, which picks one answer by priority, then by
 * size. Axis 0 reads widths, other values read heights.
 */
#include "engine/ui/LayoutUtility.h"

#include "engine/scene/Node.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/LayoutInterfaces.h"

#include <algorithm>
#include <climits>

namespace engine {

float LayoutUtility::GetLayoutProperty(const RectTransform* rect, Property property, float defaultValue) {
    // A null rect gives 0, whatever defaultValue is.
    if (!rect) {
        return 0.0f;
    }
    float best = defaultValue;
    // Starting this low lets the first real answer replace defaultValue even when it is smaller.
    int bestPriority = INT_MIN;
    for (const auto& component : rect->node()->components()) {
        auto* element = dynamic_cast<const ILayoutElement*>(component.get());
        if (!element || !component->isActiveAndEnabled()) {
            continue;
        }
        const int priority = element->layoutPriority();
        if (priority < bestPriority) {
            continue;
        }
        const float value = property(*element);
        // Skipped before bestPriority rises, so an element without an opinion doesn't hide a lower
        // one: -1 at priority 1 and 50 at priority 0 give 50.
        if (value < 0.0f) {
            continue;
        }
        // Equal priority: the larger answer wins.
        if (priority > bestPriority) {
            best = value;
            bestPriority = priority;
        } else if (value > best) {
            best = value;
        }
    }
    return best;
}

float LayoutUtility::GetMinSize(const RectTransform* rect, int axis) {
    return axis == 0 ? GetLayoutProperty(
                           rect, [](const ILayoutElement& e) { return e.minWidth(); }, 0.0f)
                     : GetLayoutProperty(
                           rect, [](const ILayoutElement& e) { return e.minHeight(); }, 0.0f);
}

float LayoutUtility::GetPreferredSize(const RectTransform* rect, int axis) {
    const float preferred =
        axis == 0 ? GetLayoutProperty(
                        rect, [](const ILayoutElement& e) { return e.preferredWidth(); }, 0.0f)
                  : GetLayoutProperty(
                        rect, [](const ILayoutElement& e) { return e.preferredHeight(); }, 0.0f);
    // The two sizes may come from different elements: a min of 80 and a preferred of 50 give 80.
    return std::max(GetMinSize(rect, axis), preferred);
}

float LayoutUtility::GetFlexibleSize(const RectTransform* rect, int axis) {
    return axis == 0 ? GetLayoutProperty(
                           rect, [](const ILayoutElement& e) { return e.flexibleWidth(); }, 0.0f)
                     : GetLayoutProperty(
                           rect, [](const ILayoutElement& e) { return e.flexibleHeight(); }, 0.0f);
}

}  // namespace engine
