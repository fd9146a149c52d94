/*
 * Connects the boot to the resource managers: it adds both to the start-up node and lets the boot
 * load, wait for and unload the asset bundle manifest. The load's operation is wrapped, so the
 * boot can poll it without knowing the resource types.
 */
#include <memory>

#include "boot/BootSteps.h"
#include "boot/Main.h"
#include "engine/scene/Node.h"
#include "resources/AssetBundleLoadOperation.h"
#include "resources/AssetBundleManager.h"
#include "resources/ResourceManager.h"

namespace TvFramework {
namespace {

// The boot waits on the manifest load through the boot's own operation type.
class ManifestWait final : public BootOperation {
  public:
    explicit ManifestWait(std::shared_ptr<AssetBundleLoadManifestOperation> operation)
        : operation_(std::move(operation)) {}
    bool IsDone() const override { return operation_->IsDone(); }

  private:
    std::shared_ptr<AssetBundleLoadManifestOperation> operation_;
};

}  // namespace

void InstallResourceBootSteps(BootSteps& steps) {
    // An earlier hook is captured before it is replaced and runs first, so its managers come ahead
    // of these two.
    steps.addManagers = [previous = steps.addManagers](engine::Node& startupNode) {
        if (previous) {
            previous(startupNode);
        }
        Main::resourceMgr = startupNode.AddComponent<ResourceManager>();
        Main::assetBundleMgr = startupNode.AddComponent<AssetBundleManager>();
    };
    steps.initializeManifest = [](const std::string& manifestBundle) -> std::shared_ptr<BootOperation> {
        auto operation = AssetBundleManager::Initialize(manifestBundle);
        // No operation means nothing to wait for; wrapping null would make IsDone dereference it.
        return operation ? std::make_shared<ManifestWait>(std::move(operation)) : nullptr;
    };
    steps.unloadManifest = [](const std::string& manifestBundle) {
        AssetBundleManager::Unload(manifestBundle);
    };
}

}  // namespace TvFramework
