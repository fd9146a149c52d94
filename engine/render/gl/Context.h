#pragma once

#include <string>

namespace engine::gl {

// An OpenGL ES 3 context made by a provider: the headless EGL one or a window's. The renderer
// never draws to a provider's own framebuffer except to present; everything is drawn into
// framebuffer objects, so both providers see the same pictures.
class Context {
  public:
    virtual ~Context() = default;
    virtual bool MakeCurrent() = 0;
    // Shows what was drawn to the default framebuffer (a window swaps; headless does nothing).
    virtual void SwapBuffers() {}
    // Size of the default framebuffer in pixels; 0 x 0 when there is none (headless).
    virtual int drawableWidth() const { return 0; }
    virtual int drawableHeight() const { return 0; }
    // Who made the context, for the log ("EGL surfaceless", "SDL2 window").
    virtual std::string providerName() const = 0;
};

}  // namespace engine::gl
