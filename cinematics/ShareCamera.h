#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/assets/AssetHandle.h"
#include "engine/assets/Texture2D.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/WeakRef.h"

// Takes a portrait picture with its own camera, stamps the two watermarks into its top-left and
// bottom-right corners and saves it as a PNG in the camera gallery beside the writable data
// directory. Main thread only; encoding and writing block the frame.
class ShareCamera : public engine::Behaviour {
    ENGINE_COMPONENT(ShareCamera)

  public:
    static constexpr int WIDTH = 1152;
    static constexpr int HEIGHT = 2048;

    engine::WeakRef<engine::Camera> camera;
    // Top-left and bottom-right watermarks; only their fully opaque pixels are copied. Templates
    // name them (resolved on first use), scripts hand over the textures themselves.
    engine::AssetHandle<engine::Texture2D> markTexture{engine::AssetType::Texture};
    engine::AssetHandle<engine::Texture2D> markTexture2{engine::AssetType::Texture};

    ~ShareCamera() override;

    // Takes, marks and saves a picture named "FM" + the wall clock in 100-ns intervals since 1601.
    // Throws std::runtime_error when the file cannot be written, or no picture can be taken; no
    // partial file is left.
    void SaveImage();
    // Takes and marks a picture. Throws std::runtime_error without a camera or a graphics device.
    std::unique_ptr<engine::Texture2D> ShotCamera();
    // Encodes t as PNG into the gallery under fileName (".png" added), replacing a file of that name.
    static void Share(const std::string& fileName, const engine::Texture2D& t);

    // The gallery file's path for fileName.
    static std::string GalleryPath(const std::string& fileName);
    // "FM" + the current wall-clock time in 100-ns intervals since 1601-01-01 00:00 UTC.
    static std::string PictureName();
    // Copies the opaque pixels of mark into picture with mark's pixel (0, 0) at (x, y).
    static void Stamp(engine::Texture2D& picture, const engine::Texture2D& mark, int x, int y);

    engine::RenderTexture* rt() const { return rt_.get(); }

  protected:
    void Awake() override;

  private:
    std::unique_ptr<engine::RenderTexture> rt_;
};
