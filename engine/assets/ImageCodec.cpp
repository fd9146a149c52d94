/*
 * Converts between image files and RGBA pixels with the stb libraries, turning the rows over on
 * the way because files start at the top and textures at the bottom. Decode reads the header,
 * checks the declared size against the process-wide limits, and only then decodes and copies.
 * EncodePng goes the other way, collecting the output in a vector. DetectFormat stands apart:
 * Decode does not consult it, so an Unknown result does not mean that decoding will fail.
 */
#include "engine/assets/ImageCodec.h"

#include "engine/core/Log.h"

#include <atomic>
#include <cstring>
#include <limits>

extern "C" {
#include <stb_image.h>
#include <stb_image_write.h>
}

namespace engine {

namespace {

// The limits are atomics so that they can be set while other threads decode. Relaxed order is
// enough, as no other data is published through them.
std::atomic<int> limitDimension{ImageCodec::Limits{}.maxDimension};
std::atomic<std::uint64_t> limitPixels{ImageCodec::Limits{}.maxPixels};

// The length is checked first, so input shorter than the magic is never read past its end.
bool StartsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> magic) {
    if (bytes.size() < magic.size()) {
        return false;
    }
    return std::memcmp(bytes.data(), magic.begin(), magic.size()) == 0;
}

// Callback for the PNG writer, with the vector as context. It appends, so output arriving in
// several pieces stays in order.
void AppendToVector(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* begin = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), begin, begin + size);
}

}  // namespace

ImageCodec::Limits ImageCodec::GetLimits() {
    return Limits{limitDimension.load(std::memory_order_relaxed),
                  limitPixels.load(std::memory_order_relaxed)};
}

// Each value falls back by itself: a dimension of 0 with 100 pixels gives 8192 and 100.
void ImageCodec::SetLimits(Limits limits) {
    const Limits defaults;
    limitDimension.store(limits.maxDimension >= 1 && limits.maxDimension <= kMaxDimension
                             ? limits.maxDimension
                             : defaults.maxDimension,
                         std::memory_order_relaxed);
    limitPixels.store(limits.maxPixels >= 1 ? limits.maxPixels : defaults.maxPixels,
                      std::memory_order_relaxed);
}

ImageFormat ImageCodec::DetectFormat(std::span<const std::uint8_t> bytes) {
    if (StartsWith(bytes, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) {
        return ImageFormat::Png;
    }
    if (StartsWith(bytes, {0xFF, 0xD8, 0xFF})) {
        return ImageFormat::Jpeg;
    }
    // The four bytes shared by GIF87a and GIF89a.
    if (StartsWith(bytes, {'G', 'I', 'F', '8'})) {
        return ImageFormat::Gif;
    }
    if (StartsWith(bytes, {'B', 'M'})) {
        return ImageFormat::Bmp;
    }
    if (StartsWith(bytes, {'8', 'B', 'P', 'S'})) {
        return ImageFormat::Psd;
    }
    if (StartsWith(bytes, {'#', '?'})) {
        return ImageFormat::Hdr;
    }
    // Only the binary forms, P5 (grey) and P6 (colour), are recognised.
    if (bytes.size() >= 2 && bytes[0] == 'P' && (bytes[1] == '5' || bytes[1] == '6')) {
        return ImageFormat::Pnm;
    }
    return ImageFormat::Unknown;
}

const char* ImageCodec::FormatName(ImageFormat format) {
    switch (format) {
        case ImageFormat::Png:
            return "PNG";
        case ImageFormat::Jpeg:
            return "JPEG";
        case ImageFormat::Gif:
            return "GIF";
        case ImageFormat::Bmp:
            return "BMP";
        case ImageFormat::Tga:
            return "TGA";
        case ImageFormat::Psd:
            return "PSD";
        case ImageFormat::Hdr:
            return "HDR";
        case ImageFormat::Pnm:
            return "PNM";
        case ImageFormat::Unknown:
            break;
    }
    return "unknown";
}

// The size is refused in steps from cheap to costly, and out is written only after decoding has
// succeeded, so on a reported failure it keeps its old contents.
bool ImageCodec::Decode(std::span<const std::uint8_t> bytes, DecodedImage& out, std::string& error) {
    if (bytes.empty()) {
        error = "no image data";
        return false;
    }
    // stb_image takes the length as an int, so a larger size could not be passed on intact.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        error = "image data too large";
        return false;
    }
    const int length = static_cast<int>(bytes.size());
    int width = 0;
    int height = 0;
    int channels = 0;
    // Look at the header first so a huge declared size is refused before anything is allocated.
    if (stbi_info_from_memory(bytes.data(), length, &width, &height, &channels) == 0) {
        const char* reason = stbi_failure_reason();
        error = Concat("not a readable image (", reason != nullptr ? reason : "unknown format", ")");
        return false;
    }
    const Limits limits = GetLimits();
    if (width <= 0 || height <= 0 || width > limits.maxDimension || height > limits.maxDimension) {
        error =
            Concat("image size ", width, "x", height, " is outside 1..", limits.maxDimension, " per side");
        return false;
    }
    // Needed besides the check per side: with the default limits 8192x8192 passes that one, but
    // its 67108864 pixels exceed 16777216. The product is taken in 64 bits so that it cannot
    // overflow.
    if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > limits.maxPixels) {
        error =
            Concat("image size ", width, "x", height, " exceeds the limit of ", limits.maxPixels, " pixels");
        return false;
    }
    // The final 4 asks for four channels whatever the file holds; channels still receives the
    // file's own count.
    stbi_uc* decoded = stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4);
    if (decoded == nullptr) {
        const char* reason = stbi_failure_reason();
        error = Concat("image data is damaged (", reason != nullptr ? reason : "decode failed", ")");
        return false;
    }
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // Rows are copied as raw bytes, which relies on Color32 being four bytes in red, green, blue,
    // alpha order. With a height of 3, row 0 is filled from source row 2.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    for (int row = 0; row < height; ++row) {
        // Files store the top row first; textures the bottom row first.
        const stbi_uc* source = decoded + static_cast<std::size_t>(height - 1 - row) * rowBytes;
        std::memcpy(out.pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width),
                    source, rowBytes);
    }
    stbi_image_free(decoded);
    return true;
}

std::vector<std::uint8_t> ImageCodec::EncodePng(int width, int height, const Color32* pixels) {
    std::vector<std::uint8_t> png;
    if (width <= 0 || height <= 0 || pixels == nullptr) {
        return png;
    }
    const int stride = width * 4;
    // Hand the rows over top first by starting at the last row and stepping backwards.
    const auto* lastRow = reinterpret_cast<const std::uint8_t*>(pixels) +
                          static_cast<std::size_t>(height - 1) * static_cast<std::size_t>(stride);
    // The negative stride walks back through memory: for 2x3 pixels the stride is 8, and rows are
    // read at bytes 16, 8 and 0. The input needs no turned copy.
    if (stbi_write_png_to_func(AppendToVector, &png, width, height, 4, lastRow, -stride) == 0) {
        // Drops partial output, so that an empty vector is the one sign of failure.
        png.clear();
    }
    return png;
}

}  // namespace engine
