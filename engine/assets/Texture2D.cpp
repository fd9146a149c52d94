/*
 * Keeps an image as one array of RGBA pixels, row after row from the bottom, with pixel (x, y) at
 * index y * width + x. Constructors, Reinitialize and Assign set the size and the array together,
 * and the indexing relies on the two agreeing. Single-pixel reads wrap coordinates that fall
 * outside, single-pixel writes drop them, and block calls refuse a block that does not fit. Apart
 * from LoadImage, which calls Apply itself, changes here leave the version alone, so the caller
 * must call Apply before the renderer uploads them.
 */
#include "engine/assets/Texture2D.h"

#include "engine/assets/ImageCodec.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// The constructors cannot report failure, so a size of 0 becomes 1. Reinitialize refuses such
// sizes instead.
int ClampSize(int value) {
    return std::clamp(value, 1, ImageCodec::kMaxDimension);
}

// Maps any coordinate to 0..size - 1. The size must be at least 1, for the remainder as well as
// for the clamp.
int WrapCoordinate(int value, int size, TextureWrapMode mode) {
    switch (mode) {
        case TextureWrapMode::Clamp:
            return std::clamp(value, 0, size - 1);
        case TextureWrapMode::Repeat: {
            const int wrapped = value % size;
            // The remainder keeps the sign of the value in C++: with size 4, -1 gives -1 and is
            // moved up to 3.
            return wrapped < 0 ? wrapped + size : wrapped;
        }
        case TextureWrapMode::Mirror: {
            const int period = size * 2;
            int wrapped = value % period;
            if (wrapped < 0) {
                wrapped += period;
            }
            // The second half of the period runs backwards, repeating the edge texel. With size 4,
            // coordinate 4 gives 3, 5 gives 2, and -1 becomes 7 and then 0.
            return wrapped < size ? wrapped : period - 1 - wrapped;
        }
        case TextureWrapMode::MirrorOnce: {
            // Reflects once about the lower edge and then clamps: with size 4, -1 gives 0, -3
            // gives 2, and -10 becomes 9 and then 3.
            const int mirrored = value < 0 ? -value - 1 : value;
            return std::clamp(mirrored, 0, size - 1);
        }
    }
    return 0;
}

}  // namespace

Texture2D::Texture2D(int width, int height, std::string name)
    : Texture2D(width, height, TextureFormat::RGBA32, true, std::move(name)) {}

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain, std::string name)
    : Asset(AssetType::Texture, std::move(name)),
      width_(ClampSize(width)),
      height_(ClampSize(height)),
      format_(format),
      mipChain_(mipChain) {
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), Color32());
}

Texture2D* Texture2D::Create(int width, int height, std::string name) {
    return AssetRegistry::Adopt(std::make_unique<Texture2D>(width, height, std::move(name)));
}

int Texture2D::WrapX(int x) const {
    return WrapCoordinate(x, width_, wrapMode);
}
int Texture2D::WrapY(int y) const {
    return WrapCoordinate(y, height_, wrapMode);
}

Color Texture2D::GetPixel(int x, int y) const {
    return Color(GetPixel32(x, y));
}

Color32 Texture2D::GetPixel32(int x, int y) const {
    // At does not check its indices, so wrapping has to come first.
    return At(WrapX(x), WrapY(y));
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
    // Texel centres sit at half-integers.
    const float fx = u * static_cast<float>(width_) - 0.5f;
    // With a width of 4, u = 0.5 gives fx = 1.5, halfway between texels 1 and 2, which are then
    // mixed equally. At u = 0 the left neighbour is -1, and wrapMode picks the texel used for it.
    const float fy = v * static_cast<float>(height_) - 0.5f;
    if (filterMode == FilterMode::Point) {
        // Adding the half back gives floor(u * width): u = 0.3 on 4 texels picks texel 1. A plain
        // cast would round negative values towards zero and miss the wrap.
        return GetPixel(static_cast<int>(std::floor(fx + 0.5f)), static_cast<int>(std::floor(fy + 0.5f)));
    }
    const float x0f = std::floor(fx);
    const float y0f = std::floor(fy);
    const int x0 = static_cast<int>(x0f);
    const int y0 = static_cast<int>(y0f);
    const float tx = fx - x0f;
    const float ty = fy - y0f;
    // Blends along x in the two rows first, then between the rows by ty. Trilinear takes this path
    // as well, since there is only one level of pixels here.
    const Color bottom = Color::LerpUnclamped(GetPixel(x0, y0), GetPixel(x0 + 1, y0), tx);
    const Color top = Color::LerpUnclamped(GetPixel(x0, y0 + 1), GetPixel(x0 + 1, y0 + 1), tx);
    return Color::LerpUnclamped(bottom, top, ty);
}

void Texture2D::SetPixel(int x, int y, const Color& color) {
    SetPixel32(x, y, Color32(color));
}

void Texture2D::SetPixel32(int x, int y, const Color32& color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] =
        color;
}

std::vector<Color> Texture2D::GetPixels() const {
    std::vector<Color> out;
    out.reserve(pixels_.size());
    for (const Color32& pixel : pixels_) {
        out.emplace_back(pixel);
    }
    return out;
}

