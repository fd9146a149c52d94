/*
 * Packs coverage blocks into one texture, in shelves stacked from the bottom. Add asks Reserve for
 * a place and calls Grow until there is one or the texture is at its largest; pixels are written
 * only after that. Growth leaves shelves_ and top_ valid because they hold pixel positions, while
 * Clear resets them together with the pixels.
 */
#include "engine/assets/GlyphAtlas.h"

#include <algorithm>

namespace engine {
namespace {

// An empty column to the right and an empty row above each block keep bilinear filtering from
// picking up a neighbour.
constexpr int kPadding = 1;
// White even where transparent, so filtering at a glyph's edge changes only the alpha.
constexpr Color32 kClear(255, 255, 255, 0);

}  // namespace

GlyphAtlas::GlyphAtlas(std::string name)
    : texture_(std::make_unique<Texture2D>(kInitialSize, kInitialSize, TextureFormat::Alpha8, false,
                                           std::move(name))) {
    texture_->wrapMode = TextureWrapMode::Clamp;
    texture_->filterMode = FilterMode::Bilinear;
    Clear();
    // Clear has just counted one; a new atlas starts at 0.
    generation_ = 0;
}

void GlyphAtlas::Clear() {
    std::fill(texture_->mutablePixels().begin(), texture_->mutablePixels().end(), kClear);
    texture_->Apply();
    shelves_.clear();
    top_ = 0;
    ++generation_;
}

bool GlyphAtlas::Reserve(int width, int height, Place& place) {
    const int w = width + kPadding;
    const int h = height + kPadding;
    // The first shelf tall enough but not much taller (glyphs of one size share shelves).
    for (Shelf& shelf : shelves_) {
        // A block 20 high needs 21 rows with padding and accepts shelves of 21 to 28 (21 + 5 + 2),
        // which limits the rows wasted above it.
        if (shelf.height >= h && shelf.height <= h + h / 4 + 2 && shelf.used + w <= texture_->width()) {
            place = {shelf.used, shelf.y};
            shelf.used += w;
            return true;
        }
    }
    if (w > texture_->width() || top_ + h > texture_->height()) {
        return false;
    }
    shelves_.push_back(Shelf{top_, h, w});
    place = {0, top_};
    top_ += h;
    return true;
}

void GlyphAtlas::Grow() {
    const int oldWidth = texture_->width();
    const int oldHeight = texture_->height();
    // Alternate: first taller (shelves continue above), then wider (shelves get longer).
    const int newWidth = oldHeight > oldWidth ? oldWidth * 2 : oldWidth;
    // The sizes run 512x512, 512x1024, 1024x1024 and so on to 2048x2048.
    const int newHeight = oldHeight > oldWidth ? oldHeight : oldHeight * 2;
    std::vector<Color32> pixels(static_cast<std::size_t>(newWidth) * static_cast<std::size_t>(newHeight),
                                kClear);
    const std::vector<Color32>& old = texture_->pixels();
    for (int y = 0; y < oldHeight; ++y) {
        std::copy_n(old.begin() + static_cast<std::ptrdiff_t>(y) * oldWidth, oldWidth,
                    pixels.begin() + static_cast<std::ptrdiff_t>(y) * newWidth);
    }
    texture_->Assign(newWidth, newHeight, std::move(pixels));
    texture_->Apply();
    ++generation_;
}

bool GlyphAtlas::Add(int width, int height, std::span<const std::uint8_t> coverage, int pitch, Place& place) {
    // A block that could never fit is refused here, before the loop grows the texture for nothing.
    if (width < 0 || height < 0 || width + kPadding > kMaxSize || height + kPadding > kMaxSize) {
        return false;
    }
    while (!Reserve(width, height, place)) {
        if (texture_->width() >= kMaxSize && texture_->height() >= kMaxSize) {
            return false;
        }
        Grow();
    }
    // Fetched after the loop, since Grow replaces the pixels and may change the width.
    std::vector<Color32>& pixels = texture_->mutablePixels();
    const int atlasWidth = texture_->width();
    for (int row = 0; row < height; ++row) {
        // Rows arrive top first; the texture's rows run upwards.
        const int y = place.y + height - 1 - row;
        for (int x = 0; x < width; ++x) {
            const std::size_t source =
                static_cast<std::size_t>(row) * static_cast<std::size_t>(pitch) + static_cast<std::size_t>(x);
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(atlasWidth) +
                   static_cast<std::size_t>(place.x + x)] = Color32(255, 255, 255, coverage[source]);
        }
    }
    return true;
}

}  // namespace engine
