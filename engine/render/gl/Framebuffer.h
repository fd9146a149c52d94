#pragma once

#include <cstdint>
#include <string>

namespace engine::gl {

class Texture;

// A framebuffer object drawing into a colour texture, with a depth (and, at 24 bits, stencil)
// renderbuffer of the same size when depthBits is not 0.
class Framebuffer {
  public:
    Framebuffer() = default;
    Framebuffer(Framebuffer&& other) noexcept { *this = static_cast<Framebuffer&&>(other); }
    Framebuffer& operator=(Framebuffer&& other) noexcept;
    Framebuffer(const Framebuffer&) = delete;
    Framebuffer& operator=(const Framebuffer&) = delete;
    ~Framebuffer() { Release(); }

    // depthBits 0 (none), 16 (depth only) or 24 (depth and an 8-bit stencil). False, with `error`,
    // when the device calls the attachment set incomplete.
    bool Create(const Texture& color, int depthBits, std::string& error);
    void Release();

    bool valid() const { return id_ != 0; }
    std::uint32_t id() const { return id_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int depthBits() const { return depthBits_; }
    bool hasStencil() const { return depthBits_ >= 24; }

  private:
    std::uint32_t id_ = 0;
    std::uint32_t depth_ = 0;
    std::uint32_t generation_ = 0;
    int width_ = 0;
    int height_ = 0;
    int depthBits_ = 0;
};

}  // namespace engine::gl
