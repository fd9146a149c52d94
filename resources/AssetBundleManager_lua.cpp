/*
 * Publishes the asset bundle manager to Lua: one registration function binds the types that
 * scripts receive, then fills the manager's class table with static functions, instance methods,
 * properties and an event. Many entries are plain member pointers. A lambda stands in where the
 * script's form differs from the C++ one: it wraps a Lua function in a delegate, turns a lookup
 * record into two results, or hands a load back as the registered operation type. Order matters at
 * the end, where the write-only property and the nested delegate type build on what was bound
 * before.
 */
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

// Adapts a script function to the callback type the loaders take; the script's function then gets
// the loaded object as its only argument.
Manager::LoadedAction ToLoadedAction(luabind::LuaFunction function) {
    return luabind::MakeDelegate<void(engine::Object*)>(std::move(function));
}

// Installs a static setter alone (write-only).
void InstallWriteOnly(luabind::Registry& registry, const std::string& name, lua_CFunction setter) {
    lua_State* L = registry.state();
    const luabind::ClassTag* tag = &luabind::TagOf<Manager>();
    // Overloads needs this out parameter, but the value is not read: the lines below fill the set
    // in the same way whether it is new or was there already.
    bool created = false;
    luabind::OverloadSet& set = luabind::BindingState::Get(L).Overloads(tag, name, 'W', created);
    set.className = tag->name;
    set.name = name;
    // Assigning one element replaces the list, so a second registration under the same name leaves
    // one setter and not two overloads.
    set.overloads.assign(1, luabind::MakeStaticOverload(setter));
    // The closure goes into "__ssetters" alone and no getter is installed beside it, which is what
    // makes the property write-only.
    luabind::detail::InstallClosure(L, tag, "__ssetters", name, set);
    registry.Record(tag->name, name, luabind::ApiKind::Property, luabind::ApiAccess::WriteOnly, true);
}

// A plain lua_CFunction: the assigned value is expected at stack index 1, with no class table
// before it, and the returned 0 tells Lua that there are no results.
int SetManifest(lua_State* L) {
    Manager::SetAssetBundleManifestObject(luabind::Stack<engine::AssetBundleManifest*>::Check(L, 1));
    return 0;
}

}  // namespace

