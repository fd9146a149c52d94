#pragma once

#include <cstdint>

namespace engine::gl {

// RGBA32F is for data (bone matrices), sampled with texelFetch and nearest filtering only.
enum class PixelFormat : std::uint8_t { RGBA8, R8, RGBA32F };
enum class TextureFilter : std::uint8_t { Nearest, Linear, Trilinear };
enum class TextureWrap : std::uint8_t { Repeat, Clamp, Mirror };

// A 2D texture. Rows are given and read bottom row first: texture coordinate v = 0 is the first
// row, as in the engine's Texture2D and in what a framebuffer renders (see docs/math.md).
// Move-only; the GL object goes with it (and is simply dropped when its context already went).
class Texture {
  public:
    Texture() = default;
    Texture(Texture&& other) noexcept { *this = static_cast<Texture&&>(other); }
    Texture& operator=(Texture&& other) noexcept;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    ~Texture() { Release(); }

    // (Re)allocates the storage; pixels may be null (contents undefined). False for a size the
    // device refuses.
    bool Create(int width, int height, PixelFormat format, const void* pixels);
    // A block of the texture, rows bottom first, tightly packed.
    void Update(int x, int y, int width, int height, const void* pixels);
    void SetSampling(TextureFilter filter, TextureWrap wrapU, TextureWrap wrapV);
    // Builds the mip chain from level 0 (used by trilinear filtering).
    void GenerateMipmaps();
    void Release();

    bool valid() const { return id_ != 0; }
    std::uint32_t id() const { return id_; }
    int width() const { return width_; }
    int height() const { return height_; }
    PixelFormat format() const { return format_; }

  private:
    std::uint32_t id_ = 0;
    std::uint32_t generation_ = 0;
    int width_ = 0;
    int height_ = 0;
    PixelFormat format_ = PixelFormat::RGBA8;
    TextureFilter filter_ = TextureFilter::Linear;
    bool hasMips_ = false;
};

}  // namespace engine::gl
