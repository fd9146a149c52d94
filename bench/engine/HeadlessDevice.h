#pragma once

#include "engine/render/gl/Device.h"
#include "engine/render/gl/EglContext.h"

#include <cstdio>
#include <string>

namespace bench {

// The graphics benchmarks' device: headless EGL, made once per process. False (with the reason on
// stderr) on a machine without it.
inline bool EnsureHeadlessDevice() {
    if (engine::gl::Device::available()) {
        return true;
    }
    std::string error;
    auto context = engine::gl::EglContext::Create(error);
    if (!context) {
        std::fprintf(stderr, "no EGL context: %s\n", error.c_str());
        return false;
    }
    engine::gl::Device::Install(std::move(context));
    return true;
}

}  // namespace bench
