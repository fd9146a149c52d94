/*
 * Feeds damaged or hand-made bundles to AssetBundle::LoadFromMemory and checks how they fail.
 * Faults in the archive or its index must refuse the whole bundle with a null result and an error
 * text. Faults in a payload must let the bundle open and show up when that asset is loaded, as
 * null plus a log line. GoodBundle supplies bytes from the real writer to cut or corrupt, while
 * Zip and Index together build archives with chosen faults.
 */
#include "AssetTestSupport.h"

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleWriter.h"
#include "engine/assets/BundleIndex.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>
#include <zip.h>

namespace {

using namespace engine;

class BundleBadInputTest : public ::testing::Test {
  protected:
    void TearDown() override {
        // Loaded bundles and registered assets are process-wide, so what one test leaves behind
        // would reach the next; a bundle still loaded would block another of the same name.
        AssetBundle::UnloadAllAssetBundles(true);
        AssetRegistry::Clear();
    }

    static std::vector<std::uint8_t> GoodBundle() {
        AssetBundleWriter writer("good");
        writer.AddText("hello.txt", std::string(3000, 'h'));
        writer.AddTexture("pic.png", assets_test::MakePng(8, 8));
        writer.AddTemplate("t.prefab", R"({"name":"t"})");
        std::vector<std::uint8_t> out;
        std::string error;
        // ASSERT_TRUE cannot be used here, since it returns void from a function that must return
        // a value.
        EXPECT_TRUE(writer.Write(out, error)) << error;
        return out;
    }

    // A zip of the given entries, for indexes the writer would never produce.
    static std::vector<std::uint8_t> Zip(const std::vector<std::pair<std::string, std::string>>& entries) {
        zip_error_t error;
        zip_error_init(&error);
        // A null buffer of size zero gives libzip an in-memory target that grows as the archive is
        // written.
        zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
        zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
        // zip_close drops the archive's reference to the target. This extra one keeps the finished
        // bytes readable until zip_source_free below.
        zip_source_keep(target);
        for (const auto& [name, content] : entries) {
            // The last argument, 0, leaves ownership with the caller: libzip reads straight from
            // `content`, so `entries` must stay alive until zip_close, which does the actual
            // writing.
            zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
            zip_file_add(archive, name.c_str(), source, 0);
        }
        zip_close(archive);
        zip_stat_t stat;
        // The size is known only after zip_close has written the archive.
        zip_source_stat(target, &stat);
        std::vector<std::uint8_t> out(stat.size);
        zip_source_open(target);
        zip_source_read(target, out.data(), out.size());
        zip_source_close(target);
        zip_source_free(target);
        zip_error_fini(&error);
        return out;
    }

    static std::string Index(const std::string& assets, int version = 1) {
        // `assets` is spliced in as raw JSON, so a test can pass malformed records while the rest
        // of the index stays valid. Index("[]", 2) yields version 2, name "x" and an empty asset
        // list.
        return R"({"format":"tv-asset-bundle","version":)" + std::to_string(version) +
               R"(,"name":"x","assets":)" + assets + "}";
    }
};

TEST_F(BundleBadInputTest, EveryTruncationIsRefusedOrLoadsCleanly) {
    const auto bytes = GoodBundle();
    ScopedLogCapture log;
    // Tries lengths 0, 7, 14 and so on; the full length is excluded by the comparison. The step of
    // 7 saves time and still cuts at varied places.
    for (std::size_t length = 0; length < bytes.size(); length += 7) {
        std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
        std::string error;
        AssetBundle* bundle = AssetBundle::LoadFromMemory(cut, &error);
        // A zip cut short loses its central directory, so nothing short of the whole file opens.
        EXPECT_EQ(bundle, nullptr) << length;
        EXPECT_FALSE(error.empty()) << length;
    }
}

TEST_F(BundleBadInputTest, DamagedPayloadFailsThatAssetOnly) {
    auto bytes = GoodBundle();
    // Flip bytes inside the stored (uncompressed) PNG payload; the index and other entries stay good.
    const std::vector<std::uint8_t> png = assets_test::MakePng(8, 8);
    // Skips the 8-byte PNG signature and looks for the 16 bytes after it: the header chunk's
    // length, its type, and the image's width and height. Offsets 4 and 5 from the match are
    // therefore the "IH" of "IHDR", so the damage hits the chunk type.
    auto where = std::search(bytes.begin(), bytes.end(), png.begin() + 8, png.begin() + 24);
    ASSERT_NE(where, bytes.end());
    where[4] ^= 0xFF;
    where[5] ^= 0xFF;
    AssetBundle* bundle = AssetBundle::LoadFromMemory(bytes);
    // The bundle still opens, because the damage lies in a payload and not in the index.
    ASSERT_NE(bundle, nullptr);
    ScopedLogCapture log;
    EXPECT_EQ(bundle->LoadAsset("pic", AssetType::Texture), nullptr);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "pic.png"));
    EXPECT_NE(bundle->LoadAsset("hello", AssetType::Text), nullptr);
}

