/*
 * Draws one small scene through a headless EGL context and again through an SDL window, and
 * requires identical pixels. It then presents the screen to the window, feeds mouse and quit
 * events through the SDL queue and checks what the game sees. Whichever context is in use must be
 * installed in the Device before DrawFrame, and the RenderStage is uninstalled before the Device
 * shuts down. Without a DISPLAY variable the test is skipped.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderStage.h"
#include "engine/render/gl/Device.h"
#include "engine/render/gl/EglContext.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Screen.h"
#include "engine/scene/Node.h"
#include "tools/tvshell/SdlWindow.h"

namespace tvshell {
namespace {

// Used for the window and for the game's screen alike, which is what makes presenting 1:1.
constexpr int kSize = 64;

// One frame of a small scene (a clear and a camera in the right half), as the screen's pixels.
std::vector<engine::Color32> DrawFrame() {
    // Starting from a reset runtime gives both calls the same scene, with no cameras left over
    // from the first.
    engine::Runtime::Reset();
    engine::Screen::SetResolution(kSize, kSize);
    engine::RenderStage::Install();
    auto* full = engine::Node::Create("Full")->AddComponent<engine::Camera>();
    full->SetClearFlags(engine::CameraClearFlags::SolidColor);
    full->SetBackgroundColor(engine::Color(0.2f, 0.4f, 0.8f, 1.0f));
    auto* right = engine::Node::Create("Right")->AddComponent<engine::Camera>();
    right->SetClearFlags(engine::CameraClearFlags::SolidColor);
    right->SetBackgroundColor(engine::Color(1.0f, 0.5f, 0.0f, 1.0f));
    // The rect is in fractions of the screen: x from 0.5 of 64 is pixel column 32, so this camera
    // covers columns 32 to 63.
    right->SetRect(engine::Rect(0.5f, 0.0f, 0.5f, 1.0f));
    // The order matters: if the full-screen camera cleared after this one, the right half would
    // lose its own colour.
    right->SetDepth(1);
    engine::Runtime::Step(1.0 / 30.0);
    int width = 0;
    int height = 0;
    std::vector<engine::Color32> pixels;
    // EXPECT rather than ASSERT, because a function that returns a value cannot use the fatal
    // macros.
    EXPECT_TRUE(engine::RenderStage::ReadScreen(width, height, pixels));
    return pixels;
}

// Queues a left-button event in window coordinates, y down; the game sees nothing of it until
// PumpEvents and then a Step have run.
void PushMouse(Uint32 type, int x, int y) {
    SDL_Event event{};
    event.type = type;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    event.button.which = 0;
    SDL_PushEvent(&event);
}

// Runs under a virtual display: ctest's "WindowUnderVirtualDisplay" starts it with xvfb-run.
TEST(Window, OpensDrawsTheHeadlessFrameTakesAClickAndCloses) {
    if (std::getenv("DISPLAY") == nullptr) {
        GTEST_SKIP() << "no display (the ctest entry WindowUnderVirtualDisplay runs this under xvfb-run)";
    }
    std::string error;
    auto headless = engine::gl::EglContext::Create(error);
    ASSERT_NE(headless, nullptr) << error;
    engine::gl::Device::Install(std::move(headless));
    const auto expected = DrawFrame();
    engine::RenderStage::Uninstall();
    engine::gl::Device::Shutdown();

    auto window = SdlWindow::Create(kSize, kSize, "window test", error);
    ASSERT_NE(window, nullptr) << error;
    // Ownership moves to the Device on the next line, so this pointer must not be used after the
    // final Shutdown.
    SdlWindow* raw = window.get();
    engine::gl::Device::Install(std::move(window));
    ASSERT_TRUE(engine::gl::Device::available());
    const auto drawn = DrawFrame();
    EXPECT_EQ(drawn, expected) << "the window's context draws the same frame as headless";

    // What the window shows: the screen scaled into the drawable (here 1:1).
    const glm::ivec4 rect = raw->PresentRect();
    EXPECT_EQ(rect, glm::ivec4(0, 0, kSize, kSize));
    engine::gl::Device::PresentToDefault(*engine::RenderStage::screenFramebuffer(), rect.x, rect.y, rect.z,
                                         rect.w);
    // Null selects the window's own framebuffer. It is read before SwapBuffers, since the back
    // buffer's contents are undefined after a swap.
    engine::gl::Device::BindFramebuffer(nullptr);
    std::vector<engine::Color32> shown(static_cast<std::size_t>(kSize * kSize));
    ASSERT_TRUE(engine::gl::Device::ReadPixels(0, 0, kSize, kSize, shown.data()));
    // One sample from each half, both in row 10: index 10 * 64 + 10 = 650 is in column 10, and 690
    // is in column 50, inside the right camera's rect.
    EXPECT_EQ(shown[static_cast<std::size_t>(10 * kSize + 10)],
              expected[static_cast<std::size_t>(10 * kSize + 10)]);
    EXPECT_EQ(shown[static_cast<std::size_t>(10 * kSize + 50)],
              expected[static_cast<std::size_t>(10 * kSize + 50)]);
    raw->SwapBuffers();

    // A click 16 px from the left, 8 px from the top of the window reaches the game in screen
    // pixels with y up. What the display said on opening (the pointer's place) goes first.
    raw->PumpEvents();
    engine::Runtime::Step(1.0 / 30.0);
    PushMouse(SDL_MOUSEBUTTONDOWN, 16, 8);
    EXPECT_TRUE(raw->PumpEvents());
    engine::Runtime::Step(1.0 / 30.0);
    EXPECT_TRUE(engine::Input::GetMouseButtonDown(0));
    // The y axis is flipped: 8 from the top becomes 64 - 8 = 56 from the bottom.
    EXPECT_EQ(engine::Input::mousePosition(), glm::vec3(16, kSize - 8, 0));
    // The release gets a Step of its own, so that down and up are seen in separate frames.
    PushMouse(SDL_MOUSEBUTTONUP, 16, 8);
    raw->PumpEvents();
    engine::Runtime::Step(1.0 / 30.0);
    EXPECT_TRUE(engine::Input::GetMouseButtonUp(0));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(raw->PumpEvents()) << "closing the window ends the run";
    EXPECT_TRUE(raw->closed());

    engine::RenderStage::Uninstall();
    engine::gl::Device::Shutdown();
    engine::Runtime::Reset();
}

}  // namespace
}  // namespace tvshell
