/*
 * Checks the on-disk cache for advert images: how a URL becomes a file name, and how a texture is
 * saved and loaded back. Each test works in a temporary persistent data path, so cache files land
 * under its AdvTemp directory and vanish afterwards. The tests go through GetCacheFileName to find
 * the file a URL maps to, then compare pixels, raw bytes, log entries or the asset count. Failures
 * are expected to show as log messages and null results.
 */
#include "luabridge/NativeAdvHelper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/ImageCodec.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/runtime/Runtime.h"
#include "shell/Util.h"

namespace {

// Redirects the cache to a private directory by changing the current platform. The engine runtime
// and the platform are global, so both are put back after each test.
class NativeAdvHelperTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Runtime::Reset();
        std::random_device random;
        root = std::filesystem::temp_directory_path() / ("advcache-test-" + std::to_string(random()));
        std::filesystem::create_directories(root);
        // The whole platform is kept, and only persistentDataPath differs in the copy that is
        // installed, so the other settings stay as the process had them.
        saved = engine::Platform::Current();
        engine::Platform platform = saved;
        platform.persistentDataPath = root.string();
        engine::Platform::SetCurrent(platform);
    }
    void TearDown() override {
        engine::Runtime::Reset();
        // The old platform returns before the directory is deleted, so the current platform does
        // not point at a removed path.
        engine::Platform::SetCurrent(saved);
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    // A small texture whose every pixel differs, so a flipped or resized copy shows.
    static engine::Texture2D* Picture(int width, int height, std::uint8_t seed) {
        // Red steps by 40 per column and green by 90 per row, both cut to a byte. With seed 99 and
        // width 5 the reds are 99, 139, 179, 219 and 3 (259 - 256), still all different; columns
        // would repeat only 32 apart.
        engine::Texture2D* texture = engine::Texture2D::Create(width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                texture->SetPixel32(x, y,
                                    engine::Color32{static_cast<std::uint8_t>(seed + x * 40),
                                                    static_cast<std::uint8_t>(y * 90), 7, 255});
            }
        }
        return texture;
    }
    // A file that cannot be opened yields an empty vector, not an error.
    static std::vector<std::uint8_t> FileBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path root;
    engine::Platform saved;
    engine::ScopedLogCapture log;
};

TEST_F(NativeAdvHelperTest, CacheFileIsTheUrlsDigestWithItsExtension) {
    const std::string url = "http://cdn.example.com/adv/banner.jpg";
    // The digest is taken over the full URL, so two adverts with the same file name on different
    // hosts get different cache files.
    EXPECT_EQ(NativeAdvHelper::GetCacheFileName(url),
              root.string() + "/AdvTemp/0da0aa1fd88b238827ea7f853ed0fcfc.jpg");

    struct Case {
        const char* url;
        const char* extension;
    };
    // The extension runs from the last dot of the part after the last slash to the end, with its
    // case kept. So "a.b.c.webp" gives ".webp", "name." gives just the dot, and "v1.2/file" gives
    // nothing.
    const Case cases[] = {
        {"http://a.com/img/banner.png", ".png"},
        {"http://a.com/img/photo.JPG", ".JPG"},
        {"http://a.com/a.b.c.webp", ".webp"},
        {"http://a.com/v1.2/file", ""},  // a dot in a directory is not an extension
        {"http://a.com/dir/", ""},
        {"noext", ""},
        {"http://a.com/x.png?v=2", ".png?v=2"},  // the query is part of the last component
        {"http://a.com/.hidden", ".hidden"},
        {"http://a.com/name.", "."},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NativeAdvHelper::UrlExtension(c.url), c.extension) << c.url;
        // The expected path is built from the table's extension and Util::md5, so even the empty
        // URL has a cache name: the digest of an empty string with no extension.
        EXPECT_EQ(NativeAdvHelper::GetCacheFileName(c.url),
                  root.string() + "/AdvTemp/" + TvFramework::Util::md5(c.url) + c.extension)
            << c.url;
    }
}

