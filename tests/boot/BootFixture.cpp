/*
 * Gives every boot test a fresh engine and shell, together with boot steps that only append a line
 * to trace. SetUp ends in RestartProcess, which a test may call again to start a second run over
 * the same files. A test writes the package into ContentDir, creates the start-up node, steps
 * frames and then reads trace, log and the extracted files. The package has to be in place before
 * the first frame, because the boot works on it from there.
 */
#include "BootFixture.h"

#include <filesystem>
#include <memory>

#include "boot/Main.h"
#include "engine/core/Time.h"
#include "shell/DataPack.h"
#include "shell/EventDispatcher.h"

namespace TvFramework::testing {
namespace {

// The end is fixed at creation as an absolute frame number: made in frame 4 with 3 frames, it is
// done from frame 7 on. With 0 it is done at once.
class FramesOperation final : public BootOperation {
  public:
    explicit FramesOperation(int frames) : doneAt_(engine::Time::frameCount() + frames) {}
    bool IsDone() const override { return engine::Time::frameCount() >= doneAt_; }

  private:
    int doneAt_;
};

}  // namespace

void BootFixture::SetUp() {
    PlatformFixture::SetUp();
    RestartProcess();
}

void BootFixture::RestartProcess() {
    engine::Runtime::Reset();
    RuntimeEnv::Reset();
    AppConst::Reset();
    // Both records are emptied, so whatever a test wants to know about the previous run must be
    // checked before it restarts.
    trace.clear();
    log->Clear();
    EventDispatcher::ClearForTests();
    Main::ResetForTests();

    // Only ids 1 to 5 reach trace. The handlers are registered after ClearForTests, which would
    // otherwise drop them.
    for (int id = 1; id <= 5; ++id) {
        EventDispatcher::RegisterCommonEvent(id, [this, id](const EventData& data) {
            trace.push_back("event:" + std::to_string(id) + ":" + EventDataToString(data));
        });
    }
    BootSteps steps;
    steps.addManagers = [this](engine::Node&) { trace.push_back("addManagers"); };
    steps.initializeManifest = [this](const std::string& name) -> std::shared_ptr<BootOperation> {
        trace.push_back("initializeManifest:" + name);
        if (manifestFramesLeft < 0) {
            return nullptr;
        }
        return std::make_shared<FramesOperation>(manifestFramesLeft);
    };
    steps.unloadManifest = [this](const std::string& name) { trace.push_back("unloadManifest:" + name); };
    steps.setLuaBehaviourInitialize = [this](bool value) {
        trace.push_back(std::string("initialize:") + (value ? "true" : "false"));
    };
    steps.startLua = [this] { trace.push_back("startLua@" + std::to_string(engine::Time::frameCount())); };
    steps.restartLua = [this] { trace.push_back("restartLua"); };
    steps.hasLuaManager = [] { return true; };
    steps.callLuaFunction = [this](const std::string& name) { trace.push_back("call:" + name); };
    // The whole struct is replaced, so a step that a test has set itself, such as sendToGame, must
    // be set again after a restart.
    BootSteps::Current() = steps;
}

void BootFixture::TearDown() {
    engine::Runtime::Reset();
    // The recorded steps capture this fixture, so they are replaced before it is destroyed.
    BootSteps::Current() = BootSteps{};
    EventDispatcher::ClearForTests();
    Main::ResetForTests();
    PlatformFixture::TearDown();
}

std::string BootFixture::ContentDir() const {
    // Where RuntimeEnv::AppContentPath points on each platform; the Android package is a
    // directory here, which the fetch reads like the package's zip.
    const auto& platform = engine::Platform::Current();
    switch (platform.kind) {
        case engine::PlatformKind::Android:
            return platform.dataPath + "/assets/";
        case engine::PlatformKind::IOS:
            return platform.dataPath + "/Raw/";
        default:
            return platform.dataPath + "/StreamingAssets/";
    }
}

void BootFixture::WritePackage(int count, const std::string& digest) {
    std::vector<DataPack::Entry> entries;
    for (int i = 0; i < count; ++i) {
        std::string text = "file " + std::to_string(i);
        entries.push_back({"dir/file" + std::to_string(i) + ".txt", {text.begin(), text.end()}});
    }
    auto bytes = DataPack::Encode(entries);
    WriteFile(ContentDir() + "data.tavrekosh", std::string(bytes.begin(), bytes.end()));
    WriteFile(ContentDir() + "fileInfoMD5.tavrekoshinfo", digest);
}

void BootFixture::WritePatchInfo(int buildId, int patchId) {
    WriteFile(ContentDir() + "patch_info.json",
              "{\"B_ID\":" + std::to_string(buildId) + ",\"P_ID\":" + std::to_string(patchId) + "}");
}

engine::Node* BootFixture::CreateStartupNode() {
    engine::Node* node = engine::Node::Create("Main");
    node->AddComponent<Main>();
    return node;
}

void BootFixture::Frames(int count) {
    for (int i = 0; i < count; ++i) {
        engine::Runtime::Step(1.0 / 30.0);
    }
}

std::vector<std::string> BootFixture::Events(int id) const {
    std::vector<std::string> out;
    // The closing colon ends the id, and rfind at position 0 matches only at the start of an
    // entry.
    const std::string prefix = "event:" + std::to_string(id) + ":";
    for (const auto& entry : trace) {
        if (entry.rfind(prefix, 0) == 0) {
            out.push_back(entry.substr(prefix.size()));
        }
    }
    return out;
}

}  // namespace TvFramework::testing
