#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/gl/RenderState.h"

namespace engine::gl {

class Context;
class Framebuffer;
class Program;
class Texture;
class VertexArray;

enum class Topology : std::uint8_t { Triangles, Lines, Points, TriangleStrip };
enum class IndexType : std::uint8_t { UInt16, UInt32 };

// Counters since ResetStats (once per frame by the render stage).
struct DeviceStats {
    int drawCalls = 0;
    int triangles = 0;
    int stateChanges = 0;
    int programChanges = 0;
    int framebufferChanges = 0;
};

// The one GL context of the process and the state calls that draw through it. Static, like the
// frame loop: there is one device per player, current on the main thread. It caches the fixed
// state it last set so repeated draws with the same state cost no GL calls.
class Device {
  public:
    // Makes the context current and the device usable; replaces any earlier context (whose GL
    // objects are then dropped, not deleted).
    static void Install(std::unique_ptr<Context> context);
    // Drops the context. GL objects still alive afterwards release nothing.
    static void Shutdown();
    static bool available();
    static Context* context();
    // Moves on with every Install and Shutdown: GL objects remember the one they were made in.
    static std::uint32_t generation();
    // The driver's GL_VERSION and GL_RENDERER, e.g. "OpenGL ES 3.2 Mesa 22.3.6 | llvmpipe (...)".
    static const std::string& driverDescription();
    static int maxTextureSize();

    // Null binds the provider's default framebuffer (a window's back buffer).
    static void BindFramebuffer(const Framebuffer* framebuffer);
    static void SetViewport(int x, int y, int width, int height);
    // Off when width or height is negative.
    static void SetScissor(bool enabled, int x = 0, int y = 0, int width = 0, int height = 0);
    // Clears what is asked for inside the scissor (the viewport, when the scissor is off, is not
    // a limit in GL, so the render stage sets a scissor for a partial viewport).
    static void Clear(bool color, const float rgba[4], bool depth, float depthValue = 1.0f,
                      bool stencil = false, int stencilValue = 0);
    static void ApplyState(const RenderState& state);
    static void UseProgram(const Program& program);
    // Texture units 0 .. kSamplerUnits - 1 are the programs' samplers; the last one is where
    // textures are bound to be filled or changed, so an upload in the middle of binding a draw's
    // textures never displaces one bound for sampling.
    static constexpr int kTextureUnits = 16;
    static constexpr int kSamplerUnits = kTextureUnits - 1;
    // Binds to a texture unit; null unbinds.
    static void BindTexture(int unit, const Texture* texture);
    // Binds on the editing unit and makes it the active one (which texture calls act on), for
    // uploads and parameter changes.
    static void BindTextureForEditing(const Texture* texture);
    // Before a texture is deleted: GL unbinds it from every unit, and so does the cache, so a new
    // texture that gets the same name is bound for real.
    static void ForgetTexture(const Texture* texture);

    static void SetUniformInt(int location, int value);
    static void SetUniformFloats(int location, int components, const float* values, int count = 1);
    static void SetUniformMatrix4(int location, const float* values, int count = 1);
    static void SetUniformMatrix3(int location, const float* values, int count = 1);

    static void DrawIndexed(const VertexArray& vertices, Topology topology, IndexType type, int firstIndex,
                            int indexCount);
    static void DrawArrays(const VertexArray& vertices, Topology topology, int firstVertex, int vertexCount);

    // RGBA8 pixels of the bound framebuffer, bottom row first, into out (width * height * 4 bytes).
    static bool ReadPixels(int x, int y, int width, int height, void* out);
    // Copies a framebuffer's colour into the default framebuffer's rectangle (scaled, linear),
    // after clearing the default framebuffer to black: how a window shows the screen target.
    static void PresentToDefault(const Framebuffer& source, int x, int y, int width, int height);
    static void Finish();

    static const DeviceStats& stats();
    static void ResetStats();

    // After a caller changed GL state behind the device's back (none should): forget the cache.
    static void InvalidateState();
};

}  // namespace engine::gl
