#pragma once

#include <memory>
#include <string>

#include "engine/math/Glm.h"
#include "engine/render/gl/Context.h"

struct SDL_Window;
union SDL_Event;

namespace tvshell {

struct SdlLibrary;

// The desktop window: an SDL2 window with an OpenGL ES 3.0 context (the second context provider
// beside headless EGL). The game draws into the screen framebuffer as headless; Present scales
// that picture into the window with its aspect kept (black bars), and PumpEvents turns mouse,
// wheel, touch and key events into engine::Input with positions in screen pixels (origin
// bottom-left), so the UI's event system sees real pointers.
class SdlWindow final : public engine::gl::Context {
  public:
    // Null with `error` when SDL, the window or the context cannot be had. The window starts at the
    // screen size and is resizable.
    static std::unique_ptr<SdlWindow> Create(int screenWidth, int screenHeight, const std::string& title,
                                             std::string& error);
    ~SdlWindow() override;

    bool MakeCurrent() override;
    void SwapBuffers() override;
    int drawableWidth() const override;
    int drawableHeight() const override;
    std::string providerName() const override { return "SDL2 window"; }

    // Handles every waiting event; false once the window was closed (or the app asked to quit).
    bool PumpEvents();
    // Shows the screen framebuffer, letterboxed into the window's current size.
    void Present();
    bool closed() const { return closed_; }

    // Where the screen lands in the drawable (pixels, origin bottom-left): x, y, width, height.
    glm::ivec4 PresentRect() const;
    // A window point (SDL's coordinates: origin top-left, in window units) in screen pixels.
    glm::vec2 ToScreen(float windowX, float windowY) const;

  private:
    explicit SdlWindow(const SdlLibrary& sdl) : sdl_(&sdl) {}
    void Handle(const SDL_Event& event);

    const SdlLibrary* sdl_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool closed_ = false;
};

}  // namespace tvshell
