/*
 * Drives UrlRequest through local files, package entries and a small HTTP server on the local
 * machine. A request starts with Get and is worked on in the background, but its result becomes
 * visible only when the pump or WaitBlocking observes it; Fetch wraps that wait for most tests.
 * The remaining tests handle the request themselves to check when completion appears and what
 * Dispose does. Errors are reported as text on the request, with an empty body for failed local
 * fetches.
 */
#include "AssetTestSupport.h"

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleWriter.h"
#include "engine/assets/Texture2D.h"
#include "engine/assets/UrlFetch.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>
#include <zip.h>
#include <fstream>

namespace {

using namespace engine;
using assets_test::PumpUntil;

class UrlFetchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_.Write("data/hello.txt", std::string("hello world"));
        dir_.Write("pkg/assets/fileInfo.txt", std::string("digest-1"));
    }
    void TearDown() override {
        // Bundles made from fetched data stay loaded beyond the request, so they are unloaded
        // along with their assets before the registry is cleared for the next test.
        AssetBundle::UnloadAllAssetBundles(true);
        AssetRegistry::Clear();
    }

    static std::shared_ptr<UrlRequest> Fetch(const std::string& url) {
        auto request = UrlRequest::Get(url);
        // The condition is checked while pumping, because without a pump the request would not
        // turn done. A timeout is recorded as a failure but still returns the request, so callers
        // can report its state.
        EXPECT_TRUE(PumpUntil([&] { return request->IsDone(); })) << url;
        return request;
    }

    // A package file (zip) with one entry.
    std::string MakeApk() const {
        const std::string path = dir_.File("game.apk");
        int code = 0;
        zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        // The buffer source does not copy its data, and libzip reads it only in zip_close, so the
        // string has to stay alive until then. The final 0 tells libzip not to free it.
        static const std::string content = "from the package";
        zip_file_add(archive, "assets/data.bin",
                     zip_source_buffer(archive, content.data(), content.size(), 0), 0);
        zip_close(archive);
        return path;
    }

    // A package whose stored entry "assets/damaged.bin" has one byte changed after its
    // checksum was taken.
    std::string MakeDamagedApk() const {
        const std::string path = dir_.File("damaged.apk");
        int code = 0;
        zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        static const std::string content(1000, 'd');
        const zip_int64_t index = zip_file_add(
            archive, "assets/damaged.bin", zip_source_buffer(archive, content.data(), content.size(), 0), 0);
        // Storing without compression puts the 1000 content bytes into the file as they are. The
        // later change then damages only content and is caught by the checksum, not by a
        // decompressor.
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        zip_close(archive);
        std::vector<std::uint8_t> bytes = assets_test::ReadBytes(path);
        // The local header takes 30 bytes and the name "assets/damaged.bin" takes 18, so the data
        // starts at 48 and byte 548 is well inside it. The flip turns a 'd' into an 'e' and leaves
        // the length alone.
        bytes[30 + 18 + 500] ^= 0x01;  // local header, name, then inside the data
        // The stream is a temporary that closes at the end of this statement, so the changed file
        // is written out before the path is returned.
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    assets_test::TempDir dir_;
};

TEST_F(UrlFetchTest, LocalUrlFormsReadTheFile) {
    const std::string file = dir_.File("data/hello.txt");
    const std::string pkg = dir_.File("pkg");
    const std::string apk = MakeApk();
    struct Case {
        std::string url;
        std::string text;
    };
    // The two jar cases share one URL form but differ behind the "!": pkg is a plain directory and
    // apk is a real zip archive.
    const std::vector<Case> cases = {
        {"file://" + file, "hello world"},
        {"file:///" + file, "hello world"},  // "file:///" + an absolute path, as the bundle manager builds it
        {file, "hello world"},
        {"jar:file://" + pkg + "!/assets/fileInfo.txt", "digest-1"},
        {"jar:file://" + apk + "!/assets/data.bin", "from the package"},
    };
    for (const Case& c : cases) {
        auto request = Fetch(c.url);
        EXPECT_EQ(request->error(), "") << c.url;
        EXPECT_EQ(request->text(), c.text) << c.url;
        EXPECT_EQ(request->progress(), 1.0f) << c.url;
    }
}

TEST_F(UrlFetchTest, LocalFailuresNameThePathAndDeliverNothing) {
    const std::string apk = MakeApk();
    struct Case {
        std::string url;
        std::string expected;
    };
    // The path with "/../" leads to a file that does exist, so its refusal comes from the path
    // check and not from a missing file. The damaged package opens normally and fails only when
    // the entry's content is read.
    const std::vector<Case> cases = {
        {"file://" + dir_.File("missing.txt"), "missing.txt"},
        {"file://" + dir_.File("data"), "directory"},
        {"file://relative/path", "absolute"},
        {"jar:file://" + dir_.File("pkg") + "!/assets/none.txt", "none.txt"},
        {"jar:file://" + apk + "!/assets/none.bin", "no such entry"},
        {"jar:file://" + MakeDamagedApk() + "!/assets/damaged.bin", "CRC error"},
        {"jar:file://" + dir_.File("pkg") + "!/../data/hello.txt", "bad package path"},
        {"jar:file://" + dir_.File("pkg"), "expected jar:file://"},
        {"ftp://127.0.0.1/x", "Unsupported URL"},
    };
    for (const Case& c : cases) {
        auto request = Fetch(c.url);
        // Only a fragment is searched for, since some messages contain the temporary directory's
        // path, which differs between runs.
        EXPECT_NE(request->error().find(c.expected), std::string::npos)
            << c.url << " -> " << request->error();
        EXPECT_TRUE(request->bytes().empty()) << c.url;
    }
}

