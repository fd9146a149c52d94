/*
 * Builds an off-screen render target around a colour texture that stays owned by the caller; the
 * object owns just the framebuffer and depth renderbuffer names. Create drops the earlier target,
 * attaches colour and optional depth, and keeps the result only if GL reports it complete. The
 * context generation stored at creation tells Release whether those names still belong to the live
 * context.
 */
#include "engine/render/gl/Framebuffer.h"

#include "engine/render/gl/GlApi.h"
#include "engine/render/gl/Texture.h"

namespace engine::gl {

Framebuffer& Framebuffer::operator=(Framebuffer&& other) noexcept {
    if (this != &other) {
        Release();
        id_ = other.id_;
        depth_ = other.depth_;
        generation_ = other.generation_;
        width_ = other.width_;
        height_ = other.height_;
        depthBits_ = other.depthBits_;
        other.id_ = 0;
        other.depth_ = 0;
        other.generation_ = 0;
    }
    return *this;
}

bool Framebuffer::Create(const Texture& color, int depthBits, std::string& error) {
    Release();
    if (!Device::available() || !color.valid()) {
        error = "no colour texture to draw into";
        return false;
    }
    generation_ = Device::generation();
    width_ = color.width();
    height_ = color.height();
    // Other requests round down to a supported size: 32 gives 24, 20 gives 16 and 8 gives none.
    depthBits_ = depthBits >= 24 ? 24 : depthBits >= 16 ? 16 : 0;
    glGenFramebuffers(1, &id_);
    Device::BindFramebuffer(this);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color.id(), 0);
    if (depthBits_ != 0) {
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        // Depth and stencil share one packed renderbuffer, which must go to the combined
        // attachment point.
        const bool withStencil = depthBits_ == 24;
        glRenderbufferStorage(GL_RENDERBUFFER, withStencil ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT16,
                              width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER,
                                  withStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                  GL_RENDERBUFFER, depth_);
    }
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    Device::BindFramebuffer(nullptr);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(status));
        error = std::string("framebuffer incomplete (status ") + code + ")";
        // Deletes the partial objects, so `valid()` is false after a failure.
        Release();
        return false;
    }
    return true;
}

void Framebuffer::Release() {
    // Names from a lost context are dropped without GL calls, since the same numbers may name
    // other objects in a new one.
    if (id_ != 0 && detail::ContextAlive(generation_)) {
        Device::BindFramebuffer(nullptr);
        glDeleteFramebuffers(1, &id_);
        if (depth_ != 0) {
            glDeleteRenderbuffers(1, &depth_);
        }
    }
    id_ = 0;
    depth_ = 0;
    generation_ = 0;
    width_ = 0;
    height_ = 0;
}

}  // namespace engine::gl
