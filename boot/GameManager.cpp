#include "boot/GameManager.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "boot/BootSteps.h"
#include "boot/Main.h"
#include "engine/assets/UrlFetch.h"
#include "engine/core/Log.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Screen.h"
#include "engine/scene/Node.h"
#include "shell/AppConst.h"
#include "shell/DataPackExtractor.h"
#include "shell/DataPackFileSource.h"
#include "shell/FileIo.h"
#include "shell/GameEvent.h"
#include "shell/PatchRecords.h"
#include "shell/RuntimeEnv.h"
#include "shell/Tools.h"
#include "shell/ZipInstall.h"

namespace TvFramework {

namespace {

// The path of a "file://" URL (any number of slashes before an absolute path), or nothing.
std::optional<std::string> LocalPathOfUrl(std::string_view url) {
    constexpr std::string_view kScheme = "file://";
    if (url.substr(0, kScheme.size()) != kScheme) {
        return std::nullopt;
    }
    url.remove_prefix(kScheme.size());
    if (url.empty() || url.front() != '/') {
        return std::nullopt;
    }
    while (url.size() > 1 && url[1] == '/') {
        url.remove_prefix(1);
    }
    return std::string(url);
}

}  // namespace

void GameManager::Init() {
    if (m_Inited) {
        return;
    }
    m_Inited = true;
    CheckPatchFile();
    engine::Node::DontDestroyOnLoad(node());
    // The registration stays for the life of the process; the weak reference keeps a late
    // REBOOT_GAME from reaching a destroyed boot controller.
    engine::WeakRef<GameManager> self(this);
    EventDispatcher::RegisterEvent(GameEvent::REBOOT_GAME, this, [self](const EventData& msg) {
        if (GameManager* manager = self.Get()) {
            manager->OnReboot(msg);
        }
    });
    CheckExtractResource();
    engine::Screen::SetSleepTimeout(engine::SleepTimeout::NeverSleep);
    engine::Application::SetTargetFrameRate(AppConst::GameFrameRate);
}

void GameManager::OnDestroy() {
    engine::Log::Info("~GameManager was destroyed");
}

void GameManager::CheckPatchFile() {
    ApplyPatchCheck(Tools::ReadContentFileText(AppConst::PatchFileName()),
                    Tools::ReadAllText(AppConst::PatchRecordFile()));
    // A patch the scripts were installing when the process ended is finished (it had passed
    // every check) or dropped (it had not) before anything reads the game's files.
    ZipInstall::Recover(AppConst::ReleasePathRoot());
}

void GameManager::CheckExtractResource() {
    EventDispatcher::DispatchEvent(GameEvent::LOADING_START, std::string(LoadingText));
    if (RuntimeEnv::IsEditorMode() && RuntimeEnv::IsSimulateAsset()) {
        StartTask(OnUpdateResource(), "OnUpdateResource");
    } else {
        StartTask(OnExtractResource(), "OnExtractResource");
    }
}

engine::Task GameManager::OnExtractResource() {
    engine::Log::Info("------> extract start <------");
    const std::string target = RuntimeEnv::PatchDataPath();
    const std::string source = RuntimeEnv::AppContentPath(true);
    const std::string digestPath = target + AppConst::FinalSingleFileInfoMD5;

    // The digest is an opaque text compared byte for byte with the packaged one: read it
    // raw, since a text read drops a byte-order mark the fetched copy keeps, and the two
    // would then never match. One that cannot be read counts as absent.
    std::optional<std::string> localDigest;
    if (Tools::ExistsFile(digestPath)) {
        try {
            const std::vector<uint8_t> bytes = fileio::ReadBytes(digestPath);
            localDigest.emplace(bytes.begin(), bytes.end());
        } catch (const std::exception& error) {
            engine::Log::Warning(
                engine::Concat("OnExtractResource: cannot read ", digestPath, ": ", error.what()));
        }
    }
    // A package without a digest has no identity to compare: storing an empty one would match
    // every later start whatever the pack holds, so such a package is extracted every time.
    std::optional<std::string> packagedDigest;
    {
        auto request = engine::UrlRequest::Get(source + AppConst::FinalSingleFileInfoMD5);
        co_await request;
        if (request->error().empty() && !request->text().empty()) {
            packagedDigest = request->text();
        } else {
            engine::Log::Warning(
                engine::Concat("OnExtractResource: the package has no content digest (", request->url(), ": ",
                               request->error().empty() ? std::string("empty") : request->error(),
                               "); its data pack is extracted at every start"));
        }
        request->Dispose();
    }
    if (localDigest && packagedDigest && *localDigest == *packagedDigest) {
        engine::Log::Info("md5相同");
        StartTask(OnUpdateResource(), "OnUpdateResource");
        co_return;
    }
    engine::Log::Info("md5不相同");
    try {
        fileio::CreateDirectories(target);
        // From the first file written until the last, the directory holds a mix of two packs:
        // no digest may vouch for it then, so the old one goes (for good, before any write)
        // and the new one is written only after every file is on the disk.
        fileio::RemoveDurably(digestPath);
    } catch (const std::exception& error) {
        engine::Log::Error(engine::Concat("OnExtractResource: ", error.what()));
        co_return;
    }
    co_await engine::NextFrame{};

    std::shared_ptr<engine::UrlRequest> fetched;  // holds a fetched pack while it is read
    std::unique_ptr<DataPackSource> pack;
    co_await OpenDataPack(source + AppConst::FinalSingleFile, fetched, pack);
    if (!pack) {
        co_return;  // logged
    }
    DataPackExtractor extractor(std::move(pack), target);
    while (!extractor.Done()) {
        if (extractor.ExtractNext()) {
            EventDispatcher::DispatchEvent(GameEvent::LOADING_PROGRESS, std::string());
            co_await engine::NextFrame{};
        }
    }
    if (fetched) {
        fetched->Dispose();
    }
    if (extractor.Failed() || !extractor.Sync()) {
        co_return;  // the extractor logged why; no digest vouches for the partial files
    }
    if (packagedDigest) {
        try {
            fileio::WriteDurably(digestPath, *packagedDigest);
        } catch (const std::exception& error) {
            engine::Log::Error(
                engine::Concat("OnExtractResource: cannot write ", digestPath, ": ", error.what()));
            co_return;
        }
    }
    StartTask(OnUpdateResource(), "OnUpdateResource");
}

engine::Task GameManager::OpenDataPack(std::string url, std::shared_ptr<engine::UrlRequest>& fetched,
                                       std::unique_ptr<DataPackSource>& pack) {
    // A pack on the local disk is read from its file as the records are written, never mapped
    // or held whole: a file that shrinks under a mapping kills the process at the next read,
    // and a large pack would need its size in memory.
    if (const std::optional<std::string> path = LocalPathOfUrl(url)) {
        std::string why;
        pack = DataPackFileSource::Open(*path, why);
        // Where a fetch would have completed, so the extraction keeps one frame rhythm on every
        // platform.
        co_await engine::NextFrame{};
        if (!pack) {
            engine::Log::Error(engine::Concat("OnExtractResource: cannot read ", url, ": ", why));
        }
        co_return;
    }
    fetched = engine::UrlRequest::Get(url);
    co_await fetched;
    if (!fetched->error().empty()) {
        engine::Log::Error(engine::Concat("OnExtractResource: cannot read ", url, ": ", fetched->error()));
        co_return;
    }
    pack = std::make_unique<DataPackMemorySource>(fetched->data());
}

engine::Task GameManager::OnUpdateResource() {
    // There is no download step in the shell: the scripts do their own patching.
    StartTask(OnResourceInited(), "OnResourceInited");
    co_return;
}

engine::Task GameManager::InitializeManifest() {
    auto& initialize = BootSteps::Current().initializeManifest;
    if (!initialize) {
        co_return;
    }
    std::shared_ptr<BootOperation> operation = initialize(ManifestBundle);
    co_await operation;  // no operation counts as done: the Lua start follows in this frame
}

engine::Task GameManager::OnResourceInited() {
    co_await InitializeManifest();
    OnInitialize();
}

void GameManager::OnInitialize() {
    auto& steps = BootSteps::Current();
    if (steps.setLuaBehaviourInitialize) {
        steps.setLuaBehaviourInitialize(true);
    }
    if (steps.startLua) {
        steps.startLua();
    }
    if (Main::OnGameLoaded) {
        Main::OnGameLoaded();
    }
}

void GameManager::OnReboot(const EventData&) {
    engine::Log::Info("------> OnReboot <------");
    if (auto& unload = BootSteps::Current().unloadManifest) {
        unload(ManifestBundle);
    }
    CheckPatchFile();
    // Both lines come before anything the reload does; StartTask runs a task at once up to
    // its first wait, so the second line is written first.
    engine::Log::Info("------> OnReboot <------");
    StartTask(OnResourceReload(), "OnResourceReload");
}

engine::Task GameManager::OnResourceReload() {
    co_await InitializeManifest();
    auto& steps = BootSteps::Current();
    if (steps.setLuaBehaviourInitialize) {
        steps.setLuaBehaviourInitialize(true);
    }
    if (steps.restartLua) {
        steps.restartLua();
    }
}

}  // namespace TvFramework
