/*
 * Records in a GL vertex array object which buffer feeds each fixed attribute location, plus the
 * index buffer. Define can be called again to replace the whole layout under the same name, and
 * `defined_` keeps a bit for each location it connected. AttributeName supplies the names that
 * Program::Build binds to those locations, which lets meshes and programs be combined freely.
 */
#include "engine/render/gl/VertexArray.h"

#include "engine/render/gl/Buffer.h"
#include "engine/render/gl/GlApi.h"

namespace engine::gl {

// The table order must follow AttributeLocation: entry 4 is kAttribTexCoord0. Out-of-range
// locations give an empty string.
const char* AttributeName(std::uint32_t location) {
    static constexpr const char* kNames[kAttributeCount] = {"a_Position",    "a_Normal",     "a_Tangent",
                                                            "a_Color",       "a_TexCoord0",  "a_TexCoord1",
                                                            "a_BoneIndices", "a_BoneWeights"};
    return location < kAttributeCount ? kNames[location] : "";
}

VertexArray& VertexArray::operator=(VertexArray&& other) noexcept {
    if (this != &other) {
        Release();
        id_ = other.id_;
        generation_ = other.generation_;
        defined_ = other.defined_;
        other.id_ = 0;
        other.generation_ = 0;
    }
    return *this;
}

void VertexArray::Define(std::span<const Buffer* const> buffers, std::span<const VertexAttribute> attributes,
                         const Buffer* indices) {
    if (!Device::available()) {
        return;
    }
    if (!detail::ContextAlive(generation_)) {
        id_ = 0;
    }
    if (id_ == 0) {
        glGenVertexArrays(1, &id_);
        generation_ = Device::generation();
    }
    glBindVertexArray(id_);
    // A reused vertex array keeps its earlier enables, so a location missing from the new layout
    // would still read the old buffer.
    for (std::uint32_t location = 0; location < kAttributeCount; ++location) {
        glDisableVertexAttribArray(location);
    }
    defined_ = 0;
    for (const VertexAttribute& attribute : attributes) {
        // Entries naming a missing buffer or an unknown location are skipped and leave their bit
        // clear.
        if (attribute.buffer < 0 || static_cast<std::size_t>(attribute.buffer) >= buffers.size() ||
            buffers[static_cast<std::size_t>(attribute.buffer)] == nullptr ||
            attribute.location >= kAttributeCount) {
            continue;
        }
        // glVertexAttribPointer captures the buffer bound here, so the binding has to come first
        // for each attribute.
        glBindBuffer(GL_ARRAY_BUFFER, buffers[static_cast<std::size_t>(attribute.buffer)]->id());
        const GLenum type = attribute.type == AttributeType::UnsignedByte    ? GL_UNSIGNED_BYTE
                            : attribute.type == AttributeType::UnsignedShort ? GL_UNSIGNED_SHORT
                                                                             : GL_FLOAT;
        glEnableVertexAttribArray(attribute.location);
        // With a buffer bound, the pointer argument is a byte offset into it. Integer data reaches
        // the shader as floats: byte 255 becomes 1.0 when normalized and 255.0 otherwise.
        glVertexAttribPointer(attribute.location, attribute.components, type,
                              attribute.normalized ? GL_TRUE : GL_FALSE, attribute.stride,
                              reinterpret_cast<const void*>(attribute.offset));
        // Position and TexCoord0 together give 1 | 16 = 17.
        defined_ |= 1u << attribute.location;
    }
    // The index buffer binding is part of the vertex array, so it is set before unbinding; 0
    // removes one left by an earlier Define.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices != nullptr ? indices->id() : 0);
    glBindVertexArray(0);
}

void VertexArray::Release() {
    if (id_ != 0 && detail::ContextAlive(generation_)) {
        glDeleteVertexArrays(1, &id_);
    }
    id_ = 0;
    generation_ = 0;
    defined_ = 0;
}

}  // namespace engine::gl
