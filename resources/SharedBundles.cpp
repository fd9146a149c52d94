/*
 * Counts the holds on engine bundles in one table keyed by bundle name. Acquire adds a hold to a
 * live entry or starts a new one from the finished fetch, and Release counts down until the bundle
 * is unloaded. Callers pair each non-null Acquire with one Release, passing the same name and
 * pointer.
 */
#include "resources/SharedBundles.h"

#include "engine/assets/AssetBundle.h"
#include "engine/assets/DenseNodeAllocator.h"
#include "engine/assets/UrlFetch.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/WeakRef.h"

#include <unordered_map>

namespace TvFramework {
namespace {

struct Hold {
    // Weak, so the table notices when the engine has destroyed the bundle: Get() then gives null
    // and the entry counts as absent.
    engine::WeakRef<engine::AssetBundle> bundle;
    int holders = 0;
};

// Searched at every load and release of a bundle: its nodes are kept together.
using HoldTable = std::unordered_map<std::string, Hold, std::hash<std::string>, std::equal_to<std::string>,
                                     engine::DenseNodeAllocator<std::pair<const std::string, Hold>>>;

HoldTable& Table() {
    // Created at first use and not deleted, so it outlives static destruction; the reset handler
    // is registered once, together with it.
    static HoldTable* table = [] {
        auto* created = new HoldTable();
        engine::Runtime::AddResetHandler([] { SharedBundles::Clear(); });
        return created;
    }();
    return *table;
}

}  // namespace

engine::AssetBundle* SharedBundles::Acquire(const std::string& bundleName, engine::UrlRequest& fetch) {
    auto& table = Table();
    auto found = table.find(bundleName);
    if (found != table.end()) {
        if (engine::AssetBundle* held = found->second.bundle.Get()) {
            ++found->second.holders;
            return held;
        }
        // The bundle is gone, so its old count is dropped and does not carry over to the
        // replacement.
        table.erase(found);
    }
    engine::AssetBundle* bundle = fetch.assetBundle();
    if (bundle != nullptr) {
        table[bundleName] = Hold{bundle, 1};
    }
    return bundle;
}

void SharedBundles::Release(const std::string& bundleName, engine::AssetBundle* bundle) {
    if (bundle == nullptr) {
        return;
    }
    auto& table = Table();
    auto found = table.find(bundleName);
    // The pointer check keeps a late release of an earlier bundle from taking a hold of a newer
    // one under the same name. With two holds, the first release leaves 1 and returns; the second
    // reaches 0, erases the entry and unloads.
    if (found != table.end() && found->second.bundle.Get() == bundle) {
        if (--found->second.holders > 0) {
            return;
        }
        table.erase(found);
    }
    bundle->Unload(true);
}

int SharedBundles::HolderCount(const std::string& bundleName) {
    auto& table = Table();
    auto found = table.find(bundleName);
    return found != table.end() && found->second.bundle.Get() != nullptr ? found->second.holders : 0;
}

void SharedBundles::Clear() {
    Table().clear();
}

}  // namespace TvFramework
