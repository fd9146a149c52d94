#pragma once

namespace engine {

class Material;
class Object;
class RenderTexture;

// Full-screen passes. The source (a Texture2D or RenderTexture; may be null) is bound as
// "_MainTex" with "_MainTex_TexelSize"; the destination is a render texture or, for null, the
// screen, and becomes RenderTexture::active. The quad covers the whole destination: positions
// 0..1 in x and y through an orthographic projection, uv 0..1 with v = 0 at the bottom row.
// Depth is neither tested nor written and nothing is culled.
class Graphics {
  public:
    // Copies with the built-in copy shader.
    static void Blit(Object* source, RenderTexture* destination);
    // Every pass of the material in order when pass is -1, else that pass only.
    static void Blit(Object* source, RenderTexture* destination, Material* material, int pass = -1);
    // Binds a target for drawing without a camera (null: the screen), as RenderTexture::active.
    static void SetRenderTarget(RenderTexture* target);
    // Draw calls since the stage's frame began (for overlays and benchmarks).
    static int drawCallsThisFrame();
};

}  // namespace engine
