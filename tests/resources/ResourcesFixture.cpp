/*
 * Gives each test a throwaway world: a temp directory, a desktop platform pointing into it, and a
 * start-up node carrying both managers. Static state in Platform, RuntimeEnv and
 * AssetBundleManager is shared by the whole process, so set-up resets or replaces it before the
 * managers are added. The writer helpers then put real bundle files under that directory, and the
 * stepping helpers run frames until a load has finished. A test that initializes the bundle
 * manager outside simulation first has to write the manifest bundle.
 */
#include "ResourcesFixture.h"

#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/Texture2D.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "engine/serialize/NodeJson.h"
#include "resources/AssetBundleManager.h"
#include "resources/ResourceManager.h"
#include "shell/RuntimeEnv.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace resources_test {

void ResourcesFixture::SetUp() {
    EngineFixture::SetUp();
    // mkdtemp replaces the six X characters in this string in place, so root_ can be assigned only
    // after the call.
    std::string pattern = (std::filesystem::temp_directory_path() / "tvres-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    // Kept whole so that TearDown can put it back; the edits below go to a copy, and fields not
    // named there keep their current values.
    savedPlatform_ = engine::Platform::Current();
    engine::Platform platform = savedPlatform_;
    platform.kind = engine::PlatformKind::Desktop;
    platform.persistentDataPath = (root_ / "persist").string();
    platform.dataPath = (root_ / "app").string();
    platform.streamingAssetsPath = (root_ / "app" / "StreamingAssets").string();
    engine::Platform::SetCurrent(platform);
    std::filesystem::create_directories(PackagedDir());
    std::filesystem::create_directories(DataDir());
    RuntimeEnv::Reset();
    TvFramework::AssetBundleManager::ResetState();

    startup_ = engine::Node::Create("StartUp");
    rm_ = startup_->AddComponent<TvFramework::ResourceManager>();
    abm_ = startup_->AddComponent<TvFramework::AssetBundleManager>();
}

// The engine is taken down first, while the platform paths and the temp files still exist; the
// directory goes last.
void ResourcesFixture::TearDown() {
    EngineFixture::TearDown();
    RuntimeEnv::Reset();
    engine::Platform::SetCurrent(savedPlatform_);
    // The error_code overload makes a failed removal return instead of throwing out of TearDown.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::string ResourcesFixture::PackagedDir() const {
    return (root_ / "app" / "StreamingAssets").string() + "/";
}
std::string ResourcesFixture::DataDir() const {
    return RuntimeEnv::DataPath();
}

// Only the root is destroyed by name, since the child hangs below it. The text is taken before
// that, because saving walks the live nodes.
std::string ResourcesFixture::TemplateJson(const std::string& rootName) {
    engine::Node* root = engine::Node::CreateDetached(rootName);
    engine::Node* child = engine::Node::CreateDetached("Title");
    child->transform()->SetParent(root->transform(), false);
    std::string json = engine::SaveNodeTree(*root);
    engine::Object::DestroyImmediate(root);
    return json;
}

std::string ResourcesFixture::SceneJson(const std::string& rootName) {
    engine::Node* root = engine::Node::CreateDetached(rootName);
    std::string json = engine::SaveSceneTree("level", {root});
    engine::Object::DestroyImmediate(root);
    return json;
}

std::vector<std::uint8_t> ResourcesFixture::Png(int width, int height) {
    engine::Texture2D texture(width, height);
    return texture.EncodeToPNG();
}

// The path is plain concatenation, so `dir` has to end in "/". The name may hold directories of
// its own: "/t/" with "ui/main" creates "/t/ui" before the file is written.
void ResourcesFixture::WriteBundle(const std::string& dir, const std::string& name,
                                   const engine::AssetBundleWriter& writer) {
    std::filesystem::create_directories(std::filesystem::path(dir + name).parent_path());
    std::string error;
    ASSERT_TRUE(writer.WriteToFile(dir + name, error)) << error;
}

void ResourcesFixture::WriteSimpleBundle(const std::string& name, const std::string& dir) const {
    engine::AssetBundleWriter writer(name);
    ASSERT_TRUE(writer.AddTemplate("assets/" + name + "/panel.prefab", TemplateJson(name)));
    ASSERT_TRUE(writer.AddText("notes.txt", name));
    WriteBundle(dir.empty() ? PackagedDir() : dir, name, writer);
}

void ResourcesFixture::WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // Parent directories are made first because opening an ofstream does not create them; an
    // existing file is replaced.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void ResourcesFixture::WriteManifest(const std::map<std::string, std::vector<std::string>>& bundles,
                                     const std::string& name) const {
    engine::AssetBundleManifest manifest;
    // Only the listing is written here. The bundles named in it need their own WriteBundle or
    // WriteSimpleBundle call.
    for (const auto& [bundle, dependencies] : bundles) {
        manifest.SetBundle(bundle, dependencies);
    }
    engine::AssetBundleWriter writer(name);
    ASSERT_TRUE(writer.AddManifest(manifest));
    WriteBundle(PackagedDir(), name, writer);
}

// The condition is tested before the first frame, so one that already holds costs no Step. It can
// run twice per frame and should have no side effects. The time limit is looked at between frames
// only, so one long frame can overrun it.
bool ResourcesFixture::StepUntil(const std::function<bool()>& done, int maxFrames) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int frame = 0; frame < maxFrames; ++frame) {
        if (done()) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        Step();
        if (!done()) {
            // With the default 2000 frames these sleeps alone add up to at least 0.4 s before the
            // frame limit is reached.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    // Sees the result of the last frame; with `maxFrames` of 0 it is the only test made.
    return done();
}

void ResourcesFixture::InitializeAssetBundleManager() {
    auto operation = TvFramework::AssetBundleManager::Initialize("PublishAssets");
    // Initialize returns null in simulation mode, so this helper is for tests that load real
    // bundles.
    ASSERT_NE(operation, nullptr);
    ASSERT_TRUE(StepUntil([&] { return operation->IsDone(); }));
    // The manifest is stored by the walk that sees the request done.
    ASSERT_TRUE(
        StepUntil([] { return TvFramework::AssetBundleManager::AssetBundleManifestObject() != nullptr; }));
}

}  // namespace resources_test
