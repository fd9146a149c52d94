/*
 * Runs the drawing of a frame in two hooks: the cameras draw into their targets at the Render
 * point, then the overlay and the GUI go over the screen at the Overlay point. The screen here is
 * an offscreen framebuffer, made on demand and remade when the screen size changes. A CameraView
 * carries the target, viewport and matrices to SceneDraw and to the drawers set from outside.
 * RenderCameras resets the draw statistics and RenderOverlay reads them and cleans up, so the
 * overlay must come second.
 */
#include "engine/render/RenderStage.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Texture2D.h"
#include "engine/render/Camera.h"
#include "engine/render/GpuMesh.h"
#include "engine/render/Gui.h"
#include "engine/render/RenderImageEffect.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/RenderTexturePool.h"
#include "engine/render/SceneDraw.h"
#include "engine/render/SkinningData.h"
#include "engine/render/gl/Device.h"
#include "engine/render/gl/Framebuffer.h"
#include "engine/render/gl/Texture.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Screen.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"

namespace engine {

namespace {

// Lives across frames. The hook and handler ids mean something only while `installed` is true.
struct StageState {
    bool installed = false;
    int renderHook = 0;
    int overlayHook = 0;
    int resetHandler = 0;
    RenderStage::Drawer cameraDrawer;
    RenderStage::Drawer overlayDrawer;
    gl::Texture screenColor;
    gl::Framebuffer screen;
    int lastDrawCalls = 0;
};

StageState& State() {
    static StageState state;
    return state;
}

// Runs at Install and again after each runtime reset; the new ids replace those of the hooks the
// reset dropped.
void AddHooks() {
    StageState& s = State();
    s.renderHook = Runtime::AddFrameHook(FramePoint::Render, [] { RenderStage::RenderCameras(); });
    s.overlayHook = Runtime::AddFrameHook(FramePoint::Overlay, [] { RenderStage::RenderOverlay(); });
}

// Pixels of a normalised-rect viewport, rounded as the camera reports them.
Rect PixelViewport(const Camera& camera) {
    // The edges are rounded, not the size, so neighbouring viewports meet without a gap or
    // overlap. A target 101 wide split in halves gives 0..51 and 51..101, widths 51 and 50,
    // whereas rounding 50.5 twice would give 102.
    const Rect r = camera.pixelRect();
    const float x = std::round(r.x);
    const float y = std::round(r.y);
    return Rect(x, y, std::round(r.x + r.width) - x, std::round(r.y + r.height) - y);
}

void SetViewport(const Rect& viewport, int targetWidth, int targetHeight) {
    const int x = static_cast<int>(viewport.x);
    const int y = static_cast<int>(viewport.y);
    const int w = static_cast<int>(viewport.width);
    const int h = static_cast<int>(viewport.height);
    gl::Device::SetViewport(x, y, w, h);
    // Clears ignore the viewport: a partial viewport is also a scissor.
    const bool partial = x > 0 || y > 0 || w < targetWidth || h < targetHeight;
    gl::Device::SetScissor(partial, x, y, w, h);
}

// Expects SetViewport to have run, as its scissor confines the clear to the camera's part of the
// target.
void ClearFor(const Camera& camera, bool hasStencil) {
    const Color c = camera.backgroundColor();
    const float rgba[4] = {c.r, c.g, c.b, c.a};
    switch (camera.clearFlags()) {
        // No sky is drawn here: Skybox clears to the background colour as SolidColor does.
        case CameraClearFlags::Skybox:
        case CameraClearFlags::SolidColor:
            gl::Device::Clear(true, rgba, true, 1.0f, hasStencil, 0);
            break;
        // Keeps the colour, so this camera draws over the picture already in the target, whatever
        // depth that left behind.
        case CameraClearFlags::Depth:
            gl::Device::Clear(false, rgba, true, 1.0f, hasStencil, 0);
            break;
        case CameraClearFlags::Nothing:
            break;
    }
}

// The pointers are borrowed from the node's components and hold only as long as those do. The
// order is that of the components, which is the order the effects run in.
std::vector<IRenderImageEffect*> EffectsOf(const Camera& camera) {
    std::vector<IRenderImageEffect*> effects;
    Node* node = camera.node();
    if (node == nullptr) {
        return effects;
    }
    for (const auto& component : node->components()) {
        // The interface is not a Component, so the cast goes through the object's dynamic type and
        // gives null for components that do not implement it.
        auto* effect = dynamic_cast<IRenderImageEffect*>(component.get());
        if (effect != nullptr && component->isActiveAndEnabled()) {
            effects.push_back(effect);
        }
    }
    return effects;
}

}  // namespace

void RenderStage::Install() {
    StageState& s = State();
    // A second call must not register the hooks twice.
    if (s.installed) {
        return;
    }
    s.installed = true;
    AddHooks();
    s.resetHandler = Runtime::AddResetHandler([] {
        // Reset drops every frame hook; the stage stays installed across it.
        RenderTexturePool::Clear();
        RenderSettings::Reset();
        Gui::Clear();
        if (State().installed) {
            AddHooks();
        }
    });
    // Fills `out`, which must hold width * height * 4 bytes, from the active render texture, or
    // from the screen if there is none. Without a framebuffer `out` is left untouched; when the
    // block misses the target it is zeroed and the result is still false.
    Texture2D::SetPixelReader([](int x, int y, int width, int height, std::uint8_t* out) {
        RenderTexture* active = RenderTexture::active();
        const gl::Framebuffer* framebuffer = BindTarget(active);
        if (framebuffer == nullptr) {
            return false;
        }
        // The part of the block outside the target reads as clear black.
        std::fill(out, out + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
        // Clips the block to the target: x = -2 with width 4 gives x0 = 0 and x1 = 2, so two
        // columns are read.
        const int x0 = std::max(x, 0);
        const int y0 = std::max(y, 0);
        const int x1 = std::min(x + width, framebuffer->width());
        const int y1 = std::min(y + height, framebuffer->height());
        if (x1 <= x0 || y1 <= y0) {
            return false;
        }
        // The clipped pixels are read tightly packed, since their rows can be shorter than those
        // of `out`.
        std::vector<std::uint8_t> block(static_cast<std::size_t>(x1 - x0) *
                                        static_cast<std::size_t>(y1 - y0) * 4);
        if (!gl::Device::ReadPixels(x0, y0, x1 - x0, y1 - y0, block.data())) {
            return false;
        }
        // Puts each row where the unclipped block has it. For x = -2 the offset x0 - x is 2, so
        // the pixels land in columns 2 and 3 and the first two stay zero.
        for (int row = 0; row < y1 - y0; ++row) {
            std::copy_n(&block[static_cast<std::size_t>(row) * static_cast<std::size_t>(x1 - x0) * 4],
                        static_cast<std::size_t>(x1 - x0) * 4,
                        out + (static_cast<std::size_t>(row + y0 - y) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(x0 - x)) *
                                  4);
        }
        return true;
    });
}

void RenderStage::Uninstall() {
    StageState& s = State();
    if (!s.installed) {
        return;
    }
    // Cleared ahead of the removals, so the reset handler would add no new hooks from here on. The
    // two drawers are kept and serve again after another Install.
    s.installed = false;
    Runtime::RemoveFrameHook(s.renderHook);
    Runtime::RemoveFrameHook(s.overlayHook);
    Runtime::RemoveResetHandler(s.resetHandler);
    Texture2D::SetPixelReader(nullptr);
    RenderTexturePool::Clear();
    GpuMesh::Clear();
    SkinningData::Clear();
    // The framebuffer goes before the colour texture it was created on.
    s.screen.Release();
    s.screenColor.Release();
}

bool RenderStage::installed() {
    return State().installed;
}

void RenderStage::SetCameraDrawer(Drawer drawer) {
    State().cameraDrawer = std::move(drawer);
}

// An empty drawer switches the step off: RenderOverlay tests it before the call, as RenderCamera
// does with the other one.
void RenderStage::SetOverlayDrawer(Drawer drawer) {
    State().overlayDrawer = std::move(drawer);
}

// Null without a device or when creation fails; as the framebuffer is then not valid, the next
// call tries again. The pointer refers to the shared state, so a later size change replaces what
// it shows.
const gl::Framebuffer* RenderStage::screenFramebuffer() {
    StageState& s = State();
    if (!gl::Device::available()) {
        return nullptr;
    }
    const int width = Screen::width();
    const int height = Screen::height();
    if (!s.screen.valid() || s.screen.width() != width || s.screen.height() != height) {
        s.screen.Release();
        std::string error;
        if (!s.screenColor.Create(width, height, gl::PixelFormat::RGBA8, nullptr) ||
            !s.screen.Create(s.screenColor, 24, error)) {
            return nullptr;
        }
        // New storage has undefined contents, so it is cleared before anyone can read it. The
        // scissor goes off first because it would limit the clear. On this path the screen is left
        // bound.
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        gl::Device::BindFramebuffer(&s.screen);
        gl::Device::SetScissor(false);
        gl::Device::Clear(true, black, true, 1.0f, true, 0);
    }
    return &s.screen;
}

// Null stands for the screen. Viewport and scissor are reset to the full target, so a caller
// wanting a part of it must set that afterwards.
const gl::Framebuffer* RenderStage::BindTarget(RenderTexture* target) {
    const gl::Framebuffer* framebuffer = target != nullptr ? target->framebuffer() : screenFramebuffer();
    if (framebuffer == nullptr) {
        return nullptr;
    }
    gl::Device::BindFramebuffer(framebuffer);
    gl::Device::SetViewport(0, 0, framebuffer->width(), framebuffer->height());
    gl::Device::SetScissor(false);
    return framebuffer;
}

bool RenderStage::ReadScreen(int& width, int& height, std::vector<Color32>& pixels) {
    const gl::Framebuffer* screen = screenFramebuffer();
    if (screen == nullptr) {
        return false;
    }
    gl::Device::BindFramebuffer(screen);
    width = screen->width();
    height = screen->height();
    // Sized before the read, so `pixels` agrees with width and height even when the read fails.
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    return gl::Device::ReadPixels(0, 0, width, height, pixels.data());
}

void RenderStage::RenderCamera(Camera& camera) {
    if (!gl::Device::available()) {
        return;
    }
    RenderTexture* finalTarget = camera.targetTexture();
    const auto effects = EffectsOf(camera);
    RenderTexture* drawTarget = finalTarget;
    // Effects need the camera's picture as a texture to read from, so the camera draws into a
    // temporary of the final target's size instead of into the target itself.
    if (!effects.empty()) {
        const int width = finalTarget != nullptr ? finalTarget->width() : Screen::width();
        const int height = finalTarget != nullptr ? finalTarget->height() : Screen::height();
        drawTarget = RenderTexture::GetTemporary(width, height, 24);
    }
    const gl::Framebuffer* framebuffer = BindTarget(drawTarget);
    if (framebuffer == nullptr) {
        // Only a temporary goes back to the pool; the camera's own target is not ours to release.
        if (drawTarget != finalTarget) {
            RenderTexture::ReleaseTemporary(drawTarget);
        }
        return;
    }
    CameraView view;
    view.camera = &camera;
    view.framebuffer = framebuffer;
    view.targetWidth = framebuffer->width();
    view.targetHeight = framebuffer->height();
    view.viewport = PixelViewport(camera);
    view.view = camera.worldToCameraMatrix();
    view.projection = camera.projectionMatrix();
    view.hasStencil = framebuffer->hasStencil();
    // Follows BindTarget, which set the full viewport, and comes before the clear, which depends
    // on the scissor.
    SetViewport(view.viewport, view.targetWidth, view.targetHeight);
    ClearFor(camera, view.hasStencil);
    SceneDraw::DrawRenderers(view, camera.cullingMask());
    if (State().cameraDrawer) {
        State().cameraDrawer(view);
    }
    // A partial camera's scissor would otherwise cut off what the effects draw.
    gl::Device::SetScissor(false);
    if (effects.empty()) {
        return;
    }
    // Each effect reads the picture so far and writes the next; the last writes the camera's target.
    RenderTexture* source = drawTarget;
    // With two effects: the camera draws into A, the first effect goes from A to B and A is
    // released, the second goes from B to the final target and B is released. The final target
    // becomes `source` only after the last pass, so it is never released here.
    for (std::size_t i = 0; i < effects.size(); ++i) {
        const bool last = i + 1 == effects.size();
        RenderTexture* destination =
            last ? finalTarget : RenderTexture::GetTemporary(source->width(), source->height(), 24);
        effects[i]->OnRenderImage(source, destination);
        RenderTexture::ReleaseTemporary(source);
        source = destination;
    }
    // An effect may have left another target active; later drawing and pixel reads start from the
    // screen again.
    RenderTexture::SetActive(nullptr);
}

void RenderStage::RenderCameras() {
    if (!gl::Device::available()) {
        return;
    }
    // The count started here runs on until RenderOverlay stores it, so it covers both the cameras
    // and the overlay.
    gl::Device::ResetStats();
    bool screenDrawn = false;
    for (Camera* camera : Camera::allCameras()) {
        if (camera != nullptr && camera->isActiveAndEnabled()) {
            // A camera without a target texture draws to the screen; one such camera is enough to
            // skip the clear below.
            screenDrawn = screenDrawn || camera->targetTexture() == nullptr;
            RenderCamera(*camera);
        }
    }
    // Without a camera on the screen nothing would clear it, and the last camera's picture would
    // stay under the overlay after that camera is gone.
    if (!screenDrawn && BindTarget(nullptr) != nullptr) {
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        gl::Device::Clear(true, black, true, 1.0f, true, 0);
    }
}

void RenderStage::RenderOverlay() {
    if (!gl::Device::available()) {
        return;
    }
    const gl::Framebuffer* framebuffer = BindTarget(nullptr);
    if (framebuffer != nullptr) {
        // The overlay belongs to no camera, so the camera and the matrices keep their defaults and
        // the viewport is the whole screen.
        CameraView view;
        view.framebuffer = framebuffer;
        view.targetWidth = framebuffer->width();
        view.targetHeight = framebuffer->height();
        view.viewport =
            Rect(0.0f, 0.0f, static_cast<float>(view.targetWidth), static_cast<float>(view.targetHeight));
        view.hasStencil = framebuffer->hasStencil();
        if (State().overlayDrawer) {
            State().overlayDrawer(view);
        }
        // Drawn after the overlay drawer, so the GUI lies on top.
        Gui::Draw(view);
    }
    // The clean-up waits until the frame's drawing is done, and runs even when the screen could
    // not be bound.
    RenderTexturePool::EndFrame();
    GpuMesh::Prune();
    SkinningData::Prune();
    State().lastDrawCalls = gl::Device::stats().drawCalls;
}

// Changes at the end of RenderOverlay, so during a frame it still gives the count of the frame
// before.
int RenderStage::lastFrameDrawCalls() {
    return State().lastDrawCalls;
}

}  // namespace engine
