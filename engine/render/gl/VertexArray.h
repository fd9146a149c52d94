#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace engine::gl {

class Buffer;

// Attribute locations every program is linked with, by the names shaders declare:
// a_Position, a_Normal, a_Tangent, a_Color, a_TexCoord0, a_TexCoord1, a_BoneIndices, a_BoneWeights.
enum AttributeLocation : std::uint32_t {
    kAttribPosition = 0,
    kAttribNormal = 1,
    kAttribTangent = 2,
    kAttribColor = 3,
    kAttribTexCoord0 = 4,
    kAttribTexCoord1 = 5,
    kAttribBoneIndices = 6,
    kAttribBoneWeights = 7,
};
inline constexpr std::uint32_t kAttributeCount = 8;
// The shader-side name of an attribute location.
const char* AttributeName(std::uint32_t location);

enum class AttributeType : std::uint8_t { Float, UnsignedByte, UnsignedShort };

struct VertexAttribute {
    std::uint32_t location = kAttribPosition;
    int components = 3;
    AttributeType type = AttributeType::Float;
    bool normalized = false;
    int stride = 0;
    std::size_t offset = 0;
    // Which of the buffers given to Define the attribute reads.
    int buffer = 0;
};

// Which attributes come from which buffers, and the index buffer. Attributes not defined read
// the constant value of SetDefault (white colour, zero otherwise).
class VertexArray {
  public:
    VertexArray() = default;
    VertexArray(VertexArray&& other) noexcept { *this = static_cast<VertexArray&&>(other); }
    VertexArray& operator=(VertexArray&& other) noexcept;
    VertexArray(const VertexArray&) = delete;
    VertexArray& operator=(const VertexArray&) = delete;
    ~VertexArray() { Release(); }

    void Define(std::span<const Buffer* const> buffers, std::span<const VertexAttribute> attributes,
                const Buffer* indices);
    void Release();

    bool valid() const { return id_ != 0; }
    std::uint32_t id() const { return id_; }
    // Bit n set when location n comes from a buffer.
    std::uint32_t definedAttributes() const { return defined_; }

  private:
    std::uint32_t id_ = 0;
    std::uint32_t generation_ = 0;
    std::uint32_t defined_ = 0;
};

}  // namespace engine::gl
