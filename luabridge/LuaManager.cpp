#include "luabridge/LuaManager.h"

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/task/Awaitables.h"
#include "luabridge/LuaBehaviour.h"
#include "luabridge/binding/Coroutines.h"
#include "luabridge/modules/LuaModules.h"
#include "shell/RuntimeEnv.h"

namespace TvFramework {
namespace {

LuaManager::ClassBinder& Binder() {
    static LuaManager::ClassBinder binder = [](luabind::Registry& registry) {
        RegisterLuaBehaviour(registry);
    };
    return binder;
}

engine::WeakRef<LuaManager>& Current() {
    static engine::WeakRef<LuaManager> current;
    return current;
}

}  // namespace

void LuaManager::SetClassBinder(ClassBinder binder) {
    Binder() = std::move(binder);
}

const LuaManager::ClassBinder& LuaManager::GetClassBinder() {
    return Binder();
}

LuaManager* LuaManager::Instance() {
    return Current().Get();
}

LuaManager::~LuaManager() {
    // The interpreter disposes the loader it was built with: close it while that still exists.
    if (lua) {
        lua->Close();
    }
}

void LuaManager::Awake() {
    Current() = this;
    CreateInterpreter();
}

void LuaManager::OnDestroy() {
    Close();
}

void LuaManager::CreateInterpreter() {
    loader = std::make_unique<LuaLoader>();
    lua = std::make_unique<luabind::Interpreter>();
    lua_State* L = lua->state();
    if (L == nullptr) {
        engine::Log::Error("LuaManager: the Lua interpreter could not be created");
        return;
    }
    OpenLibs(L);
    lua_settop(L, 0);
    luabind::Registry registry(L);
    if (const ClassBinder& bind = Binder()) {
        bind(registry);
    }
    // Lua functions become callbacks through luabind::MakeDelegate, which needs no factory to
    // be set up per interpreter.
    luabind::RegisterCoroutines(*lua, this);
}

void LuaManager::InitStart() {
    if (!lua || !lua->IsOpen() || !loader) {
        engine::Log::Error("LuaManager: InitStart without an interpreter");
        return;
    }
    loader->AddSearchPath(RuntimeEnv::PatchDataPath() + "lua");
    if (loader->beZip) {
        loader->AddBundle(LuaLoader::LuaBundleName);
    }
    lua->Start();
    DoFile("GameMain");
    CallFunction("GameMain.main");
    // One driver per interpreter, also should InitStart be called twice.
    if (!lua || !lua->IsOpen() || node() == nullptr || loop) {
        return;
    }
    luabind::LuaLooper* looper = node()->AddComponent<luabind::LuaLooper>();
    if (looper == nullptr) {
        return;
    }
    looper->SetInterpreter(*lua);
    loop = looper;
    LuaBehaviour::BindPendingCalls(*looper);
}

bool LuaManager::InsideLua() const {
    if (!lua || !lua->IsOpen()) {
        return false;
    }
    lua_Debug frame;
    return lua_getstack(lua->state(), 0, &frame) == 1;
}

void LuaManager::Defer(Pending what) {
    const bool scheduled = pending_ != Pending::None;
    pending_ = what;
    if (!scheduled) {
        StartTask(RunDeferred(), "LuaManager.deferred");
    }
}

engine::Task LuaManager::RunDeferred() {
    co_await engine::WaitForEndOfFrame{};
    const Pending what = std::exchange(pending_, Pending::None);
    if (what == Pending::Restart) {
        Restart();
    } else if (what == Pending::Close) {
        Close();
    }
}

void LuaManager::Restart() {
    if (InsideLua()) {
        Defer(Pending::Restart);
        return;
    }
    Close();
    CreateInterpreter();
    InitStart();
}

void LuaManager::Close() {
    if (InsideLua() && !IsDestroyed()) {
        Defer(Pending::Close);
        return;
    }
    pending_ = Pending::None;
    if (luabind::LuaLooper* looper = loop.Get()) {
        engine::Object::DestroyImmediate(looper);
    }
    loop.Reset();
    if (lua) {
        lua->Close();
        lua.reset();
    }
    loader.reset();
}

bool LuaManager::DoFile(const std::string& filename) {
    if (!lua || !lua->IsOpen()) {
        return false;
    }
    return lua->DoFile(filename);
}

luabind::CallResult LuaManager::CallFunction(std::string_view funcName,
                                             const std::vector<luabind::LuaValue>& args) {
    if (!lua || !lua->IsOpen()) {
        return {};
    }
    return lua->CallFunctionValues(funcName, args);
}

luabind::LuaTable LuaManager::GetLuaTable(std::string_view path) {
    if (!lua || !lua->IsOpen()) {
        return {};
    }
    return lua->GetLuaTable(path);
}

void LuaManager::LuaGC() {
    if (lua) {
        lua->Collect();
    }
}

void LuaManager::AddSearchPath(const std::string& path) {
    if (loader) {
        loader->AddSearchPath(path);
    }
}

void LuaManager::UnloadLuaBundle() {
    if (loader && loader->beZip) {
        loader->UnloadBundle(LuaLoader::LuaBundleName);
    }
}

void LuaManager::ResetLuaBundle() {
    UnloadLuaBundle();
    if (loader && loader->beZip) {
        loader->AddBundle(LuaLoader::LuaBundleName);
    }
}

}  // namespace TvFramework
