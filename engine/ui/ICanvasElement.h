#pragma once

namespace engine {

class Transform;

// The stages of a UI rebuild, in the order CanvasUpdateRegistry runs them.
enum class CanvasUpdate { Prelayout = 0, Layout = 1, PostLayout = 2, PreRender = 3, LatePreRender = 4 };
inline constexpr int kCanvasUpdateCount = 5;

// Something rebuilt by the UI pass: layout elements (layout stages) and graphics (render stages).
class ICanvasElement {
  public:
    virtual ~ICanvasElement() = default;
    virtual void Rebuild(CanvasUpdate executing) = 0;
    // Which transform the element belongs to; layout rebuilds run parents first by its depth.
    virtual Transform* elementTransform() const = 0;
    // After every layout stage ran for every queued element.
    virtual void LayoutComplete() = 0;
    // After every render stage ran for every queued element.
    virtual void GraphicUpdateComplete() = 0;
    // Destroyed (or being destroyed): skipped and dropped from the queues.
    virtual bool IsDestroyed() const = 0;
};

}  // namespace engine
