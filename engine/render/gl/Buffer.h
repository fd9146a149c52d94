#pragma once

#include <cstddef>
#include <cstdint>

namespace engine::gl {

enum class BufferKind : std::uint8_t { Vertex, Index };

// A vertex or index buffer. Upload replaces the contents (reallocating only when it grows), so a
// buffer refilled every frame (UI, skinning on the CPU side) keeps one GL object.
class Buffer {
  public:
    explicit Buffer(BufferKind kind = BufferKind::Vertex) : kind_(kind) {}
    Buffer(Buffer&& other) noexcept { *this = static_cast<Buffer&&>(other); }
    Buffer& operator=(Buffer&& other) noexcept;
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    ~Buffer() { Release(); }

    // dynamic: the contents change often (a hint to the driver).
    void Upload(const void* data, std::size_t bytes, bool dynamic = false);
    void Release();

    bool valid() const { return id_ != 0; }
    std::uint32_t id() const { return id_; }
    BufferKind kind() const { return kind_; }
    std::size_t size() const { return size_; }

  private:
    std::uint32_t id_ = 0;
    std::uint32_t generation_ = 0;
    BufferKind kind_ = BufferKind::Vertex;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace engine::gl
