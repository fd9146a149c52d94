/*
 * Ties the life of a Lua interpreter to a scene component: Awake builds it, InitStart runs the
 * first script, guarded methods forward calls to it, and Close tears it down. Much of the code
 * exists so that a state is not closed while Lua is still running in it: a living component
 * postpones the work to the end of the frame, a destroyed one hands interpreter and loader to a
 * retired list that a frame hook empties. That list, the class binder and the reference to the
 * current manager are static and shared by all managers.
 */
#include "luabridge/LuaManager.h"

#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "engine/task/Awaitables.h"
#include "luabind/Coroutines.h"
#include "luabind/modules/LuaModules.h"
#include "luabridge/LuaBehaviour.h"
#include "shell/RuntimeEnv.h"
#include "shell/Util.h"

namespace TvFramework {
namespace {

LuaManager::ClassBinder& Binder() {
    // Initialised on the first call, so a binder can be set before a manager exists.
    static LuaManager::ClassBinder binder = [](luabind::Registry& registry) {
        RegisterLuaBehaviour(registry);
    };
    return binder;
}

engine::WeakRef<LuaManager>& Current() {
    static engine::WeakRef<LuaManager> current;
    return current;
}

bool RunningLua(const luabind::Interpreter& lua) {
    if (!lua.IsOpen()) {
        return false;
    }
    lua_Debug frame;
    // Level 0 exists while a function is active on this state. A coroutine has a stack of its own,
    // so Lua running there is covered by the token's resumeDepth instead.
    return lua_getstack(lua.state(), 0, &frame) == 1 || lua.token()->resumeDepth > 0;
}

// Interpreters whose manager was destroyed from inside one of their own calls (a script that
// destroys the start-up node at once): closing the state then would pull it from under the
// running script, so it is closed once no Lua of it runs any more.
struct Retired {
    std::unique_ptr<luabind::Interpreter> lua;
    std::unique_ptr<LuaLoader> loader;
};

std::vector<Retired>& RetiredInterpreters() {
    static std::vector<Retired> retired;
    return retired;
}

void CloseRetired() {
    auto& retired = RetiredInterpreters();
    for (auto it = retired.begin(); it != retired.end();) {
        if (it->lua && RunningLua(*it->lua)) {
            ++it;
            continue;
        }
        // The entry leaves the list before its interpreter closes, so code run by the close does
        // not meet it there again. The explicit Close matters too: members are destroyed in
        // reverse order, so the loader would otherwise go before the interpreter that disposes it.
        Retired entry = std::move(*it);
        it = retired.erase(it);
        if (entry.lua) {
            entry.lua->Close();
        }
    }
}

void Retire(std::unique_ptr<luabind::Interpreter> lua, std::unique_ptr<LuaLoader> loader) {
    // No call into it may start any more; the running one finishes in the still valid state.
    lua->token()->alive = false;
    RetiredInterpreters().push_back({std::move(lua), std::move(loader)});
    static bool resetHandler = false;
    if (!resetHandler) {
        resetHandler = true;
        engine::Runtime::AddResetHandler(CloseRetired);
    }
    // The hook's number is known only after AddFrameHook returns, yet the lambda needs it to
    // remove itself, so both share this integer. Each retirement adds its own hook, which stays
    // until a frame end finds the list empty.
    auto hook = std::make_shared<int>(0);
    *hook = engine::Runtime::AddFrameHook(engine::FramePoint::EndOfFrame, [hook] {
        CloseRetired();
        if (RetiredInterpreters().empty()) {
            engine::Runtime::RemoveFrameHook(*hook);
        }
    });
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
    engine::ScriptMessages::ClearSink(&messageSink_);
    // The interpreter disposes the loader it was built with: close it while that still exists.
    if (lua) {
        lua->Close();
    }
}

void LuaManager::Awake() {
    Current() = this;
    // Util.ClearMemory ends with a full collection of whichever manager exists then.
    Util::SetLuaGCHook([] {
        // The manager is looked up when the hook runs and nothing is captured, so the hook may
        // outlive the manager that set it.
        if (LuaManager* manager = LuaManager::Instance()) {
            manager->LuaGC();
        }
    });
    CreateInterpreter();
}

void LuaManager::OnDestroy() {
    Close();
}

void LuaManager::CreateInterpreter() {
    // A retired interpreter disposes the registered loader when it closes: before a new one.
    CloseRetired();
    // Constructing the loader registers it with the binding, so it has to exist before the
    // interpreter that will use it.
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
    // An empty binder is skipped, because calling an empty std::function throws.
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
    // The script sources must be in place before DoFile asks for "GameMain" below.
    loader->AddSearchPath(RuntimeEnv::PatchDataPath() + "lua");
    if (loader->beZip) {
        loader->AddBundle(LuaLoader::LuaBundleName);
    }
    lua->Start();
    engine::ScriptMessages::SetSink(&messageSink_);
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
    return lua && RunningLua(*lua);
}

void LuaManager::Defer(Pending what) {
    // Only the first request starts a task; later ones just change what it will do. Restart
    // followed by Close in one frame gives one task, and it closes.
    const bool scheduled = pending_ != Pending::None;
    pending_ = what;
    if (!scheduled) {
        StartTask(RunDeferred(), "LuaManager.deferred");
    }
}

engine::Task LuaManager::RunDeferred() {
    co_await engine::WaitForEndOfFrame{};
    // Cleared before acting, so that a Restart or Close that must be postponed once more starts a
    // new task. If a direct Close came in between, the value is None and nothing happens.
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
    // InsideLua was false just above, so this Close runs to its end instead of deferring itself,
    // and the old interpreter is gone before the new one is built.
    Close();
    CreateInterpreter();
    InitStart();
}

void LuaManager::Close() {
    const bool insideLua = InsideLua();
    if (insideLua && !IsDestroyed()) {
        Defer(Pending::Close);
        return;
    }
    engine::ScriptMessages::ClearSink(&messageSink_);
    pending_ = Pending::None;
    // The driver was given the interpreter by InitStart, so it goes before the state it drives is
    // closed or retired.
    if (luabind::LuaLooper* looper = loop.Get()) {
        engine::Object::DestroyImmediate(looper);
    }
    loop.Reset();
    if (insideLua) {
        Retire(std::move(lua), std::move(loader));
        return;
    }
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

void LuaManager::MessageSink::SendMessage(const std::string& name, const std::optional<std::string>& text) {
    // Without a text the Lua function gets one argument, not a second one that is nil. An empty
    // string is still a text and is passed on.
    if (text) {
        owner_.CallFunction("_G.sendMsg", name, *text);
    } else {
        owner_.CallFunction("_G.sendMsg", name);
    }
}

void LuaManager::MessageSink::CallFunction(const std::string& path,
                                           const std::vector<engine::ScriptArgument>& arguments) {
    lua_State* L = owner_.lua && owner_.lua->IsOpen() ? owner_.lua->state() : nullptr;
    if (L == nullptr) {
        return;
    }
    std::vector<luabind::LuaValue> values;
    values.reserve(arguments.size());
    for (const engine::ScriptArgument& argument : arguments) {
        luabind::StackGuard guard(L);
        std::visit(
            [L](const auto& value) {
                using V = std::decay_t<decltype(value)>;
                // The empty alternative of the variant becomes nil; it keeps its place, so the
                // arguments after it do not shift.
                if constexpr (std::is_same_v<V, std::monostate>) {
                    lua_pushnil(L);
                } else {
                    luabind::Push(L, value);
                }
            },
            argument);
        values.push_back(luabind::LuaValue::FromStack(L, -1));
        lua_pop(L, 1);
    }
    // The number of arguments is known only at run time, so this takes the vector overload; the
    // template accepts two at most.
    owner_.CallFunction(path, values);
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
        // UnloadBundle compares names exactly while AddBundle stores them in lower case; the two
        // meet because this constant is already lower case.
        loader->UnloadBundle(LuaLoader::LuaBundleName);
    }
}

void LuaManager::ResetLuaBundle() {
    // The old bundle is released before the new file is read. If that file is missing, the entry
    // stays empty and bundle reads find nothing.
    UnloadLuaBundle();
    if (loader && loader->beZip) {
        loader->AddBundle(LuaLoader::LuaBundleName);
    }
}

}  // namespace TvFramework