TEST_F(UrlFetchTest, CompletionIsSeenOnlyWhenThePumpRuns) {
    auto request = UrlRequest::Get("file://" + dir_.File("data/hello.txt"));
    // However long the worker takes, nothing is visible before the pump observes it.
    for (int i = 0; i < 50 && UrlFetchService::PendingCount() > 0; ++i) {
        // Up to 50 sleeps of 2 ms give the worker about 100 ms to finish, which is plenty for a
        // tiny file, while nothing here pumps.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_FALSE(request->IsDone());
        EXPECT_TRUE(request->text().empty());
    }
    EXPECT_TRUE(PumpUntil([&] { return request->IsDone(); }));
    EXPECT_EQ(request->text(), "hello world");
    EXPECT_EQ(UrlFetchService::PendingCount(), 0u);
}

TEST_F(UrlFetchTest, WaitBlockingObservesWithoutAPump) {
    auto request = UrlRequest::Get("file://" + dir_.File("data/hello.txt"));
    // No pump has run at this point, so the wait itself has to take over the worker's result.
    ASSERT_TRUE(request->WaitBlocking(10.0));
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->text(), "hello world");
    AssetPump::Update();  // the pump finds it already observed
    EXPECT_EQ(UrlFetchService::PendingCount(), 0u);
}

TEST_F(UrlFetchTest, HttpAnswersAndFailures) {
    assets_test::TestHttpServer server;
    server.Set("/ok.txt", {200, "OK", "served", 0});
    server.Set("/gone", {500, "Internal Server Error", "oops", 0});

    auto ok = Fetch(server.Url("/ok.txt"));
    EXPECT_EQ(ok->error(), "");
    EXPECT_EQ(ok->text(), "served");
    EXPECT_EQ(ok->responseCode(), 200);

    auto missing = Fetch(server.Url("/nothing"));
    // A path that was not set on the server gets a 404, and the error text joins the status code
    // and its reason phrase.
    EXPECT_EQ(missing->error(), "404 Not Found");
    EXPECT_EQ(missing->responseCode(), 404);

    auto broken = Fetch(server.Url("/gone"));
    EXPECT_EQ(broken->error(), "500 Internal Server Error");

    auto refused = Fetch("http://127.0.0.1:" + std::to_string(assets_test::UnusedPort()) + "/x");
    EXPECT_FALSE(refused->error().empty());
    EXPECT_TRUE(refused->bytes().empty());
    // A code of 0 sets a connection that got no answer apart from a server that answered with a
    // failure status.
    EXPECT_EQ(refused->responseCode(), 0);
}

TEST_F(UrlFetchTest, DisposeAbandonsARunningFetch) {
    assets_test::TestHttpServer server;
    server.Set("/slow", {200, "OK", "late", 3000});
    auto request = UrlRequest::Get(server.Url("/slow"));
    // Waiting until the server has seen the request makes sure that Dispose meets a fetch in
    // progress and not one still waiting to start.
    ASSERT_TRUE(PumpUntil([&] { return server.requestCount() > 0; }));
    request->Dispose();
    // Dispose completes the request at once, with no pump in between; the worker behind it may
    // still be winding down and is counted as pending until the check below.
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->error(), "aborted");
    EXPECT_TRUE(request->bytes().empty());
    // The worker stops promptly rather than waiting out the server.
    const auto start = std::chrono::steady_clock::now();
    // The limit of 2.5 seconds is shorter than the 3000 set for the answer, so a worker that sat
    // through the delay would fail here.
    EXPECT_TRUE(PumpUntil([] { return UrlFetchService::PendingCount() == 0; }, 2.5));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
}

TEST_F(UrlFetchTest, ResultsTurnIntoTexturesAndBundles) {
    dir_.Write("img/ad.jpg", assets_test::MakePng(3, 3));  // PNG bytes under a JPEG name
    auto image = Fetch("file://" + dir_.File("img/ad.jpg"));
    Texture2D* texture = image->texture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 3);
    EXPECT_EQ(texture->GetPixel32(2, 1), assets_test::Pattern(2, 1));

    // The capture has to exist before the conversions below, because the error is logged when
    // texture() is asked for and not during the fetch.
    ScopedLogCapture log;
    auto text = Fetch("file://" + dir_.File("data/hello.txt"));
    EXPECT_EQ(text->texture(), nullptr);
    EXPECT_EQ(text->assetBundle(), nullptr);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "not a readable image"));

    AssetBundleWriter writer("fetched");
    writer.AddText("a.txt", "bundled");
    std::string error;
    ASSERT_TRUE(writer.WriteToFile(dir_.File("fetched.bundle"), error)) << error;
    auto bundleFetch = Fetch("file://" + dir_.File("fetched.bundle"));
    AssetBundle* bundle = bundleFetch->assetBundle();
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundleFetch->assetBundle(), bundle);  // the same bundle, not a second load
    EXPECT_EQ(bundle->name(), "fetched");
}

}  // namespace
