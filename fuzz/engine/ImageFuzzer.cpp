// Images from outside (advert images, bundle textures, Texture2D.LoadImage) through the engine's
// decoder: an image within the limits or a clear refusal, with bounded memory whatever the header
// claims.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "engine/assets/ImageCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::DecodedImage image;
    std::string error;
    if (engine::ImageCodec::Decode(std::span<const uint8_t>(data, size), image, error)) {
        const auto limits = engine::ImageCodec::GetLimits();
        if (image.width < 1 || image.height < 1 || image.width > limits.maxDimension ||
            image.height > limits.maxDimension ||
            image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
            std::abort();
        }
        // Encoding back is the writer's test, and slow for big pictures: small ones only.
        if (image.pixels.size() <= 256 * 256) {
            (void)engine::ImageCodec::EncodePng(image.width, image.height, image.pixels.data());
        }
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
