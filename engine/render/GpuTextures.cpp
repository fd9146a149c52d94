/*
 * Turns engine texture objects into device textures ready to sample. Resolve sorts objects by
 * kind: a Texture2D goes through Upload, which keeps its device copy in the texture's own gpuSlot,
 * while a RenderTexture lends its colour texture. Both paths remember the last sampling modes and
 * set them again only on a change. Fallback serves a shared set of 1x1 textures that is rebuilt
 * when the device generation differs from the recorded one.
 */
#include "engine/render/GpuTextures.h"

#include <array>
#include <string>

#include "engine/assets/Texture2D.h"
#include "engine/core/Log.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/gl/Device.h"
#include "engine/render/gl/Texture.h"

namespace engine {

namespace {

static_assert(sizeof(Color32) == 4, "Texture2D pixels upload as tightly packed RGBA8");

// The device copy of one Texture2D, owned by that texture's slot. The filter and wrap fields hold
// what was last set on the device, not what the texture asks for now.
struct TextureUpload final : GpuSlot {
    gl::Texture texture;
    std::uint64_t version = 0;
    // Set when creation fails and not cleared afterwards, so later calls return null without
    // another attempt or another log line.
    bool failed = false;
    FilterMode filter = FilterMode::Bilinear;
    TextureWrapMode wrap = TextureWrapMode::Repeat;
};

// MirrorOnce is treated as Clamp; Repeat leaves the switch and shares the final return with values
// outside the enum.
gl::TextureWrap WrapOf(TextureWrapMode mode) {
    switch (mode) {
        case TextureWrapMode::Clamp:
        case TextureWrapMode::MirrorOnce:
            return gl::TextureWrap::Clamp;
        case TextureWrapMode::Mirror:
            return gl::TextureWrap::Mirror;
        case TextureWrapMode::Repeat:
            break;
    }
    return gl::TextureWrap::Repeat;
}

gl::TextureFilter FilterOf(FilterMode mode) {
    switch (mode) {
        case FilterMode::Point:
            return gl::TextureFilter::Nearest;
        case FilterMode::Trilinear:
            return gl::TextureFilter::Trilinear;
        case FilterMode::Bilinear:
            break;
    }
    return gl::TextureFilter::Linear;
}

struct Fallbacks {
    std::uint32_t generation = 0;
    std::array<gl::Texture, 4> textures;
};

Fallbacks& FallbackTextures() {
    static Fallbacks fallbacks;
    return fallbacks;
}

}  // namespace

const gl::Texture* GpuTextures::Upload(const Texture2D& texture) {
    if (!gl::Device::available()) {
        return nullptr;
    }
    // The cast gives null for an empty slot and for one holding another kind of GpuSlot; both get
    // a new TextureUpload, which the slot owns.
    auto* upload = dynamic_cast<TextureUpload*>(texture.gpuSlot().get());
    if (upload == nullptr) {
        texture.gpuSlot() = std::make_unique<TextureUpload>();
        upload = static_cast<TextureUpload*>(texture.gpuSlot().get());
    }
    const bool stale = !upload->texture.valid() || upload->texture.width() != texture.width() ||
                       upload->texture.height() != texture.height() || upload->version != texture.version() ||
                       upload->texture.id() == 0;
    if (stale && !upload->failed) {
        // Equal dimensions let the pixels be replaced in the existing storage. A first upload or a
        // resize has to create the texture anew.
        const bool sameSize = upload->texture.valid() && upload->texture.width() == texture.width() &&
                              upload->texture.height() == texture.height();
        if (sameSize) {
            upload->texture.Update(0, 0, texture.width(), texture.height(), texture.pixels().data());
        } else if (!upload->texture.Create(texture.width(), texture.height(), gl::PixelFormat::RGBA8,
                                           texture.pixels().data())) {
            Log::Error("Texture2D \"" + texture.name() + "\" (" + std::to_string(texture.width()) + "x" +
                       std::to_string(texture.height()) + ") could not be uploaded");
            upload->failed = true;
            return nullptr;
        }
        upload->version = texture.version();
        // Sampling is set again below, with mips rebuilt for trilinear.
        upload->filter = texture.filterMode == FilterMode::Point ? FilterMode::Bilinear : FilterMode::Point;
    }
    if (upload->failed) {
        return nullptr;
    }
    // A change of filter or wrap alone gets here without sending the pixels again.
    if (stale || upload->filter != texture.filterMode || upload->wrap != texture.wrapMode) {
        upload->texture.SetSampling(FilterOf(texture.filterMode), WrapOf(texture.wrapMode),
                                    WrapOf(texture.wrapMode));
        upload->filter = texture.filterMode;
        upload->wrap = texture.wrapMode;
    }
    return &upload->texture;
}

const gl::Texture* GpuTextures::Resolve(Object* texture) {
    if (texture == nullptr) {
        return nullptr;
    }
    if (auto* image = dynamic_cast<Texture2D*>(texture)) {
        return Upload(*image);
    }
    if (auto* target = dynamic_cast<RenderTexture*>(texture)) {
        // The target must exist on the device before it can be sampled, so it is created here if
        // need be; failure gives null.
        if (!target->Create()) {
            return nullptr;
        }
        const int filter = static_cast<int>(target->filterMode);
        const int wrap = static_cast<int>(target->wrapMode);
        // The requested modes are compared, not the reduced ones. A trilinear target is therefore
        // remembered as trilinear and is not set again on each call.
        if (target->sampledFilter_ != filter || target->sampledWrap_ != wrap) {
            // Mips of a target would have to be rebuilt after every draw into it: trilinear reads
            // as bilinear.
            const gl::TextureFilter sampled = target->filterMode == FilterMode::Point
                                                  ? gl::TextureFilter::Nearest
                                                  : gl::TextureFilter::Linear;
            target->color_.SetSampling(sampled, WrapOf(target->wrapMode), WrapOf(target->wrapMode));
            target->sampledFilter_ = filter;
            target->sampledWrap_ = wrap;
        }
        return &target->color_;
    }
    return nullptr;
}

const gl::Texture* GpuTextures::Fallback(std::string_view name) {
    if (!gl::Device::available()) {
        return nullptr;
    }
    Fallbacks& fallbacks = FallbackTextures();
    if (fallbacks.generation != gl::Device::generation()) {
        // The row order must match the index chosen at the end of this method: white, black, gray,
        // bump. The black row also has zero alpha.
        static constexpr std::uint8_t kPixels[4][4] = {
            {255, 255, 255, 255}, {0, 0, 0, 0}, {128, 128, 128, 255}, {128, 128, 255, 255}};
        for (std::size_t i = 0; i < fallbacks.textures.size(); ++i) {
            fallbacks.textures[i] = gl::Texture();
            fallbacks.textures[i].Create(1, 1, gl::PixelFormat::RGBA8, kPixels[i]);
            fallbacks.textures[i].SetSampling(gl::TextureFilter::Nearest, gl::TextureWrap::Repeat,
                                              gl::TextureWrap::Repeat);
        }
        fallbacks.generation = gl::Device::generation();
    }
    // An unknown or empty name gets index 0, the white texture.
    const std::size_t index = name == "black" ? 1 : name == "gray" ? 2 : name == "bump" ? 3 : 0;
    return &fallbacks.textures[index];
}

// Uses the sizes held by the objects, so no device is needed. A 256x128 texture gives (1/256,
// 1/128, 256, 128). A null or unsupported object leaves both sizes at 0 and returns zeros before
// the division.
glm::vec4 GpuTextures::TexelSize(Object* texture) {
    float width = 0.0f;
    float height = 0.0f;
    if (auto* image = dynamic_cast<Texture2D*>(texture)) {
        width = static_cast<float>(image->width());
        height = static_cast<float>(image->height());
    } else if (auto* target = dynamic_cast<RenderTexture*>(texture)) {
        width = static_cast<float>(target->width());
        height = static_cast<float>(target->height());
    }
    if (width <= 0.0f || height <= 0.0f) {
        return glm::vec4(0.0f);
    }
    return {1.0f / width, 1.0f / height, width, height};
}

void GpuTextures::Reset() {
    // Sets the recorded generation back to 0 along with empty textures, so a device with any other
    // generation makes Fallback build them again.
    FallbackTextures() = Fallbacks();
}

}  // namespace engine
