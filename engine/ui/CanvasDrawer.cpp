/*
 * Turns canvases and immediate-mode labels into draw calls on the graphics device. The render
 * stage calls in with a view; the canvases that view sees are picked and sorted, and each is built
 * into one shared scratch list and submitted before the next is built. Submitting takes a fresh
 * buffer slot, uploads the list, then sets state, material, texture and scissor for each batch.
 * Slots, the scratch list, built-in materials and the draw counter live in one static state, and
 * the per-frame part restarts when the first list of a new frame is submitted.
 */
#include "engine/ui/CanvasDrawer.h"

#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/GpuTextures.h"
#include "engine/render/Gui.h"
#include "engine/render/Material.h"
#include "engine/render/RenderStage.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderPrograms.h"
#include "engine/render/gl/Buffer.h"
#include "engine/render/gl/Device.h"
#include "engine/render/gl/VertexArray.h"
#include "engine/scene/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TextGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>

namespace engine {
namespace {

// GPU copies of one canvas's list; a frame uses one slot per canvas it draws, so a canvas's upload
// never overwrites a buffer a draw earlier in the frame still reads.
struct Slot {
    gl::Buffer vertices{gl::BufferKind::Vertex};
    gl::Buffer indices{gl::BufferKind::Index};
    // Refers to the two buffers above, so it is defined once and lives as long as they do.
    gl::VertexArray vertexArray;
};

struct DrawerState {
    std::vector<std::unique_ptr<Slot>> slots;
    // Slots handed out so far in the frame, which is also the index of the next one.
    std::size_t used = 0;
    // The Time::frameCount value that used and drawCalls belong to.
    int frame = -1;
    std::uint32_t generation = 0;
    int drawCalls = 0;
    // Shared by canvases and labels: its contents last only until the next list is built.
    UiDrawList scratch;
    std::unique_ptr<Material> defaultMaterial;
    std::unique_ptr<Material> defaultText;
    std::unique_ptr<Material> maskMaterial;  // "UI/Default" with alpha clipping, for stencil writes
};

DrawerState& State() {
    static DrawerState state;
    return state;
}

// Makes the built-in material on first use and again when Shader::Find returns another shader than
// the one it was made with. Replacing it destroys the old material, so callers fetch the pointer
// for each batch and don't keep it.
Material* Default(std::unique_ptr<Material>& slot, const char* shaderName, const char* keyword) {
    Shader* shader = Shader::Find(shaderName);
    if (!slot || slot->shader() != shader) {
        slot = std::make_unique<Material>(shader, std::string("Default ") + shaderName);
        if (keyword) {
            slot->EnableKeyword(keyword);
        }
    }
    return slot.get();
}

// The batch's own material wins, even for a mask. Without one, stencil writes come before the
// choice between text and plain graphics.
Material* MaterialFor(const UiBatch& batch) {
    DrawerState& s = State();
    if (batch.material) {
        return batch.material;
    }
    if (batch.stencil == UiStencil::Push || batch.stencil == UiStencil::Pop) {
        // Clipped fragments are discarded and so never reach the stencil; without the keyword a
        // mask would cover its whole quad.
        return Default(s.maskMaterial, "UI/Default", "UI_ALPHACLIP");
    }
    return batch.text ? Default(s.defaultText, "UI/Text", nullptr)
                      : Default(s.defaultMaterial, "UI/Default", nullptr);
}

// A new frame starts the slots over.
Slot& NextSlot() {
    DrawerState& s = State();
    if (s.generation != gl::Device::generation()) {
        s.slots.clear();
        s.generation = gl::Device::generation();
    }
    if (s.frame != Time::frameCount()) {
        s.frame = Time::frameCount();
        s.used = 0;
        s.drawCalls = 0;
    }
    // A frame that submits three lists ends up with three slots; the next frame starts at slot 0
    // and fills the same ones again.
    if (s.used == s.slots.size()) {
        s.slots.push_back(std::make_unique<Slot>());
    }
    return *s.slots[s.used++];
}

void Upload(Slot& slot, const UiDrawList& list) {
    slot.vertices.Upload(list.vertices.data(), list.vertices.size() * sizeof(UIVertex), true);
    // The 32-bit size here must match the UInt32 index type that Submit draws with.
    slot.indices.Upload(list.indices.data(), list.indices.size() * sizeof(std::uint32_t), true);
    // Later uploads refill the same buffers, so the attribute layout is described just once per
    // slot.
    if (!slot.vertexArray.valid()) {
        const gl::Buffer* buffers[] = {&slot.vertices};
        constexpr int kStride = sizeof(UIVertex);
        const gl::VertexAttribute attributes[] = {
            {gl::kAttribPosition, 3, gl::AttributeType::Float, false, kStride, offsetof(UIVertex, position),
             0},
            {gl::kAttribColor, 4, gl::AttributeType::Float, false, kStride, offsetof(UIVertex, color), 0},
            {gl::kAttribTexCoord0, 2, gl::AttributeType::Float, false, kStride, offsetof(UIVertex, uv0), 0}};
        slot.vertexArray.Define(buffers, attributes, &slot.indices);
    }
}

// The stencil counts how many nested masks cover a pixel. At depth 1, Push passes where the count
// is 0 and raises it to 1, content passes where it is 1, and Pop lowers it to 0 again. At depth 2,
// Push passes only where the count is already 1, so a nested mask can't reach outside its parent.
gl::StencilState StencilFor(const UiBatch& batch) {
    gl::StencilState stencil;
    if (batch.stencil == UiStencil::None) {
        return stencil;
    }
    stencil.enabled = true;
    stencil.compare = gl::CompareFunction::Equal;
    switch (batch.stencil) {
        case UiStencil::Push:
            stencil.reference = static_cast<std::uint8_t>(batch.stencilDepth - 1);
            stencil.pass = gl::StencilOp::IncrementSaturate;
            break;
        case UiStencil::Pop:
            stencil.reference = static_cast<std::uint8_t>(batch.stencilDepth);
            stencil.pass = gl::StencilOp::DecrementSaturate;
            break;
        default:
            stencil.reference = static_cast<std::uint8_t>(batch.stencilDepth);
            // Content tests the count but must leave it alone, or the graphics after it under the
            // same mask would fail the test.
            stencil.writeMask = 0;
            break;
    }
    return stencil;
}

// Whole pixels of a clip rect inside the viewport; rects that cover half a pixel or more take it.
void SetScissorFor(const UiBatch& batch, const Rect& viewport) {
    const Rect r = batch.clip ? Rect::Intersect(batch.clipRect, viewport) : viewport;
    // Edges are rounded, not sizes, so two rects that share an edge meet without a gap or overlap.
    // An x range of 10.4 to 20.6 becomes 10 to 21, a width of 11.
    const int x0 = static_cast<int>(std::lround(r.xMin()));
    const int y0 = static_cast<int>(std::lround(r.yMin()));
    const int x1 = static_cast<int>(std::lround(r.xMax()));
    const int y1 = static_cast<int>(std::lround(r.yMax()));
    // Where the edges cross, the size becomes 0 instead of negative and nothing is drawn.
    gl::Device::SetScissor(true, x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

// Submit calls this after the pass is applied, so the batch's texture is the last one bound to
// that unit. A null or unresolved texture becomes the "white" fallback, and a shader without
// "_MainTex" is left as it is.
void BindMainTexture(const CompiledPass& pass, Object* texture) {
    for (const gl::UniformInfo& uniform : pass.program().uniforms()) {
        if (uniform.unit >= 0 && uniform.name == "_MainTex") {
            const gl::Texture* gpu = texture ? GpuTextures::Resolve(texture) : nullptr;
            gl::Device::BindTexture(uniform.unit, gpu ? gpu : GpuTextures::Fallback("white"));
            return;
        }
    }
}

// A null camera stands for the overlay pass. The render mode and camera come from the root canvas,
// the layer from the canvas itself.
bool SeenBy(const Canvas& canvas, const Camera* camera) {
    const Canvas* root = canvas.rootCanvas();
    switch (root->renderMode()) {
        case RenderMode::ScreenSpaceOverlay:
            return camera == nullptr;
        case RenderMode::ScreenSpaceCamera:
            // A root without a camera equals the overlay pass's null camera, so it is drawn there.
            return root->worldCamera() == camera;
        case RenderMode::WorldSpace:
            // Without a camera of its own, a world-space canvas shows in each camera whose mask
            // has its layer: layer 5 tests bit value 32.
            return camera != nullptr && (root->worldCamera() == nullptr || root->worldCamera() == camera) &&
                   (camera->cullingMask() & (1 << canvas.node()->layer())) != 0;
    }
    return false;
}

void DrawCanvases(const CameraView& view) {
    if (!gl::Device::available()) {
        return;
    }
    DrawerState& s = State();
    for (Canvas* canvas : CanvasDrawer::CanvasesFor(view)) {
        // Each list must be submitted before the next Build reuses the scratch.
        CanvasBatcher::Build(*canvas, view.camera, view.hasStencil, s.scratch);
        CanvasDrawer::Submit(s.scratch, view);
    }
}

// Labels of the immediate-mode overlay, in the built-in font.
void DrawGuiText(const CameraView& view, const Rect& rect, const std::string& text, const Color& color,
                 int fontSize, bool centred) {
    Font* font = Font::builtin();
    if (!font) {
        return;
    }
    TextSettings settings;
    settings.font = font;
    settings.fontSize = fontSize;
    settings.color = color;
    settings.alignment = centred ? TextAnchor::MiddleCenter : TextAnchor::UpperLeft;
    settings.horizontalOverflow = HorizontalWrapMode::Overflow;
    settings.verticalOverflow = VerticalWrapMode::Overflow;
    UiDrawList& list = State().scratch;
    list.Clear();
    VertexHelper quads;
    for (const TextGlyph& glyph : TextGenerator::Generate(text, settings, rect).glyphs) {
        quads.AddRect(glyph.box.min(), glyph.box.max(), glyph.color, glyph.uvMin, glyph.uvMax);
    }
    list.vertices = quads.vertices();
    // The helper's indices are signed ints; copying by range converts each to the unsigned type of
    // the list.
    list.indices.assign(quads.indices().begin(), quads.indices().end());
    if (list.indices.empty()) {
        return;
    }
    UiBatch batch;
    batch.texture = font->texture();
    batch.text = true;
    batch.indexCount = static_cast<int>(list.indices.size());
    batch.graphicCount = 1;
    // One batch covers the whole label, since its glyphs share the font's texture.
    list.batches.push_back(batch);
    CanvasDrawer::Submit(list, view);
}

}  // namespace

void CanvasDrawer::Install() {
    RenderStage::SetCameraDrawer(DrawCameraCanvases);
    RenderStage::SetOverlayDrawer(DrawOverlayCanvases);
    Gui::SetTextDrawer(DrawGuiText);
}

void CanvasDrawer::DrawCameraCanvases(const CameraView& view) {
    // SeenBy would take a null camera for the overlay pass and draw the overlay canvases here too.
    if (view.camera) {
        DrawCanvases(view);
    }
}

void CanvasDrawer::DrawOverlayCanvases(const CameraView& view) {
    CameraView overlay = view;
    // Only the copy loses its camera; viewport and target size stay those of the caller's view.
    overlay.camera = nullptr;
    DrawCanvases(overlay);
}

std::vector<Canvas*> CanvasDrawer::CanvasesFor(const CameraView& view) {
    std::vector<Canvas*> out;
    for (Canvas* canvas : Canvas::allCanvases()) {
        // A canvas that sorts under another one is left out here, so it doesn't get a list of its
        // own.
        if (canvas->isActiveAndEnabled() && canvas->sortingRoot() == canvas && SeenBy(*canvas, view.camera)) {
            out.push_back(canvas);
        }
    }
    // Stability keeps equal orders in their allCanvases order: orders 5, 0, 5 become 0, then the
    // first 5, then the second.
    std::stable_sort(out.begin(), out.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder() < b->sortingOrder(); });
    return out;
}

void CanvasDrawer::Submit(const UiDrawList& list, const CameraView& view) {
    if (list.batches.empty() || !gl::Device::available()) {
        return;
    }
    Slot& slot = NextSlot();
    Upload(slot, list);
    const Rect& vp = view.viewport;
    if (list.usesStencil && view.hasStencil) {
        // A clear obeys the scissor, so a smaller one left set would keep old mask counts outside
        // it.
        SetScissorFor(UiBatch{}, vp);
        gl::Device::Clear(false, nullptr, false, 1.0f, true, 0);
    }
    DrawUniforms uniforms;
    if (list.worldSpace) {
        uniforms.view = view.view;
        uniforms.projection = view.projection;
    } else {
        // Vertices are in target pixels, not relative to the viewport: with a viewport from x =
        // 100 to 900, a vertex at x = 500 lands in the middle.
        uniforms.projection = glm::ortho(vp.xMin(), vp.xMax(), vp.yMin(), vp.yMax(), -1.0f, 1.0f);
    }
    uniforms.targetSize = {static_cast<float>(view.targetWidth), static_cast<float>(view.targetHeight)};
    for (const UiBatch& batch : list.batches) {
        Material* material = MaterialFor(batch);
        const CompiledPass* pass =
            ShaderPrograms::Get(material ? material->shader() : nullptr, 0, material, 0);
        // A batch without a usable pass is skipped and not counted; the rest of the list still
        // draws.
        if (pass == nullptr) {
            continue;
        }
        // A copy, so the changes below stay with this batch and don't reach the pass.
        gl::RenderState state = pass->state();
        state.stencil = StencilFor(batch);
        if (list.worldSpace) {
            // Hidden behind the scene where it is nearer, never hiding what is drawn later.
            state.depthTest = gl::CompareFunction::LessEqual;
            state.depthWrite = false;
            // The camera's view flips handedness: seen through it a canvas winds the other way.
            state.cull = gl::CullMode::Off;
        }
        if (!batch.colorWrite) {
            // The draw still runs, because a hidden mask has to write its stencil.
            state.colorMask = 0;
        }
        gl::Device::ApplyState(state);
        pass->Apply(material, uniforms);
        BindMainTexture(*pass, batch.texture);
        SetScissorFor(batch, vp);
        gl::Device::DrawIndexed(slot.vertexArray, gl::Topology::Triangles, gl::IndexType::UInt32,
                                batch.firstIndex, batch.indexCount);
        ++State().drawCalls;
    }
    // The stage's own scissor: the viewport.
    SetScissorFor(UiBatch{}, vp);
}

int CanvasDrawer::drawCallsThisFrame() {
    // The counter is reset by the first submit of a frame, so until then it still holds an earlier
    // frame's count.
    return State().frame == Time::frameCount() ? State().drawCalls : 0;
}

}  // namespace engine
