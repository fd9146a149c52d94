/*
 * Checks the pictures ShareCamera takes by writing real PNG files into a throwaway phone-like
 * directory tree, decoding them and comparing single pixels. SetUp redirects two process-wide
 * settings, the platform paths and the wall clock, so that the gallery folder and the file name
 * are known in advance; TearDown puts both back. The fixture's camera clears to plain blue and the
 * marks are red, so a sampled pixel tells which layer it came from. Pixel rows count from the
 * bottom: the top row of a picture is HEIGHT - 1.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include "cinematics/CinematicsTypes.h"
#include "cinematics/ShareCamera.h"
#include "engine/assets/AssetLookup.h"
#include "engine/assets/ImageCodec.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderStage.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "engine/serialize/Instantiate.h"
#include "engine/serialize/NodeJson.h"
#include "shell/FileIo.h"
#include "shell/WallClock.h"
#include "tests/engine/render/RenderFixture.h"

namespace {

namespace fs = std::filesystem;
using engine::Color32;

// Alpha is compared too, so a red pixel that came out partly transparent does not count as red.
bool Same(Color32 a, Color32 b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// A phone-like layout: the data directory four levels below a root that holds DCIM/Camera.
class ShareCameraTest : public engine::test::RenderFixture {
  protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // A skipped test returns before root is set and before the platform or clock is replaced.
        if (IsSkipped()) {
            return;
        }
        std::random_device random;
        // The random suffix keeps runs on one machine apart, so that clean-up in one does not
        // delete the files of another.
        root = fs::temp_directory_path() / ("share-camera-test-" + std::to_string(random()));
        fs::create_directories(root / "Android/data/game/files");
        savedPlatform = engine::Platform::Current();
        engine::Platform platform = savedPlatform;
        // The gallery is found from this path: four levels up from Android/data/game/files is
        // root, and the tests look in DCIM/Camera below it.
        platform.persistentDataPath = (root / "Android/data/game/files").string();
        fs::create_directories(platform.persistentDataPath);
        engine::Platform::SetCurrent(platform);
        savedClock = TvFramework::WallClock::Current();
        // One second after 1970 began.
        TvFramework::WallClock::SetCurrent(std::make_shared<TvFramework::ManualWallClock>(
            std::chrono::system_clock::time_point(std::chrono::seconds(1)), std::chrono::seconds(0)));

        engine::Node* node = engine::Node::Create("ShotCamera");
        auto* cam = node->AddComponent<engine::Camera>();
        cam->SetClearFlags(engine::CameraClearFlags::SolidColor);
        // Nothing else is in the scene, so this colour fills the picture and a pixel of another
        // colour has to come from a mark.
        cam->SetBackgroundColor(engine::Color(0.0f, 0.0f, 1.0f, 1.0f));
        share = node->AddComponent<ShareCamera>();
        share->camera = cam;
    }
    void TearDown() override {
        // An empty root means SetUp skipped. Restoring then would install a null savedClock.
        if (!root.empty()) {
            TvFramework::WallClock::SetCurrent(savedClock);
            engine::Platform::SetCurrent(savedPlatform);
            // The error_code overload keeps a failed clean-up from throwing out of TearDown.
            std::error_code ignored;
            fs::remove_all(root, ignored);
        }
        RenderFixture::TearDown();
    }

    // A mark of the given size, opaque red except one nearly opaque pixel at (1, 1).
    static std::unique_ptr<engine::Texture2D> Mark(int width, int height) {
        auto mark = std::make_unique<engine::Texture2D>(width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                mark->SetPixel32(x, y, Color32{255, 0, 0, 255});
            }
        }
        // Alpha 252 is just short of opaque. The tests expect the camera's blue at this spot,
        // never the green.
        mark->SetPixel32(1, 1, Color32{0, 255, 0, 252});
        return mark;
    }

    fs::path root;
    engine::Platform savedPlatform;
    std::shared_ptr<const TvFramework::WallClock> savedClock;
    ShareCamera* share = nullptr;
    engine::ScopedLogCapture log;
};

TEST_F(ShareCameraTest, SavesTheMarkedPictureAsAPngNamedByTheClockInTheGallery) {
    // The marks differ in size and neither is square, so swapped marks or a swapped width and
    // height would shift the edges sampled below.
    auto topLeft = Mark(100, 50);
    auto bottomRight = Mark(30, 20);
    share->markTexture.Set(topLeft.get());
    share->markTexture2.Set(bottomRight.get());
    // SaveImage does not create this folder; without it the save throws.
    fs::create_directories(root / "DCIM/Camera");
    share->SaveImage();

    // The digits are a Windows file time in 100 ns ticks since 1601: 116444736000000000 for the
    // start of 1970 plus 10000000 for the clock's one second.
    fs::path file = root / "DCIM/Camera/FM116444736010000000.png";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(log->Count("Save Image To : " + ShareCamera::GalleryPath("FM116444736010000000")), 1u);
    std::vector<std::uint8_t> bytes = TvFramework::fileio::ReadBytes(file.string());
    engine::DecodedImage image;
    std::string error;
    ASSERT_TRUE(engine::ImageCodec::Decode(bytes, image, error)) << error;
    ASSERT_EQ(image.width, ShareCamera::WIDTH);
    ASSERT_EQ(image.height, ShareCamera::HEIGHT);
    auto at = [&](int x, int y) { return image.pixels[static_cast<std::size_t>(y) * image.width + x]; };
    const Color32 red{255, 0, 0, 255};
    const Color32 blue{0, 0, 255, 255};
    struct Case {
        int x, y;
        Color32 expected;
    };
    // The picture is 1152 wide and 2048 high, so the top-left mark starts at row 2048 - 50 = 1998
    // and the bottom-right one at column 1152 - 30 = 1122. Samples sit right beside the edges to
    // catch an offset by one. The nearly opaque pixel (1, 1) lands at (1, 1999) in one mark and at
    // (1123, 1) in the other.
    for (const Case& c : {// The top-left mark covers rows 1998..2047 and columns 0..99.
                          Case{0, 1998, red}, Case{99, 2047, red}, Case{100, 2047, blue}, Case{0, 1997, blue},
                          // Its nearly opaque pixel is skipped, not blended.
                          Case{1, 1999, blue},
                          // The bottom-right mark ends at the last column, from row 0.
                          Case{1122, 0, red}, Case{1151, 19, red}, Case{1121, 0, blue}, Case{1123, 1, blue},
                          // The camera's picture elsewhere.
                          Case{576, 1024, blue}}) {
        EXPECT_TRUE(Same(at(c.x, c.y), c.expected)) << c.x << "," << c.y;
    }
    EXPECT_EQ(share->rt()->depth(), 24);
}

TEST_F(ShareCameraTest, ATemplateNamesItsWatermarksAndTheNamesResolveWhenThePictureIsTaken) {
    constexpr const char* kTemplate = R"({"format": 1, "root": {"name": "Gallery", "children": [
      {"name": "Lens", "components": [{"type": "Camera", "id": 2, "fields": {"enabled": false}}]},
      {"name": "Share", "components": [{"type": "ShareCamera", "fields": {
        "camera": {"ref": 2}, "markTexture": "marks/corner.png", "markTexture2": "marks/missing.png"}}]}]}})";
    // The template names its component types, so ShareCamera has to be registered before the tree
    // is loaded.
    engine::TypeRegistry::Global().AddModule(&RegisterCinematicsTypes);
    auto corner = Mark(8, 4);
    // The lambda holds corner by reference, so the resolver must be removed before corner goes out
    // of scope. It answers for corner.png as a Texture and gives null for missing.png.
    engine::AssetLookup::SetResolver([&](const engine::AssetRef& ref,
                                         engine::AssetType type) -> engine::Asset* {
        return ref.name == "marks/corner.png" && type == engine::AssetType::Texture ? corner.get() : nullptr;
    });
    engine::NodeTreeLoad tree = engine::LoadNodeTree(kTemplate, "gallery.json");
    ASSERT_TRUE(tree) << tree.error;
    // Saved as written: names, not textures.
    EXPECT_NE(engine::SaveNodeTree(*tree.root).find("\"markTexture\": \"marks/corner.png\""),
              std::string::npos);
    engine::Node* copy = engine::Instantiate(*tree.root);
    auto* templated = copy->transform()->Find("Share")->node()->GetComponent<ShareCamera>();
    std::unique_ptr<engine::Texture2D> picture = templated->ShotCamera();
    // Removed before the checks, so Get() returning corner below shows that the name was resolved
    // while the picture was taken and the result kept.
    engine::AssetLookup::SetResolver(nullptr);
    EXPECT_EQ(templated->markTexture.Get(), corner.get());
    EXPECT_EQ(templated->markTexture2.Get(), nullptr);
    // The 8 x 4 mark has its top row at HEIGHT - 1, so this is its opaque pixel (0, 3).
    EXPECT_TRUE(Same(picture->GetPixel32(0, ShareCamera::HEIGHT - 1), Color32{255, 0, 0, 255}));
    EXPECT_FALSE(Same(picture->GetPixel32(ShareCamera::WIDTH - 1, 0), Color32{255, 0, 0, 255}))
        << "a name nothing has leaves that corner to the camera";
}

TEST_F(ShareCameraTest, AFailedWriteRaisesAndLeavesNoFile) {
    // No DCIM/Camera folder.
    EXPECT_THROW(share->SaveImage(), std::runtime_error);
    // Checks the parent folder, so a failed save that created even part of the path would be
    // noticed.
    EXPECT_FALSE(fs::exists(root / "DCIM"));
    // A folder where the file should go cannot be replaced; nothing is left beside it.
    fs::create_directories(root / "DCIM/Camera/FM116444736010000000.png");
    EXPECT_THROW(share->SaveImage(), std::runtime_error);
    // The blocking folder is itself one entry; a leftover temporary file would make this 2.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(root / "DCIM/Camera")) {
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

TEST_F(ShareCameraTest, WithoutAGraphicsDeviceOrACameraThePictureIsRefusedAndNothingIsSaved) {
    // The folder exists here, so the exceptions below cannot come from a missing target.
    fs::create_directories(root / "DCIM/Camera");
    share->camera = nullptr;
    EXPECT_THROW(share->SaveImage(), std::runtime_error);
    EXPECT_TRUE(fs::is_empty(root / "DCIM/Camera")) << "no blank picture in the gallery";

    // The camera is put back so that the removed render stage is the only reason left for the
    // second refusal.
    share->camera = share->GetComponent<engine::Camera>();
    engine::RenderStage::Uninstall();
    EXPECT_THROW(share->SaveImage(), std::runtime_error);
    EXPECT_TRUE(fs::is_empty(root / "DCIM/Camera")) << "no blank picture in the gallery";
}

}  // namespace
