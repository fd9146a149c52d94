#pragma once

// The only header that brings in GL ES. Included by the device layer's own .cpp files.
#include <GLES3/gl3.h>

#include <cstdint>

#include "engine/render/gl/Device.h"

namespace engine::gl::detail {

// Whether a GL object made in `generation` may still be deleted: its context is the live one.
inline bool ContextAlive(std::uint32_t generation) {
    return generation != 0 && Device::available() && generation == Device::generation();
}

}  // namespace engine::gl::detail
