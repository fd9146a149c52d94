#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/assets/AssetBundleManifest.h"
#include "engine/scene/Node.h"
#include "luabind/LuaBind.h"
#include "luabind/SteppedTask.h"
#include "resources/AssetBundleManager.h"
#include "resources/ScriptAssetType_lua.h"

namespace TvFramework {
namespace {

using Manager = AssetBundleManager;
using OperationPtr = std::shared_ptr<AssetBundleLoadOperation>;

Manager::LoadedAction ToLoadedAction(luabind::LuaFunction function) {
    return luabind::MakeDelegate<void(engine::Object*)>(std::move(function));
}

// Installs a static setter alone (write-only).
void InstallWriteOnly(luabind::Registry& registry, const std::string& name, lua_CFunction setter) {
    lua_State* L = registry.state();
    const luabind::ClassTag* tag = &luabind::TagOf<Manager>();
    bool created = false;
    luabind::OverloadSet& set = luabind::BindingState::Get(L).Overloads(tag, name, 'W', created);
    set.className = tag->name;
    set.name = name;
    set.overloads.assign(1, luabind::MakeStaticOverload(setter));
    luabind::detail::InstallClosure(L, tag, "__ssetters", name, set);
    registry.Record(tag->name, name, luabind::ApiKind::Property, luabind::ApiAccess::WriteOnly, true);
}

int SetManifest(lua_State* L) {
    Manager::SetAssetBundleManifestObject(luabind::Stack<engine::AssetBundleManifest*>::Check(L, 1));
    return 0;
}

}  // namespace

void RegisterAssetBundleManager(luabind::Registry& registry) {
    // What the loaders hand back is opaque to scripts: they keep it, pass it on or drop it.
    // Scripts wait on operations with coroutine.www(op); they see no member of them.
    luabind::Class<AssetBundleLoadOperation>(registry, "AssetBundleLoadOperation").Awaitable();
    luabind::Class<LoadedAssetBundle>(registry, "LoadedAssetBundle");
    luabind::BindDelegate<std::string(const std::string&)>(registry, "OverrideBaseDownloadingURLDelegate");
    // Property values are checked against the names; no global table is made for them.
    luabind::EnumTagOf<Manager::LogMode>() = {"LogMode", {{"All", 0}, {"JustErrors", 1}}};

    luabind::Class<Manager> cls(registry, "AssetBundleManager");
    cls.BaseIfBound<engine::Behaviour>();
    cls.StaticMethod("SetSourceAssetBundleURL", &Manager::SetSourceAssetBundleURL)
        .StaticMethod("SetDevelopmentAssetBundleServer", &Manager::SetDevelopmentAssetBundleServer)
        // Scripts pass a placeholder for the out parameter and get (bundle or nil, error or nil).
        .StaticMethod("GetLoadedAssetBundle",
                      [](const std::string& name, std::optional<luabind::LuaValue>) {
                          Manager::LoadedAssetBundleLookup found = Manager::GetLoadedAssetBundle(name);
                          return std::make_tuple(std::move(found.bundle), std::move(found.error));
                      })
        .StaticMethod("IsAssetBundleDownloaded", &Manager::IsAssetBundleDownloaded)
        .StaticMethod("Initialize", [] { return OperationPtr(Manager::Initialize()); })
        .StaticMethod("Initialize",
                      [](const std::string& manifest) { return OperationPtr(Manager::Initialize(manifest)); })
        .StaticMethod("Unload", &Manager::Unload)
        .StaticMethod("UnloadAssetBundle", &Manager::UnloadAssetBundle)
        .StaticMethod(
            "LoadAssetAsync",
            [](std::string bundle, std::string asset, ScriptAssetType type) {
                return OperationPtr(Manager::LoadAssetAsync(std::move(bundle), std::move(asset), type.type));
            })
        .StaticMethod("LoadSubAssetAsync",
                      [](std::string bundle, std::string asset, ScriptAssetType type) {
                          return OperationPtr(
                              Manager::LoadSubAssetAsync(std::move(bundle), std::move(asset), type.type));
                      })
        .StaticMethod("LoadLevelAsync", &Manager::LoadLevelAsync)
        .Method("LoadAsyncPrefab",
                [](Manager& self, std::string bundle, std::string asset, luabind::LuaFunction action) {
                    self.LoadAsyncPrefab(std::move(bundle), std::move(asset),
                                         ToLoadedAction(std::move(action)));
                })
        .Method("LoadAsyncSprite",
                [](Manager& self, std::string bundle, std::string asset, std::string sprite,
                   luabind::LuaFunction action) {
                    self.LoadAsyncSprite(std::move(bundle), std::move(asset), std::move(sprite),
                                         ToLoadedAction(std::move(action)));
                })
        .Method("LoadPrefab", [](Manager& self, std::string bundle,
                                 std::string asset) { self.LoadPrefab(std::move(bundle), std::move(asset)); })
        // The task forms give the script the task, not yet run (SteppedTask: Start, or
        // coroutine.www to run it and wait); AsyncCallBack runs OnCallBack's task at once.
        .Method("OnLoadAssetBundle",
                [](Manager& self, std::string bundle, std::string asset, luabind::LuaFunction action,
                   ScriptAssetType type) {
                    return luabind::MakeSteppedTask(
                        self,
                        self.OnLoadAssetBundle(std::move(bundle), std::move(asset),
                                               ToLoadedAction(std::move(action)), type.type),
                        "OnLoadAssetBundle");
                })
        .Method("OnLoadAssetBundleMultipleSprite",
                [](Manager& self, std::string bundle, std::string asset, std::string sprite,
                   luabind::LuaFunction action, ScriptAssetType type) {
                    return luabind::MakeSteppedTask(
                        self,
                        self.OnLoadAssetBundleMultipleSprite(std::move(bundle), std::move(asset),
                                                             std::move(sprite),
                                                             ToLoadedAction(std::move(action)), type.type),
                        "OnLoadAssetBundleMultipleSprite");
                })
        .Method("AsyncCallBack",
                [](Manager& self, luabind::LuaFunction action) {
                    self.AsyncCallBack(luabind::MakeDelegate<void()>(std::move(action)));
                })
        .Method("OnCallBack",
                [](Manager& self, luabind::LuaFunction action) {
                    return luabind::MakeSteppedTask(
                        self, self.OnCallBack(luabind::MakeDelegate<void()>(std::move(action))),
                        "OnCallBack");
                })
        .StaticProperty("logMode", &Manager::logMode, &Manager::SetLogMode)
        .StaticProperty("ActiveVariants", &Manager::ActiveVariants, &Manager::SetActiveVariants)
        // An event: AssetBundleManager.overrideBaseDownloadingURL =
        // AssetBundleManager.overrideBaseDownloadingURL + f
        .StaticProperty("overrideBaseDownloadingURL", &Manager::overrideBaseDownloadingURL());
    InstallWriteOnly(registry, "AssetBundleManifestObject", &SetManifest);
    // The delegate type is nested in the manager: AssetBundleManager.OverrideBaseDownloadingURLDelegate
    // is the same class table as the global of that name.
    lua_State* L = registry.state();
    lua_getglobal(L, "OverrideBaseDownloadingURLDelegate");
    luabind::detail::SetClassEntry(L, &luabind::TagOf<Manager>(), "__constants",
                                   "OverrideBaseDownloadingURLDelegate");
}

}  // namespace TvFramework
