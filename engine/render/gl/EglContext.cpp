/*
 * Makes an OpenGL ES 3 context through EGL with no window and no surface. Create runs the EGL
 * steps in order and returns either a context that is already current, or null with the reason in
 * error. Handles are stored in the object once they need undoing, so on a failure the destructor
 * takes back just the steps that were done.
 */
#include "engine/render/gl/EglContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <string_view>

namespace engine::gl {

namespace {

constexpr const char* kPackages =
    "Mesa's EGL and software driver are needed (Debian packages libegl1, libegl-mesa0, libgles2 and "
    "libgl1-mesa-dri); run with --no-render to play without drawing";

// eglGetError reports on the latest EGL call only, so the message has to be built before a
// half-made EglContext is destroyed, as its destructor calls EGL again.
std::string EglFailure(const char* step) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(eglGetError()));
    return std::string("EGL could not be initialised: ") + step + " failed (error " + code + "). " +
           kPackages;
}

}  // namespace

std::unique_ptr<EglContext> EglContext::Create(std::string& error) {
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (extensions == nullptr ||
        std::string_view(extensions).find("EGL_MESA_platform_surfaceless") == std::string_view::npos) {
        error =
            std::string("EGL could not be initialised: the surfaceless platform is missing. ") + kPackages;
        return nullptr;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        error = EglFailure("eglGetPlatformDisplayEXT lookup");
        return nullptr;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        error = EglFailure("eglGetPlatformDisplayEXT");
        return nullptr;
    }
    std::unique_ptr<EglContext> result(new EglContext());
    if (!eglInitialize(display, nullptr, nullptr)) {
        error = EglFailure("eglInitialize");
        return nullptr;
    }
    // Stored only after eglInitialize has succeeded, so the destructor does not terminate a
    // display that never started.
    result->display_ = display;
    // EGL looks for window configs unless told otherwise, so pbuffer support is asked for, though
    // no pbuffer is made.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES3_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    // eglChooseConfig also succeeds when nothing matches, so the count is checked too; the message
    // can then show 0x3000, which is EGL_SUCCESS.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) || configCount == 0) {
        error = EglFailure("eglChooseConfig (OpenGL ES 3)");
        return nullptr;
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        error = EglFailure("eglBindAPI");
        return nullptr;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        error = EglFailure("eglCreateContext (OpenGL ES 3.0)");
        return nullptr;
    }
    result->context_ = context;
    if (!result->MakeCurrent()) {
        error = EglFailure("eglMakeCurrent");
        return nullptr;
    }
    return result;
}

EglContext::~EglContext() {
    if (display_ == nullptr) {
        return;
    }
    // EGL puts off destroying a context that is still current, so it is released first.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_ != nullptr) {
        eglDestroyContext(display_, context_);
    }
    eglTerminate(display_);
}

bool EglContext::MakeCurrent() {
    return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
}

}  // namespace engine::gl
