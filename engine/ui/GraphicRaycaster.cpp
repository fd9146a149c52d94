/*
 * Finds which graphics of a canvas lie under a pointer and appends a RaycastResult for each.
 * Raycast takes the draw order of the whole sorting root, walks it backwards, and keeps the
 * graphics that OwnerOf assigns to this raycaster. Survivors of the rect, filter and facing tests
 * are given a distance along the pointer ray. The priority methods and rootRaycaster supply the
 * values by which hits of different raycasters can be ordered.
 */
#include "engine/ui/GraphicRaycaster.h"

#include "engine/reflect/Reflect.h"
#include "engine/runtime/Screen.h"
#include "engine/scene/Node.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransformUtility.h"

#include <cmath>

namespace engine {

Canvas* GraphicRaycaster::canvas() const {
    return node() ? node()->GetComponent<Canvas>() : nullptr;
}

Component* GraphicRaycaster::eventCamera() const {
    Canvas* c = canvas();
    if (!c || c->renderMode() == RenderMode::ScreenSpaceOverlay) {
        return nullptr;
    }
    return c->rootCanvas()->worldCamera();
}

// Only overlay canvases report their sorting order here; other modes report theirs through
// renderOrderPriority. In each case the other method falls back to the base value.
int GraphicRaycaster::sortOrderPriority() const {
    Canvas* c = canvas();
    if (c && c->renderMode() == RenderMode::ScreenSpaceOverlay) {
        return c->sortingOrder();
    }
    return BaseRaycaster::sortOrderPriority();
}

int GraphicRaycaster::renderOrderPriority() const {
    Canvas* c = canvas();
    if (c && c->renderMode() != RenderMode::ScreenSpaceOverlay) {
        return c->sortingOrder();
    }
    return BaseRaycaster::renderOrderPriority();
}

// Falls back to this raycaster when the sorting root has none, or a disabled one, so the result is
// never null.
const BaseRaycaster* GraphicRaycaster::rootRaycaster() const {
    Canvas* c = canvas();
    if (!c) {
        return this;
    }
    GraphicRaycaster* root = c->sortingRoot()->node()->GetComponent<GraphicRaycaster>();
    return root && root->isActiveAndEnabled() ? root : this;
}

// A nested canvas whose raycaster is absent or disabled is passed over, and its graphics fall to
// the next canvas above that has an enabled one. Disabled canvases are passed over too. Null means
// no raycaster reports the graphic.
GraphicRaycaster* GraphicRaycaster::OwnerOf(const Graphic* graphic) {
    for (Transform* t = graphic->transform(); t; t = t->parent()) {
        Canvas* c = t->node()->GetComponent<Canvas>();
        if (!c || !c->isActiveAndEnabled()) {
            continue;
        }
        GraphicRaycaster* raycaster = t->node()->GetComponent<GraphicRaycaster>();
        if (raycaster && raycaster->isActiveAndEnabled()) {
            return raycaster;
        }
    }
    return nullptr;
}

void GraphicRaycaster::Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) {
    Canvas* c = canvas();
    if (!c || !c->isActiveAndEnabled()) {
        return;
    }
    const Component* camera = eventCamera();
    const glm::vec2 position = eventData.position;
    // Without a camera, positions are plain screen pixels, so a pointer outside the window can be
    // dropped early. The edges count as inside.
    if (!camera) {
        const float w = static_cast<float>(Screen::width());
        const float h = static_cast<float>(Screen::height());
        if (position.x < 0.0f || position.y < 0.0f || position.x > w || position.y > h) {
            return;
        }
    }
    // The list starts at the sorting root and can hold graphics of other raycasters; the OwnerOf
    // test below keeps them from being reported twice.
    const std::vector<Graphic*> order = c->sortingRoot()->CollectDrawOrder();
    const glm::vec3 viewForward = camera && RectTransformUtility::cameraBridge().forward
                                      ? RectTransformUtility::cameraBridge().forward(camera)
                                      : glm::vec3(0.0f, 0.0f, 1.0f);
    const Ray ray = RectTransformUtility::ScreenPointToRay(camera, position);
    // Walk from the top of the draw order down: results come out top-most first.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Graphic* graphic = *it;
        const CanvasRenderer* renderer = graphic->canvasRenderer();
        if (!graphic->raycastTarget() || (renderer && renderer->cull()) || OwnerOf(graphic) != this) {
            continue;
        }
        // The rect test comes first, which spares the climb through the parents' filters for
        // graphics the pointer misses.
        if (!RectTransformUtility::RectangleContainsScreenPoint(graphic->rectTransform(), position, camera) ||
            !graphic->Raycast(position, camera)) {
            continue;
        }
        const glm::vec3 graphicForward = graphic->transform()->rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
        // A graphic turned 180 degrees about y has forward (0, 0, -1), which against a view of (0,
        // 0, 1) gives -1 and is skipped. Edge-on graphics, with a product of 0, are skipped as
        // well.
        if (ignoreReversedGraphics && glm::dot(viewForward, graphicForward) <= 0.0f) {
            continue;
        }
        RaycastResult hit;
        hit.gameObject = graphic->node();
        hit.module = this;
        const float denominator = glm::dot(graphicForward, ray.direction());
        // Distance along the ray to the graphic's plane: with origin z 0, direction (0, 0, 1) and
        // an unrotated graphic at z 10 it is 10 / 1 = 10. A ray almost parallel to the plane would
        // divide by nearly zero, so it gets 0.
        const float planeDistance =
            std::fabs(denominator) > 1e-6f
                ? glm::dot(graphicForward, graphic->transform()->position() - ray.origin()) / denominator
                : 0.0f;
        // Overlay hits all lie on the screen: their distance is 0 so only draw order decides.
        hit.distance = camera ? planeDistance : 0.0f;
        hit.worldPosition = ray.GetPoint(planeDistance);
        hit.worldNormal = -graphicForward;
        hit.screenPosition = position;
        // Results are appended without clearing, so the index goes on counting from hits already
        // in the list.
        hit.index = static_cast<float>(results.size());
        hit.depth = graphic->depth();
        hit.sortingOrder = c->sortingOrder();
        results.push_back(hit);
    }
}

}  // namespace engine

TV_REFLECT(engine::GraphicRaycaster, "GraphicRaycaster", engine::BaseRaycaster) {
    type.Field("ignoreReversedGraphics", &GraphicRaycaster::ignoreReversedGraphics);
}
