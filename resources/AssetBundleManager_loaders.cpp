// The asset, sub-asset and scene loaders, the callback loaders that run as stepped tasks on the
// component, and the source URL operations.
#include "resources/AssetBundleManager.h"

#include "engine/assets/Resources.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/Log.h"
#include "resources/ResourcePaths.h"
#include "shell/RuntimeEnv.h"

#include <typeinfo>

namespace TvFramework {
namespace {

// Shared by the two loaders that check the editor's asset list in simulation mode. Both lower-case
// the names first, so the message shows the lowered forms and not the spelling the caller used.
std::string NoAssetMessage(const std::string& assetName, const std::string& bundleName) {
    return engine::Concat("There is no asset with name \"", assetName, "\" in ", bundleName);
}

// Strips whitespace from both ends and keeps any inside. Text that is empty or all whitespace
// gives an empty string, which SetDevelopmentAssetBundleServer treats the same as a missing
// resource.
std::string Trim(const std::string& text) {
    const char* space = " \t\r\n\f\v";
    const auto first = text.find_first_not_of(space);
    if (first == std::string::npos) {
        return {};
    }
    // A non-space character exists by now, so the backward search cannot fail. For " ab\n" first
    // is 1 and the last match is 2, giving a length of 2 - 1 + 1 = 2, "ab".
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

}  // namespace

std::shared_ptr<AssetBundleLoadManifestOperation> AssetBundleManager::Initialize() {
    return Initialize(kManifestAssetName);
}

std::shared_ptr<AssetBundleLoadManifestOperation> AssetBundleManager::Initialize(
    const std::string& manifestAssetBundleName) {
    if (RuntimeEnv::IsEditorMode()) {
        Log(LogType::Info,
            engine::Concat("Simulation Mode: ", RuntimeEnv::IsSimulateAsset() ? "Enabled" : "Disabled"));
    }
    // Leaves before the search paths, the tables or the operation list are touched, so callers
    // must accept null here.
    if (IsSimulationMode()) {
        return nullptr;
    }
    // Must come before the load below: LoadAssetBundleInternal builds the download URL from these
    // paths straight away, and a later change would not reach a request already made.
    SetSearchPaths(RuntimeEnv::PatchDataPath(), RuntimeEnv::AppContentPath(true));
    // The manifest bundle needs no manifest and has no dependencies.
    LoadAssetBundle(manifestAssetBundleName, true);
    // The load above has already listed the download if one was needed, so the walk reaches that
    // first and can serve this operation in the same frame the bundle arrives.
    auto operation = std::make_shared<AssetBundleLoadManifestOperation>(
        manifestAssetBundleName, kManifestAssetName, engine::AssetType::Manifest);
    AppendOperation(operation);
    return operation;
}

std::shared_ptr<AssetBundleLoadAssetOperation> AssetBundleManager::LoadAssetAsync(std::string assetBundleName,
                                                                                  std::string assetName,
                                                                                  engine::AssetType type) {
    // The tables are keyed by the name as given, and LoadDependencies lower-cases the manifest's
    // names. Lowering here lets "UI/Main" and "ui/main" share one entry and one reference count,
    // which UnloadAssetBundle then finds.
    assetName = ResourcePaths::ToLower(assetName);
    assetBundleName = ResourcePaths::ToLower(assetBundleName);
    if (IsSimulationMode()) {
        const auto paths = RuntimeEnv::GetAssetPathsFromAssetBundleAndAssetName(assetBundleName, assetName);
        if (paths.empty()) {
            Log(LogType::Error, NoAssetMessage(assetName, assetBundleName));
            return nullptr;
        }
        // Only the first matching path is used. This operation takes no bundle reference and is
        // not put on the in-progress list, so the per-frame walk never calls it.
        return std::make_shared<AssetBundleLoadAssetOperationSimulation>(
            RuntimeEnv::LoadMainAssetAtPath(paths.front()));
    }
    // Takes one reference of the bundle and one of each dependency. When no manifest is installed
    // it only logs the error and takes none, yet the operation is still listed and returned, so a
    // non-null result does not prove that a download began.
    LoadAssetBundle(assetBundleName);
    auto operation = std::make_shared<AssetBundleLoadAssetOperationFull>(assetBundleName, assetName, type);
    AppendOperation(operation);
    return operation;
}

std::shared_ptr<AssetBundleLoadAssetOperationSubAssets> AssetBundleManager::LoadSubAssetAsync(
    std::string assetBundleName, std::string assetName, engine::AssetType type) {
    assetName = ResourcePaths::ToLower(assetName);
    assetBundleName = ResourcePaths::ToLower(assetBundleName);
    if (IsSimulationMode()) {
        // The lookup serves only to report a missing asset; the result is null whether or not one
        // is found.
        if (RuntimeEnv::GetAssetPathsFromAssetBundleAndAssetName(assetBundleName, assetName).empty()) {
            Log(LogType::Error, NoAssetMessage(assetName, assetBundleName));
        }
        return nullptr;
    }
    LoadAssetBundle(assetBundleName);
    auto operation =
        std::make_shared<AssetBundleLoadAssetOperationSubAssetsFull>(assetBundleName, assetName, type);
    AppendOperation(operation);
    return operation;
}

std::shared_ptr<AssetBundleLoadOperation> AssetBundleManager::LoadLevelAsync(std::string assetBundleName,
                                                                             std::string levelName,
                                                                             bool isAdditive) {
    // Logged before the bundle name is lowered, so it shows the caller's spelling.
    // LogMode::JustErrors silences it.
    Log(LogType::Info, engine::Concat("Loading ", levelName, " from ", assetBundleName, " bundle"));
    if (IsSimulationMode()) {
        // Unlike the asset loaders, simulation passes the bundle name on as given and still
        // returns an operation.
        return std::make_shared<AssetBundleLoadLevelSimulationOperation>(assetBundleName, levelName,
                                                                         isAdditive);
    }
    assetBundleName = ResourcePaths::ToLower(assetBundleName);
    LoadAssetBundle(assetBundleName);
    auto operation = std::make_shared<AssetBundleLoadLevelOperation>(assetBundleName, levelName, isAdditive);
    AppendOperation(operation);
    return operation;
}

// ---- callback loaders ----

engine::TaskHandle AssetBundleManager::LoadAsyncPrefab(std::string assetBundleName, std::string assetName,
                                                       LoadedAction action) {
    return StartTask(OnLoadAssetBundle(std::move(assetBundleName), std::move(assetName), std::move(action),
                                       engine::AssetType::Any));
}

engine::TaskHandle AssetBundleManager::LoadAsyncSprite(std::string assetBundleName, std::string assetName,
                                                       std::string spriteName, LoadedAction action) {
    return StartTask(OnLoadAssetBundleMultipleSprite(std::move(assetBundleName), std::move(assetName),
                                                     std::move(spriteName), std::move(action),
                                                     engine::AssetType::Sprite));
}

engine::TaskHandle AssetBundleManager::LoadPrefab(std::string assetBundleName, std::string assetName) {
    // The null action becomes an empty std::function, which the task tests before calling. The
    // bundle reference taken by the load is not given back by the task; that is left to a later
    // UnloadAssetBundle.
    return StartTask(OnLoadAssetBundle(std::move(assetBundleName), std::move(assetName), nullptr,
                                       engine::AssetType::Template));
}

// The parameters are taken by value because the coroutine outlives the call that starts it;
// references to a caller's strings could dangle once it suspends.
engine::Task AssetBundleManager::OnLoadAssetBundle(std::string assetBundleName, std::string assetName,
                                                   LoadedAction action, engine::AssetType type) {
    assetBundleName = ResourcePaths::ToLower(assetBundleName);
    std::shared_ptr<AssetBundleLoadAssetOperation> operation =
        LoadAssetAsync(assetBundleName, assetName, type);
    // Happens only in simulation mode when the editor finds no such asset; the task then ends
    // without calling the action.
    if (operation == nullptr) {
        co_return;
    }
    // The walk drops its own pointer once the operation finishes, so the local shared_ptr is what
    // keeps it alive for GetAsset below.
    co_await operation;
    engine::Object* object = operation->GetAsset();
    // Scripts put textures straight into UI images, which draw sprites: hand over a sprite that
    // covers the whole texture. Exactly a texture: a sprite (or anything else) goes as it is.
    if (object != nullptr && typeid(*object) == typeid(engine::Texture2D)) {
        // The exact typeid match is what permits this unchecked cast. A class derived from
        // Texture2D would not match and is passed on unchanged.
        auto* texture = static_cast<engine::Texture2D*>(object);
        // A 256 by 128 texture gives Rect(0, 0, 256, 128).
        object = engine::Sprite::Create(texture,
                                        engine::Rect(0.0f, 0.0f, static_cast<float>(texture->width()),
                                                     static_cast<float>(texture->height())),
                                        glm::vec2(0.5f, 0.5f));
    }
    // Called with null too when nothing was loaded, so a script's continuation always runs.
    if (action) {
        action(object);
    }
}

engine::Task AssetBundleManager::OnLoadAssetBundleMultipleSprite(std::string assetBundleName,
                                                                 std::string assetName,
                                                                 std::string spriteName, LoadedAction action,
                                                                 engine::AssetType type) {
    assetBundleName = ResourcePaths::ToLower(assetBundleName);
    std::shared_ptr<AssetBundleLoadAssetOperationSubAssets> operation =
        LoadSubAssetAsync(assetBundleName, assetName, type);
    // LoadSubAssetAsync returns null throughout simulation mode, so there the action is not
    // called.
    if (operation == nullptr) {
        co_return;
    }
    co_await operation;
    engine::Object* match = nullptr;
    for (engine::Object* object : operation->GetAsset()) {
        // The comparison is case-sensitive and spriteName is not lowered, unlike the asset name.
        // The loop runs on after a match, so with names a, b, a the third object wins.
        if (object != nullptr && object->name() == spriteName) {
            match = object;
        }
    }
    if (action) {
        action(match);
    }
}

engine::TaskHandle AssetBundleManager::AsyncCallBack(CallBackAction action) {
    return StartTask(OnCallBack(std::move(action)));
}

engine::Task AssetBundleManager::OnCallBack(CallBackAction action) {
    // Suspending first means the action runs from a later step of the task, not inside the
    // AsyncCallBack call itself.
    co_await engine::NextFrame{};
    if (action) {
        action();
    }
}

// ---- source URLs ----

void AssetBundleManager::SetSourceAssetBundleURL(std::string absolutePath) {
    // Kept for scripts written against a configurable source: the normalised URL is not used,
    // bundle locations come only from Initialize.
    if (absolutePath.empty() || absolutePath.back() != '/') {
        // "host/x" becomes "host/x/" and an empty string becomes "/"; a path already ending in a
        // slash is left alone. The emptiness test has to come first because back() on an empty
        // string is undefined.
        absolutePath += '/';
    }
}

void AssetBundleManager::SetDevelopmentAssetBundleServer() {
    if (IsSimulationMode()) {
        return;
    }
    auto* resource =
        engine::Resources::Load<engine::TextAsset>("AssetBundleServerURL", engine::AssetType::Text);
    // A missing resource and one holding only whitespace both end up as an empty string, so the
    // single check below reports either.
    const std::string url = resource != nullptr ? Trim(resource->text()) : std::string();
    if (url.empty()) {
        Log(LogType::Error, "Development Server URL could not be found.");
        return;
    }
    SetSourceAssetBundleURL(url);
}

}  // namespace TvFramework
