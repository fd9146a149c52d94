/*
 * Keeps one process-wide recording, whose settings Start stores and whose registered frame hook
 * calls WriteFrame. The hook id ties the pieces together: nonzero means a hook is registered, and
 * Stop removes it and sets the id back to 0. WriteFrame can also be called directly and saves into
 * the directory last given to Start.
 */
#include "engine/render/FrameRecorder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/assets/ImageCodec.h"
#include "engine/core/Log.h"
#include "engine/render/RenderStage.h"
#include "engine/runtime/Runtime.h"
#include "engine/core/Time.h"

namespace engine {

namespace {

struct Recorder {
    std::string directory;
    int every = 1;
    int hook = 0;
    int written = 0;
};

Recorder& State() {
    static Recorder recorder;
    return recorder;
}

}  // namespace

bool FrameRecorder::Start(const std::string& directory, int every, std::string& error) {
    // An earlier recording ends here, so two hooks never run together; it stays ended even when
    // the directory then fails.
    Stop();
    std::error_code code;
    std::filesystem::create_directories(directory, code);
    if (code || !std::filesystem::is_directory(directory)) {
        error =
            "cannot create the frames directory \"" + directory + "\"" + (code ? ": " + code.message() : "");
        return false;
    }
    Recorder& r = State();
    r.directory = directory;
    // Values below 1 become 1, because the hook divides by this. With 5, frames 0, 5, 10 and so on
    // are written.
    r.every = every < 1 ? 1 : every;
    r.written = 0;
    r.hook = Runtime::AddFrameHook(FramePoint::EndOfFrame, [] {
        const int frame = Time::frameCount();
        if (frame % State().every == 0) {
            WriteFrame(frame);
        }
    });
    return true;
}

void FrameRecorder::Stop() {
    Recorder& r = State();
    if (r.hook != 0) {
        Runtime::RemoveFrameHook(r.hook);
        r.hook = 0;
    }
}

bool FrameRecorder::WriteFrame(int frame) {
    Recorder& r = State();
    int width = 0;
    int height = 0;
    std::vector<Color32> pixels;
    if (!RenderStage::ReadScreen(width, height, pixels)) {
        Log::Error("Frame " + std::to_string(frame) + ": the screen could not be read");
        return false;
    }
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", frame);
    const std::string path = (std::filesystem::path(r.directory) / name).string();
    const std::vector<std::uint8_t> png = ImageCodec::EncodePng(width, height, pixels.data());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Closing flushes buffered bytes, so the test below catches a failed open, write or flush
    // alike.
    out.close();
    if (!out) {
        Log::Error("Frame " + std::to_string(frame) + ": cannot write \"" + path + "\"");
        return false;
    }
    ++r.written;
    Log::Info("Frame " + std::to_string(frame) + " written to " + path);
    return true;
}

int FrameRecorder::framesWritten() {
    return State().written;
}

}  // namespace engine
