#include "tools/tvshell/PlayerGraphics.h"

#include "engine/render/FrameRecorder.h"
#include "engine/render/RenderStage.h"
#include "engine/render/gl/Device.h"
#include "engine/render/gl/EglContext.h"
#include "engine/runtime/Screen.h"

namespace tvshell {

bool StartGraphics(const PlayerOptions& options, std::string& error) {
    engine::Screen::SetResolution(options.screenWidth, options.screenHeight);
    if (options.noRender) {
        return true;
    }
    if (!engine::gl::Device::available()) {
        auto context = engine::gl::EglContext::Create(error);
        if (context == nullptr) {
            return false;
        }
        engine::gl::Device::Install(std::move(context));
        if (!engine::gl::Device::available()) {
            error = "the OpenGL ES context could not be made current";
            return false;
        }
    }
    engine::RenderStage::Install();
    if (!options.framesOut.empty() &&
        !engine::FrameRecorder::Start(options.framesOut, options.frameEvery, error)) {
        return false;
    }
    return true;
}

void StopGraphics() {
    engine::FrameRecorder::Stop();
    engine::RenderStage::Uninstall();
    engine::gl::Device::Shutdown();
}

}  // namespace tvshell
