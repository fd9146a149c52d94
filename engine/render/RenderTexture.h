#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "engine/assets/Asset.h"
#include "engine/assets/Texture2D.h"
#include "engine/render/gl/Framebuffer.h"
#include "engine/render/gl/Texture.h"

namespace engine {

// An off-screen RGBA8 image that cameras and full-screen passes draw into and that materials
// sample. The GPU storage is made by Create (or on first use) and freed by Release; size and
// depth may change only while it is not created. Row 0 is the bottom row, as in Texture2D and on
// the screen: rendering into a target needs no flip (docs/math.md).
class RenderTexture final : public Asset {
  public:
    // depth: bits of the depth buffer, 0, 16 or 24 (24 also gives an 8-bit stencil). Other values
    // round down to one of these.
    RenderTexture(int width, int height, int depth = 24, std::string name = {});
    ~RenderTexture() override;

    // A render texture owned by the AssetRegistry (what scripts create).
    static RenderTexture* Create(int width, int height, int depth = 24, std::string name = {});

    // The largest target a script or a template may ask for (the engine's own screen-sized
    // targets follow the screen): as for decoded images, 8192 pixels a side, or the device's
    // largest texture when that is smaller, and 4096 x 4096 pixels in all, 64 MB of colour.
    // Unbounded, one 16384 x 16384 request takes a gigabyte and more with its depth buffer.
    static constexpr int kMaxRequestedSide = 8192;
    static constexpr std::int64_t kMaxRequestedPixels = std::int64_t{4096} * 4096;
    // Empty when a target of width x height may be asked for, otherwise why not (for the caller's
    // error).
    static std::string RequestProblem(int width, int height);
    // The nearest size that may be asked for: each side within 1..the largest side, and both
    // scaled down alike when the whole is too large.
    static std::pair<int, int> FitRequest(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    int depth() const { return depth_; }
    // Ignored (with a warning) while created.
    void SetWidth(int width);
    void SetHeight(int height);
    void SetDepth(int depth);
    bool isPowerOfTwo() const;

    TextureWrapMode wrapMode = TextureWrapMode::Clamp;
    FilterMode filterMode = FilterMode::Bilinear;

    // Makes the GPU storage; true when it exists afterwards. False without a graphics device.
    bool Create();
    void Release();
    bool IsCreated() const;

    // The target that ReadPixels reads and that draws without a camera go to; null is the screen.
    static RenderTexture* active();
    static void SetActive(RenderTexture* target);

    // A pooled target of that description: a released one is handed out again, otherwise a new
    // one is made. Give it back with ReleaseTemporary; targets left unused for a few frames are
    // freed by the render stage.
    static RenderTexture* GetTemporary(int width, int height, int depth = 0);
    static void ReleaseTemporary(RenderTexture* target);

    // Device side; made on demand. Null without a graphics device.
    const gl::Texture* colorTexture();
    const gl::Framebuffer* framebuffer();

  private:
    friend class GpuTextures;
    static int RoundDepth(int depth);
    // False, with a warning, while created: size and depth are fixed then.
    bool Changeable(const char* what) const;

    int width_;
    int height_;
    int depth_;
    gl::Texture color_;
    gl::Framebuffer framebuffer_;
    bool failed_ = false;  // the device refused it: said once, not retried every frame
    // The sampling last given to the colour texture (GpuTextures sets it when the modes change).
    int sampledFilter_ = -1;
    int sampledWrap_ = -1;
};

}  // namespace engine