TEST_F(NativeAdvHelperTest, SavedTextureLoadsBackWithItsSizeAndPixels) {
    engine::Texture2D* original = Picture(3, 2, 10);
    NativeAdvHelper::SaveTextureToLocal("http://a.com/one.png", original);
    engine::Texture2D* loaded = NativeAdvHelper::GetTextureFromLocal("http://a.com/one.png");
    ASSERT_NE(loaded, nullptr);
    // A different object proves that the pixels came from the file and not from the texture that
    // was passed in.
    EXPECT_NE(loaded, original);
    EXPECT_EQ(loaded->width(), 3);
    EXPECT_EQ(loaded->height(), 2);
    EXPECT_EQ(loaded->GetPixels32(), original->GetPixels32());
    // An ordinary save and load must be silent, which lets the failure tests rely on log messages.
    EXPECT_TRUE(log->Entries().empty());
}

TEST_F(NativeAdvHelperTest, JpegNamedCacheHoldsPngAndStillLoads) {
    const std::string url = "http://a.com/adv/photo.jpg";
    NativeAdvHelper::SaveTextureToLocal(url, Picture(4, 4, 1));
    const std::string path = NativeAdvHelper::GetCacheFileName(url);
    ASSERT_EQ(path.substr(path.size() - 4), ".jpg");
    // The format is detected from the bytes, not the name: saving writes PNG whatever the URL ends
    // with, and loading must therefore not trust the extension.
    EXPECT_EQ(engine::ImageCodec::DetectFormat(FileBytes(path)), engine::ImageFormat::Png);
    engine::Texture2D* loaded = NativeAdvHelper::GetTextureFromLocal(url);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->width(), 4);
}

TEST_F(NativeAdvHelperTest, SavingAgainReplacesTheEarlierImage) {
    const std::string url = "http://a.com/swap.png";
    NativeAdvHelper::SaveTextureToLocal(url, Picture(2, 2, 0));
    // The second picture has another size as well as other colours, so a leftover of the first
    // would show in the comparison.
    engine::Texture2D* second = Picture(5, 1, 99);
    NativeAdvHelper::SaveTextureToLocal(url, second);
    engine::Texture2D* loaded = NativeAdvHelper::GetTextureFromLocal(url);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetPixels32(), second->GetPixels32());
}

TEST_F(NativeAdvHelperTest, NothingCachedGivesNothing) {
    EXPECT_EQ(NativeAdvHelper::GetTextureFromLocal("http://a.com/never.png"), nullptr);
    // A cache miss is a normal outcome, so it returns null without a warning, unlike the
    // unreadable file in the next test.
    EXPECT_TRUE(log->Entries().empty());
}

TEST_F(NativeAdvHelperTest, UnreadableCacheFileGivesNothingAndKeepsNoTexture) {
    const std::string url = "http://a.com/broken.png";
    const std::string path = NativeAdvHelper::GetCacheFileName(url);
    // Nothing has been saved in this test, so the cache directory has to be made by hand before a
    // broken file can be put in it.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The text starts like a PNG signature but does not continue as one, so the load finds a file
    // and fails while decoding it.
    std::ofstream(path, std::ios::binary) << "\x89PNG but not really";
    // Collecting before the count removes unreferenced assets left from earlier; collecting again
    // after the failed load means that only a texture still held would raise the number.
    engine::AssetRegistry::Collect();
    const std::size_t before = engine::AssetRegistry::Count();
    EXPECT_EQ(NativeAdvHelper::GetTextureFromLocal(url), nullptr);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "is not a readable image"));
    engine::AssetRegistry::Collect();
    EXPECT_EQ(engine::AssetRegistry::Count(), before);
    EXPECT_TRUE(std::filesystem::exists(path)) << "the cache is the scripts' to prune";
}

TEST_F(NativeAdvHelperTest, SaveFailuresAreLoggedAndLeaveNoFile) {
    NativeAdvHelper::SaveTextureToLocal("http://a.com/none.png", nullptr);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "no texture to cache"));
    EXPECT_FALSE(std::filesystem::exists(NativeAdvHelper::GetCacheFileName("http://a.com/none.png")));

    // A file where the cache directory should be.
    std::ofstream(root / "AdvTemp") << "in the way";
    // Drops the message of the null texture, so the log now holds only what the blocked save
    // reports.
    log->Clear();
    NativeAdvHelper::SaveTextureToLocal("http://a.com/blocked.png", Picture(1, 1, 0));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "NativeAdvHelper: cannot create the cache directory"));
}

}  // namespace
