#pragma once

#include <memory>
#include <string>

#include "engine/scene/Behaviour.h"
#include "engine/task/Task.h"
#include "shell/EventDispatcher.h"

namespace engine {
class UrlRequest;
}

namespace TvFramework {

class DataPackSource;

// The boot controller: patch check, extraction, manifest, Lua start; afterwards only the
// reboot on REBOOT_GAME. Every step that spans frames is a stepped task on this component.
class GameManager : public engine::Behaviour, public IEventListener {
    ENGINE_COMPONENT(GameManager)

  public:
    static constexpr const char* ManifestBundle = "PublishAssets";
    static constexpr const char* LoadingText = "正在准备游戏";

    bool m_Inited = false;

    void Awake() override { Init(); }
    void OnDestroy() override;

    void Init();
    void CheckPatchFile();
    void CheckExtractResource();
    engine::Task OnExtractResource();
    engine::Task OnUpdateResource();
    engine::Task OnResourceInited();
    engine::Task OnResourceReload();
    void OnInitialize();
    virtual void OnReboot(const EventData& msg);

  private:
    // Opens the packaged data pack at `url`, as a file or through a fetch that `fetched` then
    // holds; `pack` stays empty when it cannot be read (logged).
    engine::Task OpenDataPack(std::string url, std::shared_ptr<engine::UrlRequest>& fetched,
                              std::unique_ptr<DataPackSource>& pack);
    // Waits for AssetBundleManager.Initialize's operation, when it returns one.
    engine::Task InitializeManifest();
};

}  // namespace TvFramework
