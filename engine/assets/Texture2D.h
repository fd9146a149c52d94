#pragma once

#include "engine/assets/Asset.h"
#include "engine/core/GpuSlot.h"
#include "engine/math/Color.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

// How the texture is meant to be stored on a device. Pixels are always kept as RGBA8 here; the
// format is remembered for scripts that read it.
enum class TextureFormat { Alpha8, RGB24, RGBA32, ARGB32 };
// What sampling does outside 0..1 (and GetPixel outside the texture).
enum class TextureWrapMode { Repeat, Clamp, Mirror, MirrorOnce };
enum class FilterMode { Point, Bilinear, Trilinear };

// A CPU-side RGBA8 image. Pixel (0, 0) is the bottom-left corner and rows run upwards, matching
// texture coordinates with y up and with the row order of the graphics device (docs/math.md);
// decoding and PNG encoding flip rows to and from the files' top-down order. Writes land in the
// pixel array at once; Apply() moves `version()` on, and the renderer uploads a texture whose
// version moved before it next samples it.
class Texture2D : public Asset {
  public:
    Texture2D(int width, int height, std::string name = {});
    Texture2D(int width, int height, TextureFormat format, bool mipChain, std::string name = {});

    // A texture owned by the AssetRegistry (what scripts and fetches create).
    static Texture2D* Create(int width, int height, std::string name = {});

    int width() const { return width_; }
    int height() const { return height_; }
    TextureFormat format() const { return format_; }
    bool mipChain() const { return mipChain_; }

    TextureWrapMode wrapMode = TextureWrapMode::Repeat;
    FilterMode filterMode = FilterMode::Bilinear;
    int anisoLevel = 1;

    // Coordinates outside the texture follow wrapMode, as sampling does.
    Color GetPixel(int x, int y) const;
    Color32 GetPixel32(int x, int y) const;
    // u, v in texture space (0..1 across the texture), filtered by filterMode.
    Color GetPixelBilinear(float u, float v) const;

    // Writes outside the texture are ignored.
    void SetPixel(int x, int y, const Color& color);
    void SetPixel32(int x, int y, const Color32& color);

    // Whole texture, rows bottom first.
    std::vector<Color> GetPixels() const;
    std::vector<Color32> GetPixels32() const { return pixels_; }
    // A block; false (nothing read) when the block is not inside the texture.
    bool GetPixels(int x, int y, int blockWidth, int blockHeight, std::vector<Color>& out) const;

    // Whole texture; false and nothing changed when the count is not width * height.
    bool SetPixels(std::span<const Color> colors);
    bool SetPixels32(std::span<const Color32> colors);
    // A block; false when the block is not inside the texture or the count does not match.
    bool SetPixels(int x, int y, int blockWidth, int blockHeight, std::span<const Color> colors);

    void Apply() { ++version_; }
    std::uint64_t version() const { return version_; }

    // Direct access for renderers and effects that walk every pixel.
    const std::vector<Color32>& pixels() const { return pixels_; }
    std::vector<Color32>& mutablePixels() { return pixels_; }

    // Changes the size; every pixel becomes clear black. False for a size outside 1..16384.
    bool Reinitialize(int width, int height);

    // Replaces size and pixels with the decoded image (PNG, JPEG, GIF, BMP, TGA, PSD...), taken apart
    // by content, not name. On failure the texture is unchanged and `error` (when given) says why.
    bool LoadImage(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
    // The pixels as a PNG file.
    std::vector<std::uint8_t> EncodeToPNG() const;

    // Copies size and pixels from a decoded image (see ImageCodec).
    void Assign(int width, int height, std::vector<Color32> pixels);

    // Copies a block of the active render target (RenderTexture::active, else the screen) into the
    // pixels at (destX, destY), rows bottom first as everywhere. The part of the block outside the
    // target or the texture is left out. Call Apply to upload the result. False when there is no
    // graphics device or nothing was read.
    bool ReadPixels(int x, int y, int blockWidth, int blockHeight, int destX, int destY);
    // What ReadPixels reads with: RGBA8 of the active target, bottom row first; installed by the
    // renderer (assets sit below it).
    using PixelReader = bool (*)(int x, int y, int width, int height, std::uint8_t* out);
    static void SetPixelReader(PixelReader reader);

    // The renderer's upload of the pixels.
    std::unique_ptr<GpuSlot>& gpuSlot() const { return gpu_; }

  private:
    int WrapX(int x) const;
    int WrapY(int y) const;
    Color32 At(int x, int y) const {
        return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                       static_cast<std::size_t>(x)];
    }

    int width_ = 0;
    int height_ = 0;
    TextureFormat format_ = TextureFormat::RGBA32;
    bool mipChain_ = true;
    std::uint64_t version_ = 0;
    std::vector<Color32> pixels_;
    mutable std::unique_ptr<GpuSlot> gpu_;
};

}  // namespace engine
