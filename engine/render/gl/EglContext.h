#pragma once

#include <memory>
#include <string>

#include "engine/render/gl/Context.h"

namespace engine::gl {

// A headless OpenGL ES 3 context on Mesa's surfaceless EGL platform: no display, no GPU, no
// window system; the llvmpipe software driver draws into framebuffer objects.
class EglContext final : public Context {
  public:
    // Null, with `error` saying what failed and which packages provide it, when EGL cannot give an
    // ES 3 context here.
    static std::unique_ptr<EglContext> Create(std::string& error);
    ~EglContext() override;

    bool MakeCurrent() override;
    std::string providerName() const override { return "EGL surfaceless"; }

  private:
    EglContext() = default;

    void* display_ = nullptr;
    void* context_ = nullptr;
};

}  // namespace engine::gl
