/*
 * Owns one GL buffer object and fills it on demand. Upload creates the object on first use, and
 * again once its context has gone, then sends the bytes. Release, which move assignment calls
 * before taking over the other's object, deletes it only while that context is alive.
 */
#include "engine/render/gl/Buffer.h"

#include "engine/render/gl/GlApi.h"

namespace engine::gl {

Buffer& Buffer::operator=(Buffer&& other) noexcept {
    if (this != &other) {
        Release();
        id_ = other.id_;
        generation_ = other.generation_;
        kind_ = other.kind_;
        size_ = other.size_;
        capacity_ = other.capacity_;
        other.id_ = 0;
        other.generation_ = 0;
    }
    return *this;
}

void Buffer::Upload(const void* data, std::size_t bytes, bool dynamic) {
    if (!Device::available()) {
        return;
    }
    if (!detail::ContextAlive(generation_)) {
        id_ = 0;
        capacity_ = 0;
    }
    if (id_ == 0) {
        glGenBuffers(1, &id_);
        generation_ = Device::generation();
    }
    // An index buffer binds into the vertex array that is bound; bind none so uploading never
    // rewires a mesh's indices.
    glBindVertexArray(0);
    const GLenum target = kind_ == BufferKind::Index ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
    glBindBuffer(target, id_);
    // A dynamic upload that fits keeps the store: 100 bytes after 400 go in by glBufferSubData,
    // leaving size_ at 100 and capacity_ at 400. A static upload gets a new store each time.
    if (bytes > capacity_ || !dynamic) {
        glBufferData(target, static_cast<GLsizeiptr>(bytes), data,
                     dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
        capacity_ = bytes;
    } else if (bytes != 0) {
        glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
    }
    size_ = bytes;
}

void Buffer::Release() {
    if (id_ != 0 && detail::ContextAlive(generation_)) {
        glDeleteBuffers(1, &id_);
    }
    id_ = 0;
    generation_ = 0;
    size_ = 0;
    capacity_ = 0;
}

}  // namespace engine::gl
