/*
 * Opens an SDL window with an OpenGL ES context, feeds its events to the engine's input and shows
 * the game's picture in it. The player calls PumpEvents and then Present for each frame.
 * PresentRect fits the game's screen into the window, and ToScreen is its inverse for pointer
 * positions, so both must follow the same geometry. SDL is reached only through the table from
 * SdlLibrary.
 */
#include "tools/tvshell/SdlWindow.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/render/RenderStage.h"
#include "engine/render/gl/Device.h"
#include "engine/runtime/Screen.h"
#include "tools/tvshell/SdlLibrary.h"

namespace tvshell {

namespace {

// SDL numbers the buttons left 1, middle 2, right 3, while the engine has right as 1 and middle as
// 2, so those two swap. Extra buttons just shift down by one: SDL's 4 becomes 3.
int MouseButton(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return button - 1;
    }
}

// SDL's key names lower-cased are the engine's for letters, digits, arrows, F keys and the named
// keys ("return", "space", "left shift"...).
engine::KeyCode KeyOf(const SdlLibrary& sdl, SDL_Keycode key) {
    std::string name = sdl.GetKeyName(key);
    // The lambda takes an unsigned char because tolower is undefined for negative values, which
    // bytes above 127 would be where char is signed.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return engine::KeyCodeFromName(name);
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::Create(int screenWidth, int screenHeight, const std::string& title,
                                             std::string& error) {
    std::string unavailable;
    const SdlLibrary* sdl = SdlLibrary::Get(unavailable);
    if (sdl == nullptr) {
        error = "the window cannot be opened: " + unavailable;
        return nullptr;
    }
    // EGL under X11 gives the same ES context kind as headless, also on Mesa's software driver.
    sdl->SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    // When this fails there is no SdlWindow yet, so its destructor doesn't quit a subsystem that
    // never started.
    if (sdl->InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("the window cannot be opened: ") + sdl->GetError();
        return nullptr;
    }
    // From here the object owns the started subsystems. Every early return below destroys it, and
    // the destructor releases whatever has been created so far.
    std::unique_ptr<SdlWindow> result(new SdlWindow(*sdl));
    // The attributes have to be set before the window is created, since SDL chooses the window's
    // pixel format by them.
    sdl->GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    sdl->GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    sdl->GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    sdl->GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The size is in window units. With high DPI allowed, a 720x1280 window may have a drawable of
    // 1440x2560 pixels.
    result->window_ =
        sdl->CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screenWidth,
                          screenHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (result->window_ == nullptr) {
        error = std::string("the window cannot be opened: ") + sdl->GetError();
        return nullptr;
    }
    // Creating the context also makes it current, which the swap interval below depends on.
    result->context_ = sdl->GL_CreateContext(result->window_);
    if (result->context_ == nullptr) {
        error = std::string("no OpenGL ES 3.0 context for the window: ") + sdl->GetError();
        return nullptr;
    }
    // The player paces frames itself, at the game's target frame rate.
    sdl->GL_SetSwapInterval(0);
    return result;
}

// Goes in reverse order of creation: context, window, subsystems. The null checks cover a Create
// that stopped halfway.
SdlWindow::~SdlWindow() {
    if (context_ != nullptr) {
        sdl_->GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    }
    if (window_ != nullptr) {
        sdl_->DestroyWindow(window_);
    }
    sdl_->QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool SdlWindow::MakeCurrent() {
    return sdl_->GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)) == 0;
}

void SdlWindow::SwapBuffers() {
    sdl_->GL_SwapWindow(window_);
}

int SdlWindow::drawableWidth() const {
    int width = 0;
    int height = 0;
    sdl_->GL_GetDrawableSize(window_, &width, &height);
    return width;
}

int SdlWindow::drawableHeight() const {
    int width = 0;
    int height = 0;
    sdl_->GL_GetDrawableSize(window_, &width, &height);
    return height;
}

// Gives the largest centred rectangle with the screen's proportions, as x, y, width, height in
// drawable pixels. For a 720x1280 screen in a 1920x1080 drawable the scales are 2.67 and 0.84375;
// the smaller one gives 608x1080 at x 656, y 0, with bars left and right.
glm::ivec4 SdlWindow::PresentRect() const {
    const int width = drawableWidth();
    const int height = drawableHeight();
    // The game may change the screen size while it runs (Screen.SetResolution).
    const double screenWidth = engine::Screen::width();
    const double screenHeight = engine::Screen::height();
    const double scale = std::min(width / screenWidth, height / screenHeight);
    // At least one pixel each way, even for a window with no area, because ToScreen divides by
    // these sizes.
    const int w = std::max(1, static_cast<int>(std::lround(screenWidth * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(screenHeight * scale)));
    return {(width - w) / 2, (height - h) / 2, w, h};
}

// Maps a window position to game screen coordinates, whose y grows upward. In a 1920x1080 window
// with density 1 and a 720x1280 screen, the point (960, 540) gives x = (960 - 656) * 720 / 608 =
// 360 and y = 540 * 1280 / 1080 = 640, the middle of the screen. Positions on the bars are not
// clamped, so they fall below zero or beyond the screen size.
glm::vec2 SdlWindow::ToScreen(float windowX, float windowY) const {
    int windowWidth = 0;
    int windowHeight = 0;
    sdl_->GetWindowSize(window_, &windowWidth, &windowHeight);
    // Window units to drawable pixels (they differ on high-density displays), then flip y.
    const float density =
        windowWidth > 0 ? static_cast<float>(drawableWidth()) / static_cast<float>(windowWidth) : 1.0f;
    const glm::ivec4 rect = PresentRect();
    const float px = windowX * density;
    const float py = static_cast<float>(drawableHeight()) - windowY * density;
    return {(px - static_cast<float>(rect.x)) * static_cast<float>(engine::Screen::width()) /
                static_cast<float>(rect.z),
            (py - static_cast<float>(rect.y)) * static_cast<float>(engine::Screen::height()) /
                static_cast<float>(rect.w)};
}

void SdlWindow::Handle(const SDL_Event& event) {
    using engine::Input;
    switch (event.type) {
        case SDL_QUIT:
            // Only noted here; PumpEvents reports it once the queue is empty.
            closed_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                closed_ = true;
            }
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID) {
                Input::SimulateMouseMove(
                    ToScreen(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches come as touches; SDL's copies of them as mouse events are left out.
            if (event.button.which != SDL_TOUCH_MOUSEID) {
                const glm::vec2 at =
                    ToScreen(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
                if (event.type == SDL_MOUSEBUTTONDOWN) {
                    Input::SimulateMouseDown(MouseButton(event.button.button), at);
                } else {
                    Input::SimulateMouseUp(MouseButton(event.button.button), at);
                }
            }
            break;
        case SDL_MOUSEWHEEL: {
            // A flipped wheel reports its amounts with the opposite sign, and multiplying by -1
            // turns them back.
            const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            Input::SimulateScroll(
                {static_cast<float>(event.wheel.x) * flip, static_cast<float>(event.wheel.y) * flip});
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            int windowWidth = 0;
            int windowHeight = 0;
            sdl_->GetWindowSize(window_, &windowWidth, &windowHeight);
            // SDL gives finger positions as fractions of the window, while ToScreen expects window
            // units: 0.5 across a window 1920 wide becomes 960.
            const glm::vec2 at = ToScreen(event.tfinger.x * static_cast<float>(windowWidth),
                                          event.tfinger.y * static_cast<float>(windowHeight));
            // SDL's finger ids are 64 bits wide. The mask keeps the low 31, so the id fits an int
            // and is never negative, and the begin, move and end of one touch get the same number.
            const int finger = static_cast<int>(event.tfinger.fingerId & 0x7fffffff);
            if (event.type == SDL_FINGERDOWN) {
                Input::SimulateTouchBegin(finger, at);
            } else if (event.type == SDL_FINGERMOTION) {
                Input::SimulateTouchMove(finger, at);
            } else {
                Input::SimulateTouchEnd(finger, at);
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // The system's repeats of a held key are dropped, so the engine sees one press and one
            // release.
            if (event.key.repeat != 0) {
                break;
            }
            const engine::KeyCode key = KeyOf(*sdl_, event.key.keysym.sym);
            // Keys the engine has no code for are ignored.
            if (key == engine::KeyCode::None) {
                break;
            }
            if (event.type == SDL_KEYDOWN) {
                Input::SimulateKeyDown(key);
            } else {
                Input::SimulateKeyUp(key);
            }
            break;
        }
        case SDL_TEXTINPUT:
            // Typed characters arrive apart from key presses, already shaped by layout and shift
            // state, so text fields needn't derive them from key codes.
            Input::SimulateText(event.text.text);
            break;
        default:
            break;
    }
}

bool SdlWindow::PumpEvents() {
    SDL_Event event;
    // Empties the whole queue each frame, so events that follow a close request are still handled.
    // closed_ is not reset here, so later calls return false too.
    while (sdl_->PollEvent(&event) != 0) {
        Handle(event);
    }
    return !closed_;
}

void SdlWindow::Present() {
    const engine::gl::Framebuffer* screen = engine::RenderStage::screenFramebuffer();
    if (screen == nullptr) {
        // With no picture to show, the buffers aren't swapped either, and the window keeps what it
        // had.
        return;
    }
    // The same rectangle ToScreen uses, worked out anew each time, so after a resize clicks still
    // match what is shown.
    const glm::ivec4 rect = PresentRect();
    engine::gl::Device::PresentToDefault(*screen, rect.x, rect.y, rect.z, rect.w);
    SwapBuffers();
}

}  // namespace tvshell
