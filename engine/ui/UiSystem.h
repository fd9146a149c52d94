#pragma once

namespace engine {

// The UI's place in the frame loop:
//
//   FramePoint::BeforeUpdate  the current EventSystem processes pointers, keys and selection
//   FramePoint::Render (first) the UI pass: root canvases placed to the screen, dimension
//                             changes reported, CanvasUpdateRegistry rebuilds (layout, then
//                             graphics), draw order (Graphic::depth) refreshed
//
// The hooks are installed when the first UI component is enabled (or anything queues a rebuild),
// and again after each Runtime::Reset, which also clears the UI's static state.
class UiSystem {
  public:
    static void EnsureInstalled();
    // The UI pass, run now (Canvas::ForceUpdateCanvases).
    static void UpdateCanvases();
};

}  // namespace engine
