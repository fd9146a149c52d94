#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/assets/AssetBundleManifest.h"
#include "engine/scene/Node.h"
#include "luabind/LuaBind.h"
#include "resources/AssetBundleManager.h"
#include "resources/ScriptAssetType_lua.h"

namespace TvFramework {
namespace {

using Manager = AssetBundleManager;
using OperationPtr = std::shared_ptr<AssetBundleLoadOperation>;

Manager::LoadedAction ToLoadedAction(luabind::LuaFunction function) {
    return luabind::MakeDelegate<void(engine::Object*)>(std::move(function));
}

// ---- the event overrideBaseDownloadingURL, in the event form scripts know ----
//   AssetBundleManager.overrideBaseDownloadingURL = AssetBundleManager.overrideBaseDownloadingURL + f
//   AssetBundleManager.overrideBaseDownloadingURL = AssetBundleManager.overrideBaseDownloadingURL - f
// Reading gives an event object whose + and - add and remove a handler; assigning that object back
// changes nothing, assigning a function makes it the only script handler, nil removes the script's
// handlers. Loading never calls the handlers.

struct ScriptHandler {
    luabind::LuaRef function;
    int id = 0;
};

std::vector<ScriptHandler>& ScriptHandlers() {
    static std::vector<ScriptHandler> handlers;
    return handlers;
}

void AddHandler(const luabind::LuaFunction& function) {
    if (function.IsEmpty()) {
        return;
    }
    // Handlers of a closed interpreter do nothing; forget them (the event may have been reset).
    std::erase_if(ScriptHandlers(), [](const ScriptHandler& handler) {
        if (!handler.function.IsAlive()) {
            Manager::overrideBaseDownloadingURL().Remove(handler.id);
            return true;
        }
        return false;
    });
    int id = Manager::overrideBaseDownloadingURL().Add(
        luabind::MakeDelegate<std::string(const std::string&)>(function));
    ScriptHandlers().push_back({function, id});
}

void RemoveHandler(const luabind::LuaRef& function) {
    auto& handlers = ScriptHandlers();
    for (auto it = handlers.begin(); it != handlers.end(); ++it) {
        if (it->function == function) {
            Manager::overrideBaseDownloadingURL().Remove(it->id);
            handlers.erase(it);
            return;
        }
    }
}

void ClearHandlers() {
    for (const ScriptHandler& handler : ScriptHandlers()) {
        Manager::overrideBaseDownloadingURL().Remove(handler.id);
    }
    ScriptHandlers().clear();
}

constexpr const char* kEventObjectSource = R"lua(
local add, remove = ...
local event = {}
return setmetatable(event, {
  __add = function(e, f) add(f); return e end,
  __sub = function(e, f) remove(f); return e end,
  __tostring = function() return "event overrideBaseDownloadingURL" end,
})
)lua";

// The event object of this interpreter (made once, kept in the Lua registry).
const char kEventObjectKey = 0;

int EventAdd(lua_State* L) {
    AddHandler(luabind::Stack<luabind::LuaFunction>::Check(L, 1));
    return 0;
}

int EventRemove(lua_State* L) {
    RemoveHandler(luabind::LuaRef::FromStack(L, 1));
    return 0;
}

void PushEventObject(lua_State* L) {
    lua_pushlightuserdata(L, const_cast<char*>(&kEventObjectKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_isnil(L, -1)) {
        return;
    }
    lua_pop(L, 1);
    if (luaL_loadstring(L, kEventObjectSource) != 0) {
        lua_error(L);
    }
    lua_pushcfunction(L, luabind::Barrier<EventAdd>);
    lua_pushcfunction(L, luabind::Barrier<EventRemove>);
    lua_call(L, 2, 1);
    lua_pushlightuserdata(L, const_cast<char*>(&kEventObjectKey));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

int GetEvent(lua_State* L) {
    PushEventObject(L);
    return 1;
}

int SetEvent(lua_State* L) {
    lua_settop(L, 1);
    PushEventObject(L);
    const bool same = lua_rawequal(L, 1, 2) != 0;
    lua_pop(L, 1);
    if (same) {
        return 0;
    }
    if (lua_isnil(L, 1)) {
        ClearHandlers();
        return 0;
    }
    luaL_checktype(L, 1, LUA_TFUNCTION);
    ClearHandlers();
    AddHandler(luabind::LuaFunction::FromStack(L, 1));
    return 0;
}

// Installs a static accessor pair of raw C functions (the event) or a setter alone (write-only).
void InstallStatic(luabind::Registry& registry, const std::string& name, lua_CFunction getter,
                   lua_CFunction setter) {
    lua_State* L = registry.state();
    const luabind::ClassTag* tag = &luabind::TagOf<Manager>();
    bool created = false;
    if (getter != nullptr) {
        luabind::OverloadSet& get = luabind::BindingState::Get(L).Overloads(tag, name, 'G', created);
        get.className = tag->name;
        get.name = name;
        get.overloads.assign(1, luabind::MakeStaticOverload(getter));
        luabind::detail::InstallClosure(L, tag, "__sgetters", name, get);
    }
    luabind::OverloadSet& set = luabind::BindingState::Get(L).Overloads(tag, name, 'W', created);
    set.className = tag->name;
    set.name = name;
    set.overloads.assign(1, luabind::MakeStaticOverload(setter));
    luabind::detail::InstallClosure(L, tag, "__ssetters", name, set);
    registry.Record(tag->name, name, luabind::ApiKind::Property,
                    getter != nullptr ? luabind::ApiAccess::ReadWrite : luabind::ApiAccess::WriteOnly, true);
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
        // Scripts cannot hold an engine task, so the task forms run on the manager at once.
        .Method("OnLoadAssetBundle",
                [](Manager& self, std::string bundle, std::string asset, luabind::LuaFunction action,
                   ScriptAssetType type) {
                    self.StartTask(self.OnLoadAssetBundle(std::move(bundle), std::move(asset),
                                                          ToLoadedAction(std::move(action)), type.type),
                                   "OnLoadAssetBundle");
                })
        .Method("OnLoadAssetBundleMultipleSprite",
                [](Manager& self, std::string bundle, std::string asset, std::string sprite,
                   luabind::LuaFunction action, ScriptAssetType type) {
                    self.StartTask(self.OnLoadAssetBundleMultipleSprite(
                                       std::move(bundle), std::move(asset), std::move(sprite),
                                       ToLoadedAction(std::move(action)), type.type),
                                   "OnLoadAssetBundleMultipleSprite");
                })
        .Method("AsyncCallBack",
                [](Manager& self, luabind::LuaFunction action) {
                    self.AsyncCallBack(luabind::MakeDelegate<void()>(std::move(action)));
                })
        .Method("OnCallBack",
                [](Manager& self, luabind::LuaFunction action) {
                    self.StartTask(self.OnCallBack(luabind::MakeDelegate<void()>(std::move(action))),
                                   "OnCallBack");
                })
        .StaticProperty("logMode", &Manager::logMode, &Manager::SetLogMode)
        .StaticProperty("ActiveVariants", &Manager::ActiveVariants, &Manager::SetActiveVariants);
    InstallStatic(registry, "overrideBaseDownloadingURL", &GetEvent, &SetEvent);
    InstallStatic(registry, "AssetBundleManifestObject", nullptr, &SetManifest);
}

}  // namespace TvFramework
