/*
 * Renders a camera into an off-screen texture, reads the pixels back, stamps two marks on them and
 * writes a PNG. Awake creates the texture and has to run before ShotCamera, which renders into it.
 * SaveImage joins the steps, and failures leave ShotCamera or Share as exceptions.
 */
#include "cinematics/ShareCamera.h"

#include <chrono>
#include <stdexcept>
#include <vector>

#include "engine/assets/ImageCodec.h"
#include "engine/core/Log.h"
#include "engine/runtime/Application.h"
#include "shell/FileIo.h"
#include "shell/WallClock.h"

namespace {
// 100-ns intervals from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kIntervalsBeforeUnixEpoch = 116'444'736'000'000'000;
}  // namespace

// rt_ is freed right after this body, so the global active texture must not go on pointing at it.
ShareCamera::~ShareCamera() {
    if (engine::RenderTexture::active() == rt_.get()) {
        engine::RenderTexture::SetActive(nullptr);
    }
}

void ShareCamera::Awake() {
    rt_ = std::make_unique<engine::RenderTexture>(WIDTH, HEIGHT, 24, "rt" + std::to_string(instanceId()));
    if (engine::Camera* cam = camera.Get()) {
        cam->SetTargetTexture(rt_.get());
    }
}

std::unique_ptr<engine::Texture2D> ShareCamera::ShotCamera() {
    auto picture = std::make_unique<engine::Texture2D>(WIDTH, HEIGHT, engine::TextureFormat::RGBA32, false);
    engine::Camera* cam = camera.Get();
    // A blank picture saved as if it were the shot would be a failure reported as success.
    if (cam == nullptr) {
        throw std::runtime_error("ShareCamera on \"" + node()->name() +
                                 "\" has no camera; no picture is taken");
    }
    // The camera may have been assigned or redirected after Awake; without this, the read below
    // would miss its picture.
    if (cam->targetTexture() != rt_.get()) {
        cam->SetTargetTexture(rt_.get());
    }
    cam->Render();
    // The read takes its pixels from the active texture. The former one is put back before the
    // failure check, so a throw cannot leave ours active.
    engine::RenderTexture* previous = engine::RenderTexture::active();
    engine::RenderTexture::SetActive(rt_.get());
    const bool read = picture->ReadPixels(0, 0, WIDTH, HEIGHT, 0, 0);
    engine::RenderTexture::SetActive(previous);
    if (!read) {
        throw std::runtime_error("ShareCamera on \"" + node()->name() +
                                 "\": the camera's picture could not be read back (no graphics device)");
    }
    if (const engine::Texture2D* mark = markTexture.Get()) {
        // Row 0 is the bottom, so a mark 200 pixels high starts at y 1848 to touch the top edge.
        Stamp(*picture, *mark, 0, HEIGHT - mark->height());
    }
    if (const engine::Texture2D* mark = markTexture2.Get()) {
        // A mark 300 pixels wide starts at x 852 to touch the right edge.
        Stamp(*picture, *mark, WIDTH - mark->width(), 0);
    }
    picture->Apply();
    return picture;
}

// Pixels that land outside the picture are dropped one by one, so a mark larger than the picture
// is cropped.
void ShareCamera::Stamp(engine::Texture2D& picture, const engine::Texture2D& mark, int x, int y) {
    for (int j = 0; j < mark.height(); ++j) {
        for (int i = 0; i < mark.width(); ++i) {
            engine::Color32 pixel = mark.GetPixel32(i, j);
            int px = x + i;
            int py = y + j;
            // Exactly opaque only: the marks are stamped, not blended.
            if (pixel.a == 255 && px >= 0 && py >= 0 && px < picture.width() && py < picture.height()) {
                picture.SetPixel32(px, py, pixel);
            }
        }
    }
}

std::string ShareCamera::PictureName() {
    using Intervals = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    auto now = TvFramework::WallClock::Current()->Now();
    auto sinceUnix = std::chrono::duration_cast<Intervals>(now.time_since_epoch()).count();
    // One second after the Unix epoch gives FM116444736010000000.
    return "FM" + std::to_string(kIntervalsBeforeUnixEpoch + sinceUnix);
}

std::string ShareCamera::GalleryPath(const std::string& fileName) {
    // Four levels above an Android directory ending in Android/data/app/files lies the shared
    // storage root, which holds DCIM.
    return engine::Application::persistentDataPath() + "/../../../../DCIM/Camera/" + fileName + ".png";
}

void ShareCamera::Share(const std::string& fileName, const engine::Texture2D& t) {
    std::string path = GalleryPath(fileName);
    engine::Log::Info("Save Image To : " + path);
    std::vector<engine::Color32> pixels = t.GetPixels32();
    std::vector<std::uint8_t> png = engine::ImageCodec::EncodePng(t.width(), t.height(), pixels.data());
    // Stopping on an empty result keeps an existing file of that name from being replaced by an
    // empty one.
    if (png.empty()) {
        throw std::runtime_error("Save Image: the picture could not be encoded as PNG");
    }
    TvFramework::fileio::WriteReplacing(path, png);
}

void ShareCamera::SaveImage() {
    // The temporary picture lives until Share returns. The name and the shot may be evaluated in
    // either order, so neither may depend on the other.
    Share(PictureName(), *ShotCamera());
}
