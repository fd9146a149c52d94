#pragma once

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"
#include "engine/scene/WeakRef.h"
#include "engine/ui/VertexHelper.h"

#include <vector>

namespace engine {

class Material;

// What a renderer draws for one UI graphic: the mesh the graphic built (local space), its material
// and texture, and a tint that cross-fades animate (the drawn colour is vertex colour × tint).
// Every graphic's node has one; the graphic adds it.
class CanvasRenderer final : public Component {
    ENGINE_COMPONENT(CanvasRenderer)

  public:
    CanvasRenderer() = default;

    Color GetColor() const { return color_; }
    void SetColor(const Color& color) { color_ = color; }
    float GetAlpha() const { return color_.a; }
    void SetAlpha(float alpha) { color_.a = alpha; }

    // A culled renderer draws nothing and its graphic skips rebuilds.
    bool cull() const { return cull_; }
    void SetCull(bool cull) { cull_ = cull; }

    void SetMesh(const VertexHelper& mesh);
    void Clear();
    const std::vector<UIVertex>& vertices() const { return vertices_; }
    const std::vector<int>& indices() const { return indices_; }

    Material* material() const { return material_.Get(); }
    void SetMaterial(Material* material) { material_ = material; }
    // A texture object (a Texture2D or a render target), held weakly.
    Object* texture() const { return texture_.Get(); }
    void SetTexture(Object* texture) { texture_ = texture; }

    // Screen-space clip rectangle from RectMask2D parents, when hasClipping.
    bool hasClipping() const { return hasClipping_; }
    const Rect& clipRect() const { return clipRect_; }
    void EnableRectClipping(const Rect& rect) {
        hasClipping_ = true;
        clipRect_ = rect;
    }
    void DisableRectClipping() { hasClipping_ = false; }

    // Counts SetMesh calls; lets a renderer cache per mesh and tests see rebuilds.
    int meshVersion() const { return meshVersion_; }

  private:
    Color color_ = Color::white();
    bool cull_ = false;
    std::vector<UIVertex> vertices_;
    std::vector<int> indices_;
    WeakRef<Material> material_;
    WeakRef<Object> texture_;
    bool hasClipping_ = false;
    Rect clipRect_;
    int meshVersion_ = 0;
};

}  // namespace engine
