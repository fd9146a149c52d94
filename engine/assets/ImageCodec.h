#pragma once

#include "engine/math/Color.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

enum class ImageFormat { Unknown, Png, Jpeg, Gif, Bmp, Tga, Psd, Hdr, Pnm };

// An RGBA8 image with rows stored bottom row first (row 0 is the bottom of the picture), the order
// textures use, so that pixel (x, y) matches texture coordinates with y up.
struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<Color32> pixels;
};

// Image files coming from outside: taken apart by their content, never by their name, so a PNG saved
// under a ".jpg" name still loads. Safe to call from any thread.
class ImageCodec {
  public:
    // The largest texture side the engine makes; no decoded image may exceed it either.
    static constexpr int kMaxDimension = 16384;

    // What an image from outside may declare, checked from its header before a pixel is
    // decoded: a 1 MB file can claim 16384 x 16384 and would take gigabytes and many seconds.
    struct Limits {
        int maxDimension = 8192;                   // per side
        std::uint64_t maxPixels = 4096ull * 4096;  // width x height, 64 MiB decoded
    };
    static Limits GetLimits();
    // Values outside 1..kMaxDimension (dimension) or below 1 (pixels) fall back to the defaults.
    static void SetLimits(Limits limits);

    // What the first bytes say the image is (Tga has no magic and is reported Unknown).
    static ImageFormat DetectFormat(std::span<const std::uint8_t> bytes);
    static const char* FormatName(ImageFormat format);

    // False with a reason in `error` for bytes that are not a readable image.
    static bool Decode(std::span<const std::uint8_t> bytes, DecodedImage& out, std::string& error);

    // PNG of the image (rows bottom first, as in DecodedImage). Empty on failure.
    static std::vector<std::uint8_t> EncodePng(int width, int height, const Color32* pixels);
};

}  // namespace engine