TEST_F(BundleBadInputTest, BadArchivesAndIndexesGiveClearErrors) {
    struct Case {
        const char* label;
        std::vector<std::uint8_t> bytes;
        const char* expected;  // part of the error
    };
    // A correct record, used where the fault lies elsewhere: in the version number or in the
    // absent payload entry.
    const std::string good = R"([{"name":"a.txt","type":"text","payload":"p"}])";
    // Cases aimed at an index record also supply the payload "p", so a missing payload cannot be
    // the reason for the refusal. The bad sprite has a width of -1, and the nested index opens
    // 100000 brackets against a limit of 512.
    const std::vector<Case> cases = {
        {"empty", {}, "not an asset bundle"},
        {"text", {'n', 'o', 'p', 'e'}, "not an asset bundle"},
        {"zip without index", Zip({{"other", "x"}}), "bundle.json"},
        {"index not JSON", Zip({{"bundle.json", "{nope"}}), "not valid JSON"},
        {"index nested 10^5 deep", Zip({{"bundle.json", "{\"format\":" + std::string(100000, '[')}}),
         "nested deeper than 512"},
        {"foreign JSON", Zip({{"bundle.json", R"({"hello":1})"}}), "tv-asset-bundle"},
        {"newer version", Zip({{"bundle.json", Index(good, 2)}, {"p", "x"}}), "version 2"},
        {"unknown type",
         Zip({{"bundle.json", Index(R"([{"name":"a","type":"sound","payload":"p"}])")}, {"p", "x"}}),
         "unknown \"type\""},
        {"upper-case name",
         Zip({{"bundle.json", Index(R"([{"name":"A.txt","type":"text","payload":"p"}])")}, {"p", "x"}}),
         "lower case"},
        {"duplicate",
         Zip({{"bundle.json",
               Index(
                   R"([{"name":"a","type":"text","payload":"p"},{"name":"a","type":"text","payload":"p"}])")},
              {"p", "x"}}),
         "twice"},
        {"missing payload", Zip({{"bundle.json", Index(good)}}), "payload \"p\""},
        {"bad sprite",
         Zip({{"bundle.json",
               Index(
                   R"([{"name":"a","type":"texture","payload":"p","sprites":[{"name":"s","rect":[0,0,-1,2]}]}])")},
              {"p", "x"}}),
         "rect"},
        {"sprites on text",
         Zip({{"bundle.json", Index(R"([{"name":"a","type":"text","payload":"p","sprites":[]}])")},
              {"p", "x"}}),
         "only texture"},
    };
    for (const Case& c : cases) {
        // A new capture per case keeps an earlier case's log line from satisfying this one.
        ScopedLogCapture log;
        std::string error;
        EXPECT_EQ(AssetBundle::LoadFromMemory(c.bytes, &error), nullptr) << c.label;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.label << ": " << error;
        EXPECT_TRUE(log->Contains(LogLevel::Error, "Failed to load asset bundle")) << c.label;
    }
}

// Each of the four assets fails for its own reason: "t" is broken JSON, "i" is not an image, "s"
// is a good 2x2 PNG whose sprite claims 9x9 pixels, and "m" lists the number 1 where a dependency
// name belongs.
TEST_F(BundleBadInputTest, PayloadsThatDoNotDecodeGiveNullAndALogLine) {
    const auto png = assets_test::MakePng(2, 2);
    const auto bytes = Zip({
        {"bundle.json",
         Index(R"([{"name":"t","type":"template","payload":"a"},{"name":"i","type":"texture","payload":"b"},
            {"name":"s","type":"texture","payload":"c","sprites":[{"name":"big","rect":[0,0,9,9]}]},
            {"name":"m","type":"manifest","payload":"d"}])")},
        {"a", "{not json"},
        {"b", "not an image"},
        {"c", std::string(png.begin(), png.end())},
        {"d", R"({"bundles":[{"name":"x","dependencies":[1]}]})"},
    });
    AssetBundle* bundle = AssetBundle::LoadFromMemory(bytes);
    // The index itself is well formed, so opening succeeds and the faults surface in LoadAsset.
    ASSERT_NE(bundle, nullptr);
    for (const char* name : {"t", "i", "s", "m"}) {
        ScopedLogCapture log;
        EXPECT_EQ(bundle->LoadAsset(name), nullptr) << name;
        EXPECT_TRUE(log->Contains(LogLevel::Error, "Failed to load asset")) << name;
    }
}

}  // namespace
