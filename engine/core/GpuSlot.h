#pragma once

namespace engine {

// Device-side data that an object of a lower layer carries for the renderer: a texture's upload,
// a mesh's buffers, a shader's programs. The renderer puts its own subclass here and finds it
// again next frame; the object only frees it along with itself, so nothing keys a cache by a
// pointer that may be reused.
class GpuSlot {
  public:
    virtual ~GpuSlot() = default;
};

}  // namespace engine
