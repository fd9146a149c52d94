/*
 * Owns one GL texture and keeps its size, format and mipmap status beside the name. Create
 * allocates storage and sets default sampling; Update, SetSampling and GenerateMipmaps then edit
 * it, each binding it through Device first. Every GL edit is guarded by the context generation, so
 * a texture that outlived its context ignores edits until Create gives it a new name.
 */
#include "engine/render/gl/Texture.h"

#include "engine/render/gl/GlApi.h"

namespace engine::gl {

namespace {

GLint WrapOf(TextureWrap wrap) {
    switch (wrap) {
        case TextureWrap::Clamp:
            return GL_CLAMP_TO_EDGE;
        case TextureWrap::Mirror:
            return GL_MIRRORED_REPEAT;
        case TextureWrap::Repeat:
            break;
    }
    return GL_REPEAT;
}

// Picks the sized internal format along with the matching client layout; GL ES accepts only
// certain combinations of the three, so they must change together.
void FormatOf(PixelFormat format, GLint& internal, GLenum& external, GLenum& type) {
    type = GL_UNSIGNED_BYTE;
    if (format == PixelFormat::R8) {
        internal = GL_R8;
        external = GL_RED;
    } else if (format == PixelFormat::RGBA32F) {
        internal = GL_RGBA32F;
        external = GL_RGBA;
        type = GL_FLOAT;
    } else {
        internal = GL_RGBA8;
        external = GL_RGBA;
    }
}

}  // namespace

Texture& Texture::operator=(Texture&& other) noexcept {
    if (this != &other) {
        Release();
        id_ = other.id_;
        generation_ = other.generation_;
        width_ = other.width_;
        height_ = other.height_;
        format_ = other.format_;
        filter_ = other.filter_;
        hasMips_ = other.hasMips_;
        other.id_ = 0;
        other.generation_ = 0;
    }
    return *this;
}

// An existing live name is reused, so other holders of the id see the new storage. Sampling goes
// back to clamped edges with linear filtering, or nearest for RGBA32F, and callers must repeat
// SetSampling after a resize.
bool Texture::Create(int width, int height, PixelFormat format, const void* pixels) {
    if (!Device::available() || width <= 0 || height <= 0 || width > Device::maxTextureSize() ||
        height > Device::maxTextureSize()) {
        return false;
    }
    // The old name belonged to a context that is gone and could match an unrelated texture in the
    // new one.
    if (!detail::ContextAlive(generation_)) {
        id_ = 0;
    }
    if (id_ == 0) {
        glGenTextures(1, &id_);
        generation_ = Device::generation();
        filter_ = TextureFilter::Linear;
    }
    width_ = width;
    height_ = height;
    format_ = format;
    hasMips_ = false;
    GLint internal = GL_RGBA8;
    GLenum external = GL_RGBA;
    GLenum type = GL_UNSIGNED_BYTE;
    FormatOf(format, internal, external, type);
    Device::BindTextureForEditing(this);
    // Rows are tightly packed. With GL's default alignment of 4, an R8 image 5 pixels wide would
    // be read as 8 bytes per row instead of 5.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, external, type, pixels);
    // Core ES 3 cannot filter 32-bit float textures. The minifying filter must be set in either
    // case, because GL's default expects mipmaps that do not exist yet.
    const GLint filter = format == PixelFormat::RGBA32F ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return glGetError() == GL_NO_ERROR;
}

// The block must lie inside the allocated size, and `pixels` must match the format given to
// Create.
void Texture::Update(int x, int y, int width, int height, const void* pixels) {
    if (!detail::ContextAlive(generation_) || pixels == nullptr) {
        return;
    }
    GLint internal = GL_RGBA8;
    GLenum external = GL_RGBA;
    GLenum type = GL_UNSIGNED_BYTE;
    FormatOf(format_, internal, external, type);
    Device::BindTextureForEditing(this);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, external, type, pixels);
    // Smaller levels still show the old pixels; clearing the flag makes the next trilinear
    // SetSampling rebuild them.
    hasMips_ = false;
}

void Texture::SetSampling(TextureFilter filter, TextureWrap wrapU, TextureWrap wrapV) {
    if (!detail::ContextAlive(generation_)) {
        return;
    }
    Device::BindTextureForEditing(this);
    filter_ = filter;
    // A mipmapped filter on a texture without its full chain makes it incomplete, so the levels
    // are built before the filter is set.
    if (filter == TextureFilter::Trilinear && !hasMips_) {
        GenerateMipmaps();
    }
    const GLint mag = filter == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR;
    const GLint min = filter == TextureFilter::Nearest     ? GL_NEAREST
                      : filter == TextureFilter::Trilinear ? GL_LINEAR_MIPMAP_LINEAR
                                                           : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, WrapOf(wrapU));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, WrapOf(wrapV));
}

void Texture::GenerateMipmaps() {
    if (!detail::ContextAlive(generation_)) {
        return;
    }
    Device::BindTextureForEditing(this);
    glGenerateMipmap(GL_TEXTURE_2D);
    hasMips_ = true;
}

void Texture::Release() {
    if (id_ != 0 && detail::ContextAlive(generation_)) {
        // Device is told while `id_` still holds the name, before GL can hand that number out
        // again.
        Device::ForgetTexture(this);
        glDeleteTextures(1, &id_);
    }
    id_ = 0;
    generation_ = 0;
    width_ = 0;
    height_ = 0;
}

}  // namespace engine::gl