bool Texture2D::GetPixels(int x, int y, int blockWidth, int blockHeight, std::vector<Color>& out) const {
    // A failed check leaves out as it was. A block of zero width or height inside the texture
    // succeeds and empties out.
    if (x < 0 || y < 0 || blockWidth < 0 || blockHeight < 0 || x + blockWidth > width_ ||
        y + blockHeight > height_) {
        return false;
    }
    out.clear();
    out.reserve(static_cast<std::size_t>(blockWidth) * static_cast<std::size_t>(blockHeight));
    for (int row = y; row < y + blockHeight; ++row) {
        for (int column = x; column < x + blockWidth; ++column) {
            out.emplace_back(At(column, row));
        }
    }
    return true;
}

bool Texture2D::SetPixels(std::span<const Color> colors) {
    if (colors.size() != pixels_.size()) {
        return false;
    }
    std::transform(colors.begin(), colors.end(), pixels_.begin(), [](const Color& c) { return Color32(c); });
    return true;
}

bool Texture2D::SetPixels32(std::span<const Color32> colors) {
    if (colors.size() != pixels_.size()) {
        return false;
    }
    std::copy(colors.begin(), colors.end(), pixels_.begin());
    return true;
}

bool Texture2D::SetPixels(int x, int y, int blockWidth, int blockHeight, std::span<const Color> colors) {
    // Everything is checked before the first write, so a refused block changes no pixel. The
    // colours are read row by row, bottom row first.
    if (x < 0 || y < 0 || blockWidth < 0 || blockHeight < 0 || x + blockWidth > width_ ||
        y + blockHeight > height_ ||
        colors.size() != static_cast<std::size_t>(blockWidth) * static_cast<std::size_t>(blockHeight)) {
        return false;
    }
    std::size_t index = 0;
    for (int row = y; row < y + blockHeight; ++row) {
        for (int column = x; column < x + blockWidth; ++column) {
            SetPixel(column, row, colors[index++]);
        }
    }
    return true;
}

bool Texture2D::Reinitialize(int width, int height) {
    if (width < 1 || height < 1 || width > ImageCodec::kMaxDimension || height > ImageCodec::kMaxDimension) {
        return false;
    }
    width_ = width;
    height_ = height;
    // assign overwrites the old pixels too, so nothing of the previous image survives, even at an
    // unchanged size.
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), Color32());
    return true;
}

bool Texture2D::LoadImage(std::span<const std::uint8_t> bytes, std::string* error) {
    DecodedImage image;
    std::string reason;
    // Decodes into a local image, so a failure leaves size, pixels and version untouched.
    if (!ImageCodec::Decode(bytes, image, reason)) {
        if (error != nullptr) {
            *error = std::move(reason);
        }
        return false;
    }
    Assign(image.width, image.height, std::move(image.pixels));
    Apply();
    return true;
}

namespace {
// One reader shared by all textures. It is null until one is installed, and ReadPixels returns
// false while it is.
Texture2D::PixelReader& Reader() {
    static Texture2D::PixelReader reader = nullptr;
    return reader;
}
}  // namespace

void Texture2D::SetPixelReader(PixelReader reader) {
    Reader() = reader;
}

bool Texture2D::ReadPixels(int x, int y, int blockWidth, int blockHeight, int destX, int destY) {
    // Clip the block to the texture; the reader clips to the target.
    if (destX < 0) {
        // Cutting the left side moves the source along with it: destX = -3, x = 5 and width 10
        // become destX = 0, x = 8 and width 7.
        x -= destX;
        blockWidth += destX;
        destX = 0;
    }
    if (destY < 0) {
        y -= destY;
        blockHeight += destY;
        destY = 0;
    }
    // A destination beyond the far edge makes these zero or negative, which the next check turns
    // into false before the buffer is sized.
    blockWidth = std::min(blockWidth, width_ - destX);
    blockHeight = std::min(blockHeight, height_ - destY);
    if (Reader() == nullptr || blockWidth <= 0 || blockHeight <= 0) {
        return false;
    }
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(blockWidth) * static_cast<std::size_t>(blockHeight) * 4);
    // The reader fills a separate buffer, four bytes per pixel with no row padding, so a failed
    // read leaves the texture's pixels as they were.
    if (!Reader()(x, y, blockWidth, blockHeight, rgba.data())) {
        return false;
    }
    for (int row = 0; row < blockHeight; ++row) {
        for (int column = 0; column < blockWidth; ++column) {
            const std::uint8_t* p =
                &rgba[(static_cast<std::size_t>(row) * static_cast<std::size_t>(blockWidth) + static_cast<std::size_t>(column)) * 4];
            // Written without a bounds check, which the clipping above makes possible.
            pixels_[static_cast<std::size_t>(destY + row) * static_cast<std::size_t>(width_) +
                    static_cast<std::size_t>(destX + column)] = Color32(p[0], p[1], p[2], p[3]);
        }
    }
    return true;
}

std::vector<std::uint8_t> Texture2D::EncodeToPNG() const {
    return ImageCodec::EncodePng(width_, height_, pixels_.data());
}

void Texture2D::Assign(int width, int height, std::vector<Color32> pixels) {
    // A size below 1 or a pixel count that does not match is ignored, which keeps the array and
    // the dimensions in step.
    if (width < 1 || height < 1 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        return;
    }
    width_ = width;
    height_ = height;
    pixels_ = std::move(pixels);
}

}  // namespace engine
