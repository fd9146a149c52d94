/*
 * Keeps a UI element's mesh, material and tint up to date in the CanvasRenderer on its node.
 * Setters raise a dirty flag and queue the element, and Rebuild later turns the flags into calls
 * to UpdateGeometry and UpdateMaterial. The flags are raised only while the element is active, so
 * OnEnable marks everything again to catch changes made in between. Fades run as a named task that
 * writes the renderer's tint and leaves color_ and the mesh alone. Pointer tests and screen-space
 * meshes are worked out on demand from the node's parents and the renderer's stored vertices.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Time.h"
#include "engine/reflect/Reflect.h"
#include "engine/scene/Node.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/CanvasUpdateRegistry.h"
#include "engine/ui/ICanvasRaycastFilter.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UiAssets.h"

#include <algorithm>

namespace engine {
namespace {

enum FadeMode { kFadeAll = 0, kFadeRGB = 1, kFadeAlpha = 2 };
// Both StopTask and StartTask use this name, which is how a new fade finds and replaces the
// running one.
constexpr const char* kFadeTask = "Graphic.CrossFade";

}  // namespace

Graphic::Graphic() = default;

// Adds a renderer only if the node has none, so one that is already set up on the node is kept.
void Graphic::Awake() {
    UIBehaviour::Awake();
    if (!node()->GetComponent<CanvasRenderer>()) {
        node()->AddComponent<CanvasRenderer>();
    }
}

void Graphic::OnEnable() {
    UIBehaviour::OnEnable();
    SetAllDirty();
}

// Leaves the rebuild queue before clearing the renderer, so a pending rebuild cannot fill it
// again. The layout is marked directly because SetLayoutDirty does nothing once IsActive answers
// false, and the surrounding layout must still close the gap.
void Graphic::OnDisable() {
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(this);
    if (CanvasRenderer* renderer = canvasRenderer()) {
        renderer->Clear();
    }
    LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
    fading_ = false;
    UIBehaviour::OnDisable();
}

void Graphic::OnDestroy() {
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(this);
}

// The mesh is built from the rect, so a new size needs new vertices; the material does not depend
// on it and stays as it is.
void Graphic::OnRectTransformDimensionsChange() {
    SetVerticesDirty();
    SetLayoutDirty();
}

// The colour is baked into the vertices by OnPopulateMesh, so a change costs a mesh rebuild,
// unlike a fade, which only changes the renderer's tint.
void Graphic::SetColor(const Color& color) {
    if (color_ == color) {
        return;
    }
    color_ = color;
    SetVerticesDirty();
}

Material* Graphic::material() const {
    if (!materialResolved_) {
        auto* self = const_cast<Graphic*>(this);
        // Set before the lookup, so a name that resolves to nothing is not looked up again on
        // every call.
        self->materialResolved_ = true;
        self->material_ = UiAssets::Resolve<Material>(materialRef_, AssetType::Material);
    }
    return material_.Get();
}

void Graphic::SetMaterial(Material* material) {
    material_ = material;
    // Keeps the stored name in step with the pointer, since reflection reads the material through
    // materialRef. Marking it resolved stops material() from replacing the pointer with a lookup
    // by name.
    materialRef_.name = material ? material->name() : std::string();
    materialResolved_ = true;
    SetMaterialDirty();
}

void Graphic::SetMaterialRef(const AssetRef& ref) {
    materialRef_ = ref;
    material_.Reset();
    // An empty reference counts as resolved to null; any other is looked up on the next call to
    // material().
    materialResolved_ = ref.IsEmpty();
    SetMaterialDirty();
}

Canvas* Graphic::canvas() const {
    for (Transform* t = node() ? transform() : nullptr; t; t = t->parent()) {
        if (Canvas* c = t->node()->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) {
            return c;
        }
    }
    return nullptr;
}

// Looks the component up once and caches it in a weak reference; the lookup runs again whenever
// the cache yields null. The result can be null, so callers have to check it.
CanvasRenderer* Graphic::canvasRenderer() const {
    if (CanvasRenderer* cached = renderer_.Get()) {
        return cached;
    }
    renderer_ = node() ? node()->GetComponent<CanvasRenderer>() : nullptr;
    return renderer_.Get();
}

Component* Graphic::eventCamera() const {
    Canvas* c = canvas();
    if (!c || c->renderMode() == RenderMode::ScreenSpaceOverlay) {
        return nullptr;
    }
    // The camera is taken from the root canvas, so graphics below a nested canvas use the same one
    // as the rest of the tree.
    return c->rootCanvas()->worldCamera();
}

void Graphic::SetAllDirty() {
    SetLayoutDirty();
    SetVerticesDirty();
    SetMaterialDirty();
}

void Graphic::SetLayoutDirty() {
    if (IsActive()) {
        LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
    }
}

// On an inactive graphic this does nothing, not even raise the flag; the SetAllDirty in OnEnable
// makes up for it.
void Graphic::SetVerticesDirty() {
    if (IsActive()) {
        vertsDirty_ = true;
        CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(this);
    }
}

void Graphic::SetMaterialDirty() {
    if (IsActive()) {
        materialDirty_ = true;
        CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(this);
    }
}

Transform* Graphic::elementTransform() const {
    return transform();
}

// Acts only in the PreRender stage. For a culled or missing renderer it returns with the flags
// still set, so the work stays pending for a later Rebuild. Each flag is cleared after its update
// has run.
void Graphic::Rebuild(CanvasUpdate update) {
    CanvasRenderer* renderer = canvasRenderer();
    if (!renderer || renderer->cull() || update != CanvasUpdate::PreRender) {
        return;
    }
    if (vertsDirty_) {
        UpdateGeometry();
        vertsDirty_ = false;
    }
    if (materialDirty_) {
        UpdateMaterial();
        materialDirty_ = false;
    }
}

// Without a RectTransform an empty mesh is sent, which replaces the old one. The renderer is used
// unchecked here and in UpdateMaterial, because Rebuild has already made sure it exists.
void Graphic::UpdateGeometry() {
    VertexHelper vh;
    if (rectTransform()) {
        OnPopulateMesh(vh);
    }
    canvasRenderer()->SetMesh(vh);
}

void Graphic::UpdateMaterial() {
    CanvasRenderer* renderer = canvasRenderer();
    renderer->SetMaterial(materialForRendering());
    renderer->SetTexture(mainTexture());
}

void Graphic::OnPopulateMesh(VertexHelper& vh) {
    const Rect r = GetPixelAdjustedRect();
    vh.AddRect(r.min(), r.max(), color_, glm::vec2(0.0f), glm::vec2(1.0f));
}

Rect Graphic::GetPixelAdjustedRect() const {
    const RectTransform* rect = rectTransform();
    return rect ? rect->rect() : Rect();
}

// Climbs from this node to the root and lets each enabled filter on the way veto the hit; one
// refusal is enough. The climb ends after the first node whose canvas overrides sorting, though
// the filters on that node itself still count.
bool Graphic::Raycast(glm::vec2 screenPoint, const Component* camera) const {
    if (!isActiveAndEnabled()) {
        return false;
    }
    bool ignoreParentGroups = false;
    for (Transform* t = transform(); t;) {
        bool continueUp = true;
        for (const auto& component : t->node()->components()) {
            if (auto* nested = dynamic_cast<Canvas*>(component.get()); nested && nested->overrideSorting()) {
                continueUp = false;  // a canvas that sorts on its own also shields from filters above
            }
            auto* filter = dynamic_cast<const ICanvasRaycastFilter*>(component.get());
            if (!filter || !component->isActiveAndEnabled()) {
                continue;
            }
            if (auto* group = dynamic_cast<const CanvasGroup*>(component.get())) {
                // A group with ignoreParentGroups set is still asked itself, because the flag is
                // tested before it is updated. From then on further CanvasGroups are skipped,
                // while other filters such as masks keep their say.
                if (ignoreParentGroups) {
                    continue;
                }
                ignoreParentGroups = group->ignoreParentGroups;
            }
            if (!filter->IsRaycastLocationValid(screenPoint, camera)) {
                return false;
            }
        }
        t = continueUp ? t->parent() : nullptr;
    }
    return true;
}

// Blends all four channels, then puts back those the mode leaves out. Fading alpha from 1 to 0 at
// t = 0.25 gives alpha 0.75 with the red, green and blue of start.
void Graphic::ApplyFade(const Color& start, const Color& target, float t, int mode) {
    CanvasRenderer* renderer = canvasRenderer();
    if (!renderer) {
        return;
    }
    Color value = Color::Lerp(start, target, t);
    if (mode == kFadeAlpha) {
        value = Color(start.r, start.g, start.b, value.a);
    } else if (mode == kFadeRGB) {
        value.a = start.a;
    }
    renderer->SetColor(value);
}

// The colours are taken by value because the coroutine outlives the call that started it. The
// clamp makes the last step land exactly on the target: with a duration of 0.25 s and frames of
// 0.1 s, t runs 0.4, 0.8, 1.0.
Task Graphic::FadeRoutine(Color start, Color target, float duration, bool ignoreTimeScale, int mode) {
    float elapsed = 0.0f;
    while (elapsed < duration) {
        co_await NextFrame{};
        elapsed += ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
        ApplyFade(start, target, std::clamp(elapsed / duration, 0.0f, 1.0f), mode);
    }
    fading_ = false;
}

void Graphic::CrossFadeColor(const Color& targetColor, float duration, bool ignoreTimeScale, bool useAlpha,
                             bool useRGB) {
    CanvasRenderer* renderer = canvasRenderer();
    if (!renderer || (!useRGB && !useAlpha)) {
        return;
    }
    StopTask(kFadeTask);
    fading_ = false;
    // Read after the old fade is stopped, so a fade that interrupts another carries on from the
    // tint currently shown instead of jumping.
    const Color start = renderer->GetColor();
    const int mode = useRGB && useAlpha ? kFadeAll : (useRGB ? kFadeRGB : kFadeAlpha);
    if (duration <= 0.0f || !node()->activeInHierarchy()) {
        ApplyFade(start, targetColor, 1.0f, mode);
        return;
    }
    fading_ = true;
    StartTask(FadeRoutine(start, targetColor, duration, ignoreTimeScale, mode), kFadeTask);
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    // The white is a placeholder: with useRGB false, ApplyFade keeps the red, green and blue of
    // the starting tint.
    CrossFadeColor(Color(1.0f, 1.0f, 1.0f, alpha), duration, ignoreTimeScale, true, false);
}

void Graphic::GetScreenCorners(glm::vec2 corners[4]) const {
    glm::vec3 world[4];
    const RectTransform* rect = rectTransform();
    if (!rect) {
        for (int i = 0; i < 4; ++i) {
            corners[i] = glm::vec2(0.0f);
        }
        return;
    }
    rect->GetWorldCorners(world);
    const Component* camera = eventCamera();
    for (int i = 0; i < 4; ++i) {
        corners[i] = RectTransformUtility::WorldToScreenPoint(camera, world[i]);
    }
}

void Graphic::BuildScreenMesh(std::vector<UIVertex>& out) const {
    out.clear();
    AppendScreenMesh(out, eventCamera(), CanvasGroup::InheritedAlpha(node()));
}

// Works from the vertices last handed to the renderer, so changes still waiting for a rebuild do
// not show. Alphas multiply: a vertex at 1, a tint at 0.5 and a group at 0.5 give 0.25. Existing
// entries in out are kept.
void Graphic::AppendScreenMesh(std::vector<UIVertex>& out, const Component* camera, float groupAlpha) const {
    const CanvasRenderer* renderer = canvasRenderer();
    if (!renderer) {
        return;
    }
    Color tint = renderer->GetColor();
    tint.a *= groupAlpha;
    const glm::mat4& toWorld = transform()->localToWorldMatrix();
    out.reserve(out.size() + renderer->vertices().size());
    for (const UIVertex& v : renderer->vertices()) {
        const glm::vec3 world = glm::vec3(toWorld * glm::vec4(v.position, 1.0f));
        UIVertex s = v;
        s.position = glm::vec3(RectTransformUtility::WorldToScreenPoint(camera, world), world.z);
        s.color = v.color * tint;
        out.push_back(s);
    }
}

}  // namespace engine

// The material is exposed through its asset reference, so setting it by reflection defers the
// lookup. Depth has no setter here and is read-only to reflection.
TV_REFLECT(engine::Graphic, "Graphic", engine::UIBehaviour) {
    type.Property("color", &Graphic::color, &Graphic::SetColor)
        .Property("raycastTarget", &Graphic::raycastTarget, &Graphic::SetRaycastTarget)
        .Property("material", &Graphic::materialRef, &Graphic::SetMaterialRef)
        .Property("depth", &Graphic::depth);
}
