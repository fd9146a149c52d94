#pragma once

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/reflect/AssetRef.h"
#include "engine/render/Material.h"
#include "engine/scene/WeakRef.h"
#include "engine/task/Task.h"
#include "engine/ui/ICanvasElement.h"
#include "engine/ui/UIBehaviour.h"
#include "engine/ui/VertexHelper.h"

#include <vector>

namespace engine {

class Canvas;
class CanvasRenderer;

// Base of everything the UI draws: a colour, a material, geometry built from the rect, and the
// flag that makes it a target of pointer ray casts.
//
// Changes mark the graphic dirty and queue it with CanvasUpdateRegistry; the UI pass rebuilds its
// mesh (OnPopulateMesh, local space) into the node's CanvasRenderer before cameras render.
//
// Cross-fades animate the CanvasRenderer's tint, not `color`: the drawn colour is color × tint.
// A fade moves linearly from the tint at the call to the target over `duration` seconds of scaled
// time, or of real time with ignoreTimeScale, advancing once per frame from the frame after the
// call; a non-positive duration, or a node that is inactive, sets the target at once. A new fade
// replaces the running one.
class Graphic : public UIBehaviour, public ICanvasElement {
  public:
    const Color& color() const { return color_; }
    void SetColor(const Color& color);
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool value) { raycastTarget_ = value; }

    // The material set on the graphic (null: the default UI material).
    Material* material() const;
    void SetMaterial(Material* material);
    // The material by asset name, as templates store it; resolved on first use.
    const AssetRef& materialRef() const { return materialRef_; }
    void SetMaterialRef(const AssetRef& ref);
    virtual Material* materialForRendering() const { return material(); }
    // The texture drawn (a Texture2D or render target); null draws untextured.
    virtual Object* mainTexture() const { return nullptr; }

    // Place in its canvas's draw order (0 drawn first); -1 until the graphic was first ordered.
    int depth() const { return depth_; }
    void SetDepth(int depth) { depth_ = depth; }

    // The nearest enabled canvas at or above the node.
    Canvas* canvas() const;
    CanvasRenderer* canvasRenderer() const;

    virtual void SetAllDirty();
    virtual void SetLayoutDirty();
    virtual void SetVerticesDirty();
    virtual void SetMaterialDirty();
    bool verticesDirty() const { return vertsDirty_; }
    bool materialDirty() const { return materialDirty_; }

    void Rebuild(CanvasUpdate update) override;
    Transform* elementTransform() const override;
    void LayoutComplete() override {}
    void GraphicUpdateComplete() override {}
    bool IsDestroyed() const override { return Object::IsDestroyed(); }

    // Whether a pointer at the screen point may hit this graphic, as far as filters on this node
    // and its parents say (masks, canvas groups). The rect test is the raycaster's.
    virtual bool Raycast(glm::vec2 screenPoint, const Component* eventCamera) const;

    void CrossFadeColor(const Color& targetColor, float duration, bool ignoreTimeScale, bool useAlpha,
                        bool useRGB = true);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    bool isCrossFading() const { return fading_; }

    // The rect in local space (pixel snapping is not applied).
    Rect GetPixelAdjustedRect() const;
    // Resizes the rect to the content's own size (images, raw images); nothing by default.
    virtual void SetNativeSize() {}

    // The corners of the rect on screen, lower-left, upper-left, upper-right, lower-right.
    void GetScreenCorners(glm::vec2 corners[4]) const;
    // The mesh as a renderer draws it: positions in screen pixels (z kept from world space),
    // colours multiplied by the renderer tint and the alpha of canvas groups above.
    void BuildScreenMesh(std::vector<UIVertex>& vertices) const;
    // The same as seen through `camera` (null: world space is screen pixels), appended to out, with
    // the canvas-group alpha the caller worked out.
    void AppendScreenMesh(std::vector<UIVertex>& out, const Component* camera, float groupAlpha) const;
    // Whether masks above clip this graphic (MaskableGraphic with maskable on).
    virtual bool IsMaskable() const { return false; }
    // Whether the default material is the text one (labels draw from a glyph atlas).
    virtual bool DrawsText() const { return false; }
    // The camera that sees this graphic's canvas (null for overlay canvases).
    Component* eventCamera() const;

  protected:
    Graphic();
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnRectTransformDimensionsChange() override;

    // Fills the mesh; the default is the rect as one quad in `color`.
    virtual void OnPopulateMesh(VertexHelper& vh);
    virtual void UpdateGeometry();
    virtual void UpdateMaterial();

    Color color_ = Color::white();
    bool raycastTarget_ = true;

  private:
    Task FadeRoutine(Color start, Color target, float duration, bool ignoreTimeScale, int mode);
    void ApplyFade(const Color& start, const Color& target, float t, int mode);

    WeakRef<Material> material_;
    mutable WeakRef<CanvasRenderer> renderer_;
    AssetRef materialRef_;
    bool materialResolved_ = true;
    int depth_ = -1;
    bool vertsDirty_ = false;
    bool materialDirty_ = false;
    bool fading_ = false;
};

}  // namespace engine
