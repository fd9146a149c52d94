/*
 * Holds the process's one GL context and passes drawing calls to it, leaving out those that would
 * change nothing. Install must succeed before any drawing; it puts GL in a known state, and from
 * then on ApplyState, UseProgram, BindFramebuffer and BindTexture compare each request with the
 * cached DeviceState and call GL only on a difference. That works only while the cache matches GL,
 * so Clear and PresentToDefault, which change masks or bindings directly, put back or record what
 * they touched. Viewport, scissor and uniforms are not cached. A generation number ties GL objects
 * to the context they were made in.
 */
#include "engine/render/gl/Device.h"

#include <array>

#include "engine/render/gl/Context.h"
#include "engine/render/gl/Framebuffer.h"
#include "engine/render/gl/GlApi.h"
#include "engine/render/gl/Program.h"
#include "engine/render/gl/Texture.h"
#include "engine/render/gl/VertexArray.h"

namespace engine::gl {

namespace {

constexpr int kTextureUnits = Device::kTextureUnits;

// What the device believes GL holds. A zero in program or textures means nothing is bound, and in
// framebuffer it means the default one. The fixed state outlives Shutdown, and the next Install
// applies it to the new context.
struct DeviceState {
    std::unique_ptr<Context> context;
    std::uint32_t generation = 0;
    std::string description;
    int maxTextureSize = 0;
    DeviceStats stats;
    // The cache of what is bound and set; `known` false means "ask GL again".
    bool known = false;
    RenderState state;
    std::uint32_t program = 0;
    std::uint32_t framebuffer = 0;
    std::array<std::uint32_t, kTextureUnits> textures{};
    int activeUnit = 0;
};

DeviceState& State() {
    static DeviceState state;
    return state;
}

// The enum value is the index, so the entries must stand in the order BlendFactor declares them;
// CompareOf and StencilOpOf rely on the same match with their enums.
GLenum BlendOf(BlendFactor factor) {
    static constexpr GLenum kFactors[] = {GL_ZERO,      GL_ONE,
                                          GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR,
                                          GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
                                          GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR,
                                          GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA};
    return kFactors[static_cast<int>(factor)];
}

GLenum CompareOf(CompareFunction function) {
    static constexpr GLenum kFunctions[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                            GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return kFunctions[static_cast<int>(function)];
}

GLenum StencilOpOf(StencilOp op) {
    static constexpr GLenum kOps[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT};
    return kOps[static_cast<int>(op)];
}

GLenum TopologyOf(Topology topology) {
    switch (topology) {
        case Topology::Lines:
            return GL_LINES;
        case Topology::Points:
            return GL_POINTS;
        case Topology::TriangleStrip:
            return GL_TRIANGLE_STRIP;
        case Topology::Triangles:
            break;
    }
    return GL_TRIANGLES;
}

void SetFlag(GLenum capability, bool on) {
    if (on) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
}

// Sets every piece of fixed state, whatever the cache says.
void ApplyAll(const RenderState& s) {
    SetFlag(GL_BLEND, s.blend);
    glBlendFuncSeparate(BlendOf(s.srcColor), BlendOf(s.dstColor), BlendOf(s.srcAlpha), BlendOf(s.dstAlpha));
    // GL writes no depth while the depth test is off, so a state that compares with Always but
    // writes depth still needs the test enabled. Only Always without writes turns it off.
    const bool depthTest = s.depthTest != CompareFunction::Always || s.depthWrite;
    SetFlag(GL_DEPTH_TEST, depthTest);
    glDepthFunc(CompareOf(s.depthTest));
    glDepthMask(s.depthWrite ? GL_TRUE : GL_FALSE);
    SetFlag(GL_CULL_FACE, s.cull != CullMode::Off);
    glCullFace(s.cull == CullMode::Front ? GL_FRONT : GL_BACK);
    glColorMask((s.colorMask & kWriteR) != 0, (s.colorMask & kWriteG) != 0, (s.colorMask & kWriteB) != 0,
                (s.colorMask & kWriteA) != 0);
    SetFlag(GL_STENCIL_TEST, s.stencil.enabled);
    glStencilFunc(CompareOf(s.stencil.compare), s.stencil.reference, s.stencil.readMask);
    glStencilMask(s.stencil.writeMask);
    glStencilOp(StencilOpOf(s.stencil.fail), StencilOpOf(s.stencil.depthFail), StencilOpOf(s.stencil.pass));
}

// 36 indices as Triangles add 12 triangles, and a strip of 4 adds 2. The guard keeps a strip of 1
// from adding -1. Lines and points count only as a draw call.
void CountDraw(Topology topology, int count) {
    DeviceStats& stats = State().stats;
    ++stats.drawCalls;
    if (topology == Topology::Triangles) {
        stats.triangles += count / 3;
    } else if (topology == Topology::TriangleStrip && count > 2) {
        stats.triangles += count - 2;
    }
}

}  // namespace

void Device::Install(std::unique_ptr<Context> context) {
    // The earlier context is dropped before the new one is tried, so a null context or a failed
    // MakeCurrent leaves no device at all and available() returns false.
    Shutdown();
    DeviceState& s = State();
    if (context == nullptr || !context->MakeCurrent()) {
        return;
    }
    s.context = std::move(context);
    // The first Install gives 1; replacing that context gives 3, as Shutdown raises the number
    // too. 0 is left for objects not made yet, such as an empty Buffer.
    ++s.generation;
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    s.description =
        std::string(version != nullptr ? version : "?") + " | " + (renderer != nullptr ? renderer : "?");
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &s.maxTextureSize);
    // Attributes a mesh does not have read these: white vertex colours, zero elsewhere.
    glVertexAttrib4f(kAttribColor, 1.0f, 1.0f, 1.0f, 1.0f);
    glVertexAttrib4f(kAttribBoneWeights, 1.0f, 0.0f, 0.0f, 0.0f);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Rows are taken without padding: GL's default alignment of 4 would read a row of 3 one-byte
    // texels as 4 bytes long.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The world is left-handed and front faces wind clockwise on screen (docs/math.md).
    glFrontFace(GL_CW);
    InvalidateState();
}

void Device::Shutdown() {
    DeviceState& s = State();
    if (s.context == nullptr) {
        return;
    }
    ++s.generation;
    s.context.reset();
    s.description.clear();
    s.known = false;
}

bool Device::available() {
    return State().context != nullptr;
}

Context* Device::context() {
    return State().context.get();
}

std::uint32_t Device::generation() {
    return State().generation;
}

const std::string& Device::driverDescription() {
    return State().description;
}

int Device::maxTextureSize() {
    return State().maxTextureSize;
}

// Rather than only marking the cache stale, this brings GL and the cache back together: the fixed
// state is applied again, and program, framebuffer and 2D textures are unbound. Callers have to
// bind theirs again before drawing.
void Device::InvalidateState() {
    DeviceState& s = State();
    if (!available()) {
        return;
    }
    ApplyAll(s.state);
    s.known = true;
    s.program = 0;
    glUseProgram(0);
    s.framebuffer = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    for (int unit = 0; unit < kTextureUnits; ++unit) {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    s.textures.fill(0);
    glActiveTexture(GL_TEXTURE0);
    s.activeUnit = 0;
}

void Device::BindFramebuffer(const Framebuffer* framebuffer) {
    DeviceState& s = State();
    const std::uint32_t id = framebuffer != nullptr ? framebuffer->id() : 0;
    if (id != s.framebuffer) {
        glBindFramebuffer(GL_FRAMEBUFFER, id);
        s.framebuffer = id;
        ++s.stats.framebufferChanges;
    }
}

void Device::SetViewport(int x, int y, int width, int height) {
    glViewport(x, y, width, height);
}

void Device::SetScissor(bool enabled, int x, int y, int width, int height) {
    // A width or height of 0 keeps the test on and lets no pixel through, unlike a negative one,
    // which turns it off.
    if (!enabled || width < 0 || height < 0) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, width, height);
}

void Device::Clear(bool color, const float rgba[4], bool depth, float depthValue, bool stencil,
                   int stencilValue) {
    DeviceState& s = State();
    GLbitfield mask = 0;
    if (color) {
        glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
        // glClear obeys the write masks, so a mask left by the last ApplyState would keep part of
        // the buffer from being cleared.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
        glClearDepthf(depthValue);
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (stencil) {
        glClearStencil(stencilValue);
        glStencilMask(0xff);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (mask == 0) {
        return;
    }
    glClear(mask);
    // The masks were opened for the clear; put back what the state says.
    const RenderState& current = s.state;
    glColorMask((current.colorMask & kWriteR) != 0, (current.colorMask & kWriteG) != 0,
                (current.colorMask & kWriteB) != 0, (current.colorMask & kWriteA) != 0);
    glDepthMask(current.depthWrite ? GL_TRUE : GL_FALSE);
    glStencilMask(current.stencil.writeMask);
}

void Device::ApplyState(const RenderState& next) {
    DeviceState& s = State();
    if (s.known && next == s.state) {
        return;
    }
    ++s.stats.stateChanges;
    if (!s.known) {
        ApplyAll(next);
        s.state = next;
        s.known = true;
        return;
    }
    // This refers to s.state itself, so s.state may only be overwritten after the last comparison.
    const RenderState& was = s.state;
    if (next.blend != was.blend) {
        SetFlag(GL_BLEND, next.blend);
    }
    // Compared even while blending is off, because the whole of next becomes the cache: factors
    // skipped here would be taken as already set when blending is enabled later.
    if (next.srcColor != was.srcColor || next.dstColor != was.dstColor || next.srcAlpha != was.srcAlpha ||
        next.dstAlpha != was.dstAlpha) {
        glBlendFuncSeparate(BlendOf(next.srcColor), BlendOf(next.dstColor), BlendOf(next.srcAlpha),
                            BlendOf(next.dstAlpha));
    }
    const bool depthTest = next.depthTest != CompareFunction::Always || next.depthWrite;
    const bool wasDepthTest = was.depthTest != CompareFunction::Always || was.depthWrite;
    // Going from Always with depth writes to another comparison without them changes both fields
    // but leaves the test enabled, so it is the derived flag that is compared.
    if (depthTest != wasDepthTest) {
        SetFlag(GL_DEPTH_TEST, depthTest);
    }
    if (next.depthTest != was.depthTest) {
        glDepthFunc(CompareOf(next.depthTest));
    }
    if (next.depthWrite != was.depthWrite) {
        glDepthMask(next.depthWrite ? GL_TRUE : GL_FALSE);
    }
    if (next.cull != was.cull) {
        SetFlag(GL_CULL_FACE, next.cull != CullMode::Off);
        glCullFace(next.cull == CullMode::Front ? GL_FRONT : GL_BACK);
    }
    if (next.colorMask != was.colorMask) {
        glColorMask((next.colorMask & kWriteR) != 0, (next.colorMask & kWriteG) != 0,
                    (next.colorMask & kWriteB) != 0, (next.colorMask & kWriteA) != 0);
    }
    if (!(next.stencil == was.stencil)) {
        SetFlag(GL_STENCIL_TEST, next.stencil.enabled);
        glStencilFunc(CompareOf(next.stencil.compare), next.stencil.reference, next.stencil.readMask);
        glStencilMask(next.stencil.writeMask);
        glStencilOp(StencilOpOf(next.stencil.fail), StencilOpOf(next.stencil.depthFail),
                    StencilOpOf(next.stencil.pass));
    }
    s.state = next;
}

void Device::UseProgram(const Program& program) {
    DeviceState& s = State();
    if (program.id() != s.program) {
        glUseProgram(program.id());
        s.program = program.id();
        ++s.stats.programChanges;
    }
}

void Device::BindTexture(int unit, const Texture* texture) {
    DeviceState& s = State();
    if (unit < 0 || unit >= kTextureUnits) {
        return;
    }
    const std::uint32_t id = texture != nullptr ? texture->id() : 0;
    if (s.textures[static_cast<std::size_t>(unit)] == id) {
        return;
    }
    if (s.activeUnit != unit) {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        s.activeUnit = unit;
    }
    glBindTexture(GL_TEXTURE_2D, id);
    s.textures[static_cast<std::size_t>(unit)] = id;
}

void Device::BindTextureForEditing(const Texture* texture) {
    BindTexture(kSamplerUnits, texture);
    DeviceState& s = State();
    // BindTexture returns early when unit 15 already holds the texture. If unit 0 was made active
    // since, an upload would go to the texture bound there, so the editing unit is activated here
    // whatever BindTexture did.
    if (s.activeUnit != kSamplerUnits) {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + kSamplerUnits));
        s.activeUnit = kSamplerUnits;
    }
}

void Device::ForgetTexture(const Texture* texture) {
    if (texture == nullptr || texture->id() == 0) {
        return;
    }
    // One texture can be bound on several units, so the search goes on after a match. Only the
    // cache changes here.
    for (std::uint32_t& bound : State().textures) {
        if (bound == texture->id()) {
            bound = 0;
        }
    }
}

// Sets the uniform in the program last given to UseProgram, as do the other SetUniform calls. GL
// ignores a location of -1, so a uniform the program lacks does no harm.
void Device::SetUniformInt(int location, int value) {
    glUniform1i(location, value);
}

// The count is in vectors, not floats: 3 components with a count of 2 read 6 floats. Component
// counts other than 1 to 3 are sent as vec4, 4 floats each.
void Device::SetUniformFloats(int location, int components, const float* values, int count) {
    switch (components) {
        case 1:
            glUniform1fv(location, count, values);
            break;
        case 2:
            glUniform2fv(location, count, values);
            break;
        case 3:
            glUniform3fv(location, count, values);
            break;
        default:
            glUniform4fv(location, count, values);
            break;
    }
}

// GL_FALSE means the values come column by column, as glm stores them, 16 floats to a matrix.
void Device::SetUniformMatrix4(int location, const float* values, int count) {
    glUniformMatrix4fv(location, count, GL_FALSE, values);
}

void Device::SetUniformMatrix3(int location, const float* values, int count) {
    glUniformMatrix3fv(location, count, GL_FALSE, values);
}

void Device::DrawIndexed(const VertexArray& vertices, Topology topology, IndexType type, int firstIndex,
                         int indexCount) {
    if (indexCount <= 0 || !vertices.valid()) {
        return;
    }
    glBindVertexArray(vertices.id());
    // GL takes a byte offset into the index buffer: firstIndex 6 is byte 12 with UInt16 and byte
    // 24 with UInt32.
    const std::size_t size = type == IndexType::UInt32 ? 4 : 2;
    glDrawElements(TopologyOf(topology), indexCount,
                   type == IndexType::UInt32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(static_cast<std::size_t>(firstIndex) * size));
    // Unbound at once, so that binding an index buffer later cannot alter this vertex array.
    glBindVertexArray(0);
    CountDraw(topology, indexCount);
}

void Device::DrawArrays(const VertexArray& vertices, Topology topology, int firstVertex, int vertexCount) {
    if (vertexCount <= 0 || !vertices.valid()) {
        return;
    }
    glBindVertexArray(vertices.id());
    glDrawArrays(TopologyOf(topology), firstVertex, vertexCount);
    glBindVertexArray(0);
    CountDraw(topology, vertexCount);
}

bool Device::ReadPixels(int x, int y, int width, int height, void* out) {
    if (!available() || width <= 0 || height <= 0 || out == nullptr) {
        return false;
    }
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out);
    return glGetError() == GL_NO_ERROR;
}

void Device::PresentToDefault(const Framebuffer& source, int x, int y, int width, int height) {
    DeviceState& s = State();
    if (!available() || !source.valid()) {
        return;
    }
    // Draw and read targets are bound apart here, without BindFramebuffer, as the cache holds one
    // name for both. Binding GL_FRAMEBUFFER after the blit joins them again, so that 0 can be
    // recorded.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source.id());
    // The scissor would cut both the clear and the blit. It stays off afterwards, so a caller that
    // needs it must call SetScissor again.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBlitFramebuffer(0, 0, source.width(), source.height(), x, y, x + width, y + height, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    s.framebuffer = 0;
    const RenderState& current = s.state;
    glColorMask((current.colorMask & kWriteR) != 0, (current.colorMask & kWriteG) != 0,
                (current.colorMask & kWriteB) != 0, (current.colorMask & kWriteA) != 0);
}

void Device::Finish() {
    if (available()) {
        glFinish();
    }
}

const DeviceStats& Device::stats() {
    return State().stats;
}

void Device::ResetStats() {
    State().stats = {};
}

}  // namespace engine::gl
