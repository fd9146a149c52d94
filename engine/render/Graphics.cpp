/*
 * Draws a unit quad over a whole target, once per material pass. Blit makes the destination
 * active, binds it, sets the source on the material and calls DrawPass, which combines the
 * compiled pass, its adjusted state and the shared quad. When source and destination are the same
 * texture and the pass samples it, Blit first calls itself to copy the source into a temporary.
 * The quad and the copy material are built on first use and shared by later calls.
 */
#include "engine/render/Graphics.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/RenderStage.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderPrograms.h"
#include "engine/render/gl/Buffer.h"
#include "engine/render/gl/Device.h"
#include "engine/render/gl/Framebuffer.h"
#include "engine/render/gl/VertexArray.h"

namespace engine {

namespace {

struct Quad {
    gl::Buffer vertices{gl::BufferKind::Vertex};
    gl::VertexArray vertexArray;
    std::uint32_t generation = 0;
};

// Returns the shared quad, rebuilding it when the device generation has changed or the vertex
// array is not valid.
const gl::VertexArray& FullQuad() {
    static Quad quad;
    if (quad.generation != gl::Device::generation() || !quad.vertexArray.valid()) {
        quad = Quad();
        // Two triangles, position xyz then uv, counter-clockwise seen from the front.
        static constexpr float kVertices[] = {0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 1,
                                              0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 1, 0, 0, 1};
        quad.vertices.Upload(kVertices, sizeof kVertices);
        const gl::Buffer* buffers[] = {&quad.vertices};
        // Each vertex is five floats, 20 bytes: position at byte 0 and uv at byte 12.
        const gl::VertexAttribute attributes[] = {
            {gl::kAttribPosition, 3, gl::AttributeType::Float, false, 5 * sizeof(float), 0, 0},
            {gl::kAttribTexCoord0, 2, gl::AttributeType::Float, false, 5 * sizeof(float), 3 * sizeof(float),
             0}};
        quad.vertexArray.Define(buffers, attributes, nullptr);
        quad.generation = gl::Device::generation();
    }
    return quad.vertexArray;
}

Material& CopyMaterial() {
    // Allocated once and never deleted, so its destructor does not run during static destruction
    // at exit.
    static Material* material = new Material(Shader::Find("Hidden/BlitCopy"), "Hidden/BlitCopy");
    return *material;
}

void DrawPass(Material& material, int pass, const gl::Framebuffer& target) {
    // A pass that cannot be had is skipped without a message; Blit still goes on to the material's
    // other passes.
    const CompiledPass* compiled = ShaderPrograms::Get(material.shader(), pass, &material, 0);
    if (compiled == nullptr) {
        return;
    }
    // Works on a copy, so the overrides below do not alter the compiled pass. Settings not
    // overridden, such as blending, stay as the shader gave them.
    gl::RenderState state = compiled->state();
    state.depthTest = gl::CompareFunction::Always;
    state.depthWrite = false;
    state.cull = gl::CullMode::Off;
    gl::Device::ApplyState(state);
    DrawUniforms uniforms;
    // Maps 0..1 to clip space -1..1 on both axes, so the unit quad fills the viewport.
    uniforms.projection = glm::ortho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    uniforms.targetSize = {static_cast<float>(target.width()), static_cast<float>(target.height())};
    compiled->Apply(&material, uniforms);
    gl::Device::DrawArrays(FullQuad(), gl::Topology::Triangles, 0, 6);
}

// Tells Blit whether a copy is needed, over the same passes Blit will draw: the given one, or for
// a negative pass 0 up to passCount - 1, with at least pass 0. A pass that is not available counts
// as reading, which costs at most an extra copy.
bool ReadsMainTexture(const Material& material, int pass) {
    static const int kMainTex = Shader::PropertyToID("_MainTex");
    const int first = pass >= 0 ? pass : 0;
    const int last = pass >= 0 ? pass : std::max(material.passCount(), 1) - 1;
    for (int i = first; i <= last; ++i) {
        const CompiledPass* compiled = ShaderPrograms::Get(material.shader(), i, &material, 0);
        if (compiled == nullptr || compiled->SamplesTexture(kMainTex)) {
            return true;
        }
    }
    return false;
}

}  // namespace

void Graphics::Blit(Object* source, RenderTexture* destination) {
    Blit(source, destination, &CopyMaterial(), -1);
}

void Graphics::Blit(Object* source, RenderTexture* destination, Material* material, int pass) {
    if (!gl::Device::available()) {
        return;
    }
    if (material == nullptr) {
        Log::Error("Graphics.Blit: no material");
        return;
    }
    RenderTexture* copy = nullptr;
    // The null test matters because a null destination is the screen: two nulls are equal but
    // there is no texture to copy.
    if (source != nullptr && source == destination && ReadsMainTexture(*material, pass)) {
        // Reading and writing one texture in one draw is undefined: read a copy instead. A pass
        // that only blends onto its target (a brush stamp) needs none.
        copy = RenderTexture::GetTemporary(destination->width(), destination->height(), 0);
        // This inner call has different source and destination, so it does not recurse again. It
        // also makes the copy the active target, which is why the real destination is set only
        // after it.
        Blit(source, copy);
        source = copy;
    }
    RenderTexture::SetActive(destination);
    const gl::Framebuffer* target = RenderStage::BindTarget(destination);
    if (target != nullptr) {
        // Must come before DrawPass, which applies the material's values.
        material->SetMainTexture(source);
        const int passes = material->passCount();
        if (pass >= 0) {
            DrawPass(*material, pass, *target);
        } else {
            for (int i = 0; i < std::max(passes, 1); ++i) {
                DrawPass(*material, i, *target);
            }
        }
    }
    if (copy != nullptr) {
        // Points the material back at the real texture before the temporary is released, so it
        // does not keep a reference to the copy.
        material->SetMainTexture(destination);
        RenderTexture::ReleaseTemporary(copy);
    }
}

void Graphics::SetRenderTarget(RenderTexture* target) {
    RenderTexture::SetActive(target);
    RenderStage::BindTarget(target);
}

int Graphics::drawCallsThisFrame() {
    return gl::Device::stats().drawCalls;
}

}  // namespace engine