void RegisterAssetBundleManager(luabind::Registry& registry) {
    // What the loaders hand back is opaque to scripts: they keep it, pass it on or drop it.
    // Scripts wait on operations with coroutine.www(op); they see no member of them.
    luabind::Class<AssetBundleLoadOperation>(registry, "AssetBundleLoadOperation")
        .Awaitable()
        .Doc("A load of the asset bundle manager; wait for it with coroutine.www(op).");
    // Bound without Awaitable, unlike the operation above: this is the record that
    // GetLoadedAssetBundle returns as its first result, not something to wait for.
    luabind::Class<LoadedAssetBundle>(registry, "LoadedAssetBundle")
        .Doc("A bundle the asset bundle manager holds; pass it on, it has no members.");
    // The handler type takes the bundle name and returns a string. It has to be bound before the
    // end of this function, which reads the global of this name back.
    luabind::BindDelegate<std::string(const std::string&)>(registry, "OverrideBaseDownloadingURLDelegate");
    registry.Describe("handlers?",
                      "A handler of overrideBaseDownloadingURL: function(bundleName) return url end; combine "
                      "with + and -.");
    // Property values are checked against the names; no global table is made for them.
    luabind::EnumTagOf<Manager::LogMode>() = {"LogMode", {{"All", 0}, {"JustErrors", 1}}};

    luabind::Class<Manager> cls(registry, "AssetBundleManager");
    cls.Doc(
        "Asset bundles by name with their manifest (\"PublishAssets\", loaded by the boot): class-wide "
        "tables, reference counts, load operations.");
    cls.BaseIfBound<engine::Behaviour>();
    // In this chain a Doc belongs to the binding just before it, so keep the pairs together when
    // inserting an entry. With two strings, the first lists the parameters, where "?" marks one
    // that may be left out. Initialize appears twice on purpose: Initialize() and
    // Initialize("Other") are separate overloads under one name.
    cls.StaticMethod("SetSourceAssetBundleURL", &Manager::SetSourceAssetBundleURL)
        .Doc("absolutePath", "Kept for scripts; bundle locations come from Initialize.")
        .StaticMethod("SetDevelopmentAssetBundleServer", &Manager::SetDevelopmentAssetBundleServer)
        .Doc("",
             "Reads the built-in text \"AssetBundleServerURL\" as the development server (kept for scripts).")
        // Scripts pass a placeholder for the out parameter and get (bundle or nil, error or nil).
        .StaticMethod("GetLoadedAssetBundle",
                      [](const std::string& name, std::optional<luabind::LuaValue>) {
                          // The second parameter has no name because its value is ignored; it
                          // exists so that calls passing a placeholder still match.
                          Manager::LoadedAssetBundleLookup found = Manager::GetLoadedAssetBundle(name);
                          // The tuple order is the order of the Lua results, as in: local bundle,
                          // err = AssetBundleManager.GetLoadedAssetBundle("ui", nil).
                          return std::make_tuple(std::move(found.bundle), std::move(found.error));
                      })
        .Doc("assetBundleName, error?",
             "Two results: the loaded bundle record (or nil) and the download error (or nil); pass nil for "
             "the second argument.")
        .StaticMethod("IsAssetBundleDownloaded", &Manager::IsAssetBundleDownloaded)
        .Doc("assetBundleName", "Whether the bundle is loaded.")
        .StaticMethod("Initialize", [] { return OperationPtr(Manager::Initialize()); })
        .Doc("",
             "Loads the manifest bundle \"PublishAssets\" from the patch data directory or the packaged "
             "content; an operation to wait on.")
        .StaticMethod("Initialize",
                      [](const std::string& manifest) { return OperationPtr(Manager::Initialize(manifest)); })
        .Doc("manifestAssetBundleName", "The same for a manifest bundle of another name.")
        .StaticMethod("Unload", &Manager::Unload)
        .Doc("assetBundleName",
             "Unloads the bundle with its objects at once (and drops the manifest with its bundle).")
        .StaticMethod("UnloadAssetBundle", &Manager::UnloadAssetBundle)
        .Doc("assetBundleName",
             "Gives back one reference of the bundle and of each dependency; the last unloads it.")
        .StaticMethod(
            "LoadAssetAsync",
            [](std::string bundle, std::string asset, ScriptAssetType type) {
                // Converted to the base pointer so that the script gets the class registered as
                // awaitable above. ScriptAssetType is only the argument's wrapper; its type field
                // is what the manager takes.
                return OperationPtr(Manager::LoadAssetAsync(std::move(bundle), std::move(asset), type.type));
            })
        .Doc("assetBundleName, assetName, type?",
             "Loads the bundle (with its dependencies) and one asset; an operation to wait on with "
             "coroutine.www.")
        .StaticMethod("LoadSubAssetAsync",
                      [](std::string bundle, std::string asset, ScriptAssetType type) {
                          // The same conversion to the awaitable base as in LoadAssetAsync.
                          return OperationPtr(
                              Manager::LoadSubAssetAsync(std::move(bundle), std::move(asset), type.type));
                      })
        .Doc("assetBundleName, assetName, type?",
             "The same for an asset's sub-assets (the sprites of a sheet).")
        .StaticMethod("LoadLevelAsync", &Manager::LoadLevelAsync)
        .Doc("assetBundleName, levelName, isAdditive", "Loads a scene of the bundle; an operation.")
        .Method("LoadAsyncPrefab",
                [](Manager& self, std::string bundle, std::string asset, luabind::LuaFunction action) {
                    // The function is wrapped before the call, so the manager sees an ordinary
                    // delegate and needs no knowledge of Lua.
                    self.LoadAsyncPrefab(std::move(bundle), std::move(asset),
                                         ToLoadedAction(std::move(action)));
                })
        .Doc("assetBundleName, assetName, action",
             "Loads a node template and calls action(template) (nil when missing).")
        .Method("LoadAsyncSprite",
                [](Manager& self, std::string bundle, std::string asset, std::string sprite,
                   luabind::LuaFunction action) {
                    // Here asset names the sheet and sprite the picture within it; both are
                    // strings, so swapping them would still compile.
                    self.LoadAsyncSprite(std::move(bundle), std::move(asset), std::move(sprite),
                                         ToLoadedAction(std::move(action)));
                })
        .Doc("assetBundleName, assetName, spriteName, action",
             "Loads a sprite of a sheet and calls action(sprite).")
        .Method("LoadPrefab", [](Manager& self, std::string bundle,
                                 std::string asset) { self.LoadPrefab(std::move(bundle), std::move(asset)); })
        .Doc("assetBundleName, assetName",
             "Starts loading a template without a callback (it is then loaded and counted).")
        // The task forms give the script the task, not yet run (SteppedTask: Start, or
        // coroutine.www to run it and wait); AsyncCallBack runs OnCallBack's task at once.
        .Method("OnLoadAssetBundle",
                [](Manager& self, std::string bundle, std::string asset, luabind::LuaFunction action,
                   ScriptAssetType type) {
                    // The task object is created here with its arguments moved in, and the script
                    // decides when it runs. The type comes after the action so that scripts can
                    // leave it out.
                    return luabind::MakeSteppedTask(
                        self,
                        self.OnLoadAssetBundle(std::move(bundle), std::move(asset),
                                               ToLoadedAction(std::move(action)), type.type),
                        "OnLoadAssetBundle");
                })
        .Doc("assetBundleName, assetName, action, type?",
             "The stepped task that loads an asset and calls action(asset), not yet run: task:Start() or "
             "coroutine.www(task).")
        .Method("OnLoadAssetBundleMultipleSprite",
                [](Manager& self, std::string bundle, std::string asset, std::string sprite,
                   luabind::LuaFunction action, ScriptAssetType type) {
                    // As above, with the sprite name placed before the action; the last string
                    // repeats the method's name for the task.
                    return luabind::MakeSteppedTask(
                        self,
                        self.OnLoadAssetBundleMultipleSprite(std::move(bundle), std::move(asset),
                                                             std::move(sprite),
                                                             ToLoadedAction(std::move(action)), type.type),
                        "OnLoadAssetBundleMultipleSprite");
                })
        .Doc("assetBundleName, assetName, spriteName, action, type?", "The same for a sprite of a sheet.")
        .Method("AsyncCallBack",
                [](Manager& self, luabind::LuaFunction action) {
                    // ToLoadedAction does not fit here, since this callback takes no object.
                    // Nothing is returned, so a script that wants to wait needs OnCallBack
                    // instead.
                    self.AsyncCallBack(luabind::MakeDelegate<void()>(std::move(action)));
                })
        .Doc("action", "Runs OnCallBack(action)'s task at once: action() in the next frame.")
        .Method("OnCallBack",
                [](Manager& self, luabind::LuaFunction action) {
                    // Wraps the action as AsyncCallBack does, but returns the task to the script
                    // instead of starting it.
                    return luabind::MakeSteppedTask(
                        self, self.OnCallBack(luabind::MakeDelegate<void()>(std::move(action))),
                        "OnCallBack");
                })
        .Doc("action", "The stepped task that calls action() after one frame, not yet run.")
        .StaticProperty("logMode", &Manager::logMode, &Manager::SetLogMode)
        .Doc("All or JustErrors: which \"[AssetBundleManager] \" lines are written.")
        .StaticProperty("ActiveVariants", &Manager::ActiveVariants, &Manager::SetActiveVariants)
        .Doc("Kept for scripts; loading does not use it.")
        // An event: AssetBundleManager.overrideBaseDownloadingURL =
        // AssetBundleManager.overrideBaseDownloadingURL + f
        .StaticProperty("overrideBaseDownloadingURL", &Manager::overrideBaseDownloadingURL())
        .Doc("An event of OverrideBaseDownloadingURLDelegate handlers (+ and -); loading never calls it.");
    // Kept out of the chain above, whose properties are bound with a getter and setter or as an
    // event; this one has a setter alone.
    InstallWriteOnly(registry, "AssetBundleManifestObject", &SetManifest);
    // Neither this call nor the next names a member, so both must directly follow the installation
    // that recorded the property.
    registry.SetValueType(luabind::ApiType{nullptr, "AssetBundleManifest"});
    registry.Describe({}, "Sets the manifest the manager uses (write-only).");
    // The delegate type is nested in the manager: AssetBundleManager.OverrideBaseDownloadingURLDelegate
    // is the same class table as the global of that name.
    lua_State* L = registry.state();
    // Pushes the class table that BindDelegate made; were it not bound yet, Lua would push nil
    // here.
    lua_getglobal(L, "OverrideBaseDownloadingURLDelegate");
    // Takes no value argument: what it stores is the table just pushed on the Lua stack.
    luabind::detail::SetClassEntry(L, &luabind::TagOf<Manager>(), "__constants",
                                   "OverrideBaseDownloadingURLDelegate");
}

}  // namespace TvFramework
