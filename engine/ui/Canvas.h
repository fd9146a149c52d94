#pragma once

#include "engine/math/Rect.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/WeakRef.h"

#include <vector>

namespace engine {

class Graphic;
class RectTransform;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

// The root of a UI tree. Graphics below a canvas are drawn (and hit by pointer ray casts) in tree
// order: a node's children after the node, later siblings after earlier ones, so the last drawn is
// on top. Canvases are drawn by sortingOrder; a nested canvas draws as part of its parent unless it
// sets overrideSorting.
//
// A root canvas in screen-space overlay mode (and in camera mode while it has no camera) covers the
// screen: its rect is the screen divided by scaleFactor, its local scale is scaleFactor and its
// centre sits at the screen centre, so its world space is screen pixels. Camera canvases with a
// camera are placed by the camera bridge (RectTransformUtility::SetCameraBridge); world-space
// canvases are placed like any node.
class Canvas final : public Behaviour {
    ENGINE_COMPONENT(Canvas)

  public:
    Canvas() = default;
    ~Canvas() override;

    // Nested canvases report their root's mode.
    RenderMode renderMode() const;
    void SetRenderMode(RenderMode mode);
    // The camera of a camera or world-space canvas (a camera component), held weakly.
    Component* worldCamera() const { return worldCamera_.Get(); }
    void SetWorldCamera(Component* camera);
    float planeDistance() const { return planeDistance_; }
    void SetPlaneDistance(float distance) { planeDistance_ = distance; }

    // Nested canvases without overrideSorting report their sorting root's order.
    int sortingOrder() const;
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    bool overrideSorting() const { return overrideSorting_; }
    void SetOverrideSorting(bool value) { overrideSorting_ = value; }

    // Set by a CanvasScaler on a root canvas; nested canvases report their root's.
    float scaleFactor() const;
    void SetScaleFactor(float factor);
    float referencePixelsPerUnit() const;
    void SetReferencePixelsPerUnit(float value);
    bool pixelPerfect() const { return pixelPerfect_; }
    void SetPixelPerfect(bool value) { pixelPerfect_ = value; }

    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    // The canvas whose draw order this one's graphics take part in.
    Canvas* sortingRoot() const;
    // The nearest enabled canvas above this one's node, or null.
    Canvas* parentCanvas() const;
    // The screen area the canvas covers, in pixels.
    Rect pixelRect() const;

    // Graphics drawn by this sorting root, in draw order; sets each one's depth.
    std::vector<Graphic*> CollectDrawOrder() const;
    // Sizes and places a root screen-space canvas to the screen (done by the UI pass every frame).
    void UpdateRootPlacement();

    // Runs the UI pass now: canvas placement, dimension changes, layout and graphic rebuilds.
    static void ForceUpdateCanvases();
    // Enabled canvases, in the order they were enabled.
    static const std::vector<Canvas*>& allCanvases();

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
    WeakRef<Component> worldCamera_;
    float planeDistance_ = 100.0f;
    int sortingOrder_ = 0;
    bool overrideSorting_ = false;
    float scaleFactor_ = 1.0f;
    float referencePixelsPerUnit_ = 100.0f;
    bool pixelPerfect_ = false;
    bool listed_ = false;
};

}  // namespace engine
