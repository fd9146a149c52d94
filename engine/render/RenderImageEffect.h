#pragma once

namespace engine {

class RenderTexture;

// A camera's post-process step: a component on the camera's node that implements this receives
// the camera's picture in `source` after the camera drew, and must draw the result into
// `destination` (null is the screen), usually with Graphics::Blit. Effects run in component
// order, chained through temporary render targets; disabled behaviours are skipped.
class IRenderImageEffect {
  public:
    virtual void OnRenderImage(RenderTexture* source, RenderTexture* destination) = 0;

  protected:
    ~IRenderImageEffect() = default;
};

}  // namespace engine
