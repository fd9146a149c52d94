#pragma once

#include "engine/ui/ICanvasElement.h"

namespace engine {

// The queues of UI elements waiting to be rebuilt, and the pass that rebuilds them (once per frame,
// before cameras render, and on Canvas::ForceUpdateCanvases):
//
//   1. layout queue, sorted parents first: every element's Rebuild(Prelayout), then every
//      Rebuild(Layout), then every Rebuild(PostLayout); then LayoutComplete on each; queue cleared
//   2. graphic queue: Rebuild(PreRender) on each, then Rebuild(LatePreRender); then
//      GraphicUpdateComplete on each; queue cleared
//
// An element is queued once however often it registers. Registering for a layout rebuild while the
// layout stages run is refused (error in the log), as is registering for a graphic rebuild while
// the render stages run; a layout rebuild may queue graphics. Unregistering is allowed at any time.
// Elements that are Objects are held weakly: one destroyed while queued is skipped, never called.
class CanvasUpdateRegistry {
  public:
    static void RegisterCanvasElementForLayoutRebuild(ICanvasElement* element);
    static bool TryRegisterCanvasElementForLayoutRebuild(ICanvasElement* element);
    static void RegisterCanvasElementForGraphicRebuild(ICanvasElement* element);
    static bool TryRegisterCanvasElementForGraphicRebuild(ICanvasElement* element);
    static void UnRegisterCanvasElementForRebuild(ICanvasElement* element);
    static void UnRegisterCanvasElementForLayoutRebuild(ICanvasElement* element);
    static void UnRegisterCanvasElementForGraphicRebuild(ICanvasElement* element);

    static bool IsRebuildingLayout();
    static bool IsRebuildingGraphics();
    static bool IsQueuedForLayout(const ICanvasElement* element);
    static bool IsQueuedForGraphics(const ICanvasElement* element);

    // Runs both queues now (refused, with an error, when already inside the pass).
    static void PerformUpdate();
    // Empties both queues without rebuilding.
    static void Clear();
};

}  // namespace engine
