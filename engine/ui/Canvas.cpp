/*
 * Tracks enabled canvases, resolves which settings a nested canvas takes from the canvases above
 * it, and fits root screen-space canvases to the screen. Each canvas stores its own values, but
 * several getters read those of the root or sorting root, found by walking up the parents on every
 * call, so reparenting needs no cache update. Changes to mode, camera or scale place the canvas
 * again at once, and collecting the draw order also numbers the graphics.
 */
#include "engine/ui/Canvas.h"

#include "engine/reflect/Reflect.h"
#include "engine/runtime/Screen.h"
#include "engine/scene/Node.h"
#include "engine/scene/ObjectFields.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIBehaviour.h"
#include "engine/ui/UiNodeParts.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>

namespace engine {
namespace {

std::vector<Canvas*>& Enabled() {
    static std::vector<Canvas*> list;
    return list;
}

// Visits a node before its children, so a graphic's depth is its index in the list: a panel with
// two labels below it gets 0, and the labels 1 and 2. An inactive node ends the walk for its whole
// subtree, while a node without an enabled graphic takes no number. The isStart flag lets a canvas
// with overrideSorting walk its own node, where the same canvas met further down is skipped.
void Walk(Transform* t, bool isStart, std::vector<Graphic*>& out) {
    Node* node = t->node();
    if (!node->activeInHierarchy()) {
        return;
    }
    const UiNodeParts parts = UiNodeParts::Of(*node);
    if (!isStart && parts.canvas && parts.canvas->isActiveAndEnabled() && parts.canvas->overrideSorting()) {
        return;  // draws on its own
    }
    if (Graphic* graphic = parts.graphic; graphic && graphic->isActiveAndEnabled()) {
        graphic->SetDepth(static_cast<int>(out.size()));
        out.push_back(graphic);
    }
    for (int i = 0; i < t->childCount(); ++i) {
        Walk(t->GetChild(i), false, out);
    }
}

template <typename T>
void SetIfChanged(const T& current, const T& wanted, auto&& set) {
    if (current != wanted) {
        set(wanted);
    }
}

}  // namespace

// Covers a canvas destroyed while still listed, which would otherwise leave a dangling pointer in
// the list.
Canvas::~Canvas() {
    if (listed_) {
        std::erase(Enabled(), this);
    }
}

// UpdateRootPlacement does nothing on a node without a RectTransform.
void Canvas::Awake() {
    EnsureRectTransform(node());
}

void Canvas::OnEnable() {
    UiSystem::EnsureInstalled();
    if (!listed_) {
        Enabled().push_back(this);
        listed_ = true;
    }
    // Places the canvas right away instead of leaving it unplaced until the next UI pass.
    UpdateRootPlacement();
}

void Canvas::OnDisable() {
    if (listed_) {
        std::erase(Enabled(), this);
        listed_ = false;
    }
}

const std::vector<Canvas*>& Canvas::allCanvases() {
    return Enabled();
}

Canvas* Canvas::parentCanvas() const {
    // The search starts above this node. Disabled canvases on the way are passed over, so a canvas
    // below a disabled one belongs to the next enabled one, or becomes a root itself.
    Transform* parent = node() && transform() ? transform()->parent() : nullptr;
    for (; parent; parent = parent->parent()) {
        if (Canvas* canvas = parent->node()->GetComponent<Canvas>(); canvas && canvas->isActiveAndEnabled()) {
            return canvas;
        }
    }
    return nullptr;
}

bool Canvas::isRootCanvas() const {
    return parentCanvas() == nullptr;
}

Canvas* Canvas::rootCanvas() const {
    const Canvas* canvas = this;
    while (Canvas* parent = canvas->parentCanvas()) {
        canvas = parent;
    }
    return const_cast<Canvas*>(canvas);
}

// Climbs until a canvas overrides sorting or has no parent canvas. If C lies in B and B in A, and
// only B overrides, then C and B both resolve to B, and A to itself.
Canvas* Canvas::sortingRoot() const {
    const Canvas* canvas = this;
    while (!canvas->overrideSorting_) {
        Canvas* parent = canvas->parentCanvas();
        if (!parent) {
            break;
        }
        canvas = parent;
    }
    return const_cast<Canvas*>(canvas);
}

RenderMode Canvas::renderMode() const {
    return rootCanvas()->renderMode_;
}

// Stores the mode on this canvas even when it is nested; renderMode() then still reports the
// root's, and the stored one counts once this canvas is a root.
void Canvas::SetRenderMode(RenderMode mode) {
    renderMode_ = mode;
    UpdateRootPlacement();
}

void Canvas::SetWorldCamera(Component* camera) {
    worldCamera_ = camera;
    UpdateRootPlacement();
}

int Canvas::sortingOrder() const {
    return sortingRoot()->sortingOrder_;
}

float Canvas::scaleFactor() const {
    return rootCanvas()->scaleFactor_;
}

void Canvas::SetScaleFactor(float factor) {
    // Written as a negation so that NaN is refused along with zero and negatives. This keeps the
    // division by the scale in UpdateRootPlacement valid. The comparison uses this canvas's own
    // factor, not the root's.
    if (!(factor > 0.0f) || factor == scaleFactor_) {
        return;
    }
    scaleFactor_ = factor;
    UpdateRootPlacement();
    // Labels rasterise at their size × the scale: they rebuild for the new one.
    Text::CanvasScaleChanged(*this);
}

float Canvas::referencePixelsPerUnit() const {
    return rootCanvas()->referencePixelsPerUnit_;
}

void Canvas::SetReferencePixelsPerUnit(float value) {
    if (value > 0.0f) {
        referencePixelsPerUnit_ = value;
    }
}

Rect Canvas::pixelRect() const {
    return Rect(0.0f, 0.0f, static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
}

std::vector<Graphic*> Canvas::CollectDrawOrder() const {
    std::vector<Graphic*> out;
    if (node() && node()->activeInHierarchy()) {
        Walk(transform(), true, out);
    }
    return out;
}

// Nested canvases return early, so reading renderMode_ and scaleFactor_ directly below gives the
// root's values.
void Canvas::UpdateRootPlacement() {
    if (!node() || !isActiveAndEnabled() || !isRootCanvas() || renderMode_ == RenderMode::WorldSpace) {
        return;
    }
    RectTransform* rect = dynamic_cast<RectTransform*>(transform());
    if (!rect) {
        return;
    }
    const float s = scaleFactor_;
    const glm::vec2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    // Setting only what changed keeps transforms (and hasChanged) quiet in steady frames.
    SetIfChanged(rect->anchorMin(), glm::vec2(0.0f), [rect](glm::vec2 v) { rect->SetAnchorMin(v); });
    SetIfChanged(rect->anchorMax(), glm::vec2(0.0f), [rect](glm::vec2 v) { rect->SetAnchorMax(v); });
    SetIfChanged(rect->pivot(), glm::vec2(0.5f), [rect](glm::vec2 v) { rect->SetPivot(v); });
    // With both anchors at one point, the size delta is the whole size. On a 1920 × 1080 screen at
    // scale 2 the rect is 960 × 540, and the local scale of 2 set below brings it back to 1920 ×
    // 1080.
    SetIfChanged(rect->sizeDelta(), screen / s, [rect](glm::vec2 v) { rect->SetSizeDelta(v); });
    Component* camera = worldCamera();
    // The bridge takes over scale, rotation and position, after the size is set. Without a camera
    // or an installed bridge, camera mode falls through to the overlay placement.
    if (renderMode_ == RenderMode::ScreenSpaceCamera && camera &&
        RectTransformUtility::cameraBridge().placeCanvas) {
        RectTransformUtility::cameraBridge().placeCanvas(*this, camera);
        return;
    }
    SetIfChanged(rect->localScale(), glm::vec3(s), [rect](glm::vec3 v) { rect->SetLocalScale(v); });
    SetIfChanged(rect->rotation(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
                 [rect](glm::quat q) { rect->SetRotation(q); });
    // The pivot is the centre, so this puts the centre at (960, 540) on a 1920 × 1080 screen and
    // the lower corner at the origin.
    SetIfChanged(rect->position(), glm::vec3(screen * 0.5f, 0.0f),
                 [rect](glm::vec3 v) { rect->SetPosition(v); });
}

void Canvas::ForceUpdateCanvases() {
    UiSystem::UpdateCanvases();
}

}  // namespace engine

// The last three properties have no setter, as they are derived from the hierarchy or the screen.
TV_REFLECT(engine::Canvas, "Canvas", engine::Behaviour) {
    type.Enum<RenderMode>("RenderMode", {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                                         {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                                         {"WorldSpace", RenderMode::WorldSpace}})
        .Property("renderMode", &Canvas::renderMode, &Canvas::SetRenderMode)
        .Property("worldCamera", &Canvas::worldCamera, &Canvas::SetWorldCamera)
        .Property("planeDistance", &Canvas::planeDistance, &Canvas::SetPlaneDistance)
        .Property("sortingOrder", &Canvas::sortingOrder, &Canvas::SetSortingOrder)
        .Property("overrideSorting", &Canvas::overrideSorting, &Canvas::SetOverrideSorting)
        .Property("pixelPerfect", &Canvas::pixelPerfect, &Canvas::SetPixelPerfect)
        .Property("scaleFactor", &Canvas::scaleFactor, &Canvas::SetScaleFactor, FieldFlags::Transient)
        .Property("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit,
                  &Canvas::SetReferencePixelsPerUnit, FieldFlags::Transient)
        .Property("isRootCanvas", &Canvas::isRootCanvas)
        .Property("rootCanvas", &Canvas::rootCanvas)
        .Property("pixelRect", &Canvas::pixelRect);
}
