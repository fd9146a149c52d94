#pragma once

#include "engine/assets/Texture2D.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace engine {

// The texture a font's glyphs are drawn into: white pixels whose alpha is the glyph's coverage, so
// both the text shader (atlas alpha) and the default UI shader (texture × vertex colour) draw it.
// Glyphs are packed in shelves (rows of similar height, stacked upwards) with a pixel of padding.
// A full atlas grows by doubling, taller then wider, up to kMaxSize; growing keeps every glyph's
// pixel place but changes its texture coordinates, so both growing and clearing move generation()
// on.
class GlyphAtlas {
  public:
    static constexpr int kInitialSize = 512;
    static constexpr int kMaxSize = 2048;

    explicit GlyphAtlas(std::string name);

    // Pixel place of a packed block (x, y: its bottom-left corner).
    struct Place {
        int x = 0;
        int y = 0;
    };
    // Packs a block of coverage values (rows top first, as rasterisers write them). False when
    // even the largest atlas has no room left; the caller then clears and packs again.
    bool Add(int width, int height, std::span<const std::uint8_t> coverage, int pitch, Place& place);
    // Forgets every glyph (the texture becomes clear).
    void Clear();

    Texture2D* texture() const { return texture_.get(); }
    std::uint64_t generation() const { return generation_; }
    int width() const { return texture_->width(); }
    int height() const { return texture_->height(); }

  private:
    struct Shelf {
        int y = 0;
        int height = 0;
        int used = 0;  // columns taken from the left
    };

    bool Reserve(int width, int height, Place& place);
    void Grow();

    std::unique_ptr<Texture2D> texture_;
    std::vector<Shelf> shelves_;
    int top_ = 0;  // first row above the highest shelf
    std::uint64_t generation_ = 0;
};

}  // namespace engine
