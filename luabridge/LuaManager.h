#pragma once

#include "engine/core/ScriptMessages.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/scene/Behaviour.h"
#include "engine/scene/WeakRef.h"
#include "luabind/Interpreter.h"
#include "luabind/LuaLooper.h"
#include "luabind/LuaRef.h"
#include "luabind/Registry.h"
#include "luabridge/LuaLoader.h"

namespace TvFramework {

// Owns the one interpreter of the process. Creating the component builds the interpreter and
// binds the system's classes but runs no script; InitStart (the boot) runs "GameMain" and
// "GameMain.main" and starts the per-frame driver; Restart (a reboot) replaces the interpreter
// by a fresh one and starts it again. Every call into Lua is protected: errors are logged with
// Lua's traceback and never reach the caller. After Close every call does nothing.
class LuaManager : public engine::Behaviour {
    ENGINE_COMPONENT(LuaManager)

  public:
    // Binds the script-visible classes into a new interpreter. The default binds LuaBehaviour;
    // the one list of every script-visible class replaces it (and must include LuaBehaviour).
    using ClassBinder = std::function<void(luabind::Registry&)>;
    static void SetClassBinder(ClassBinder binder);
    static const ClassBinder& GetClassBinder();

    // The most recently created manager while it exists: what the boot keeps in Main.luaMgr,
    // readable from this layer (LuaBehaviour.OnInit asks whether the manager exists).
    static LuaManager* Instance();

    std::unique_ptr<luabind::Interpreter> lua;
    std::unique_ptr<LuaLoader> loader;
    engine::WeakRef<luabind::LuaLooper> loop;

    ~LuaManager() override;

    void Awake() override;
    void OnDestroy() override;

    void InitStart();
    // Restart and Close asked for while this interpreter runs Lua (a script's handler or
    // coroutine that reboots at once) cannot close the state under the running script: they are
    // carried out at the end of the frame instead. A manager destroyed from inside Lua forgets
    // its interpreter at once and closes it when no Lua of it runs any more.
    void Restart();
    void Close();

    bool DoFile(const std::string& filename);

    // Calls the function at a dotted path ("GameMain.main", "_G.sendMsg" for the global
    // sendMsg) with zero, one or two typed arguments. False when it is missing (logged by the
    // binding), failed (logged with its traceback) or the interpreter is closed.
    template <typename... Args>
    requires(sizeof...(Args) <= 2 &&
             (!std::is_same_v<std::remove_cvref_t<Args>, std::vector<luabind::LuaValue>> &&
              ...)) bool CallFunction(std::string_view funcName, Args&&... args) {
        if (!lua || !lua->IsOpen()) {
            return false;
        }
        return lua->CallFunction(funcName, std::forward<Args>(args)...);
    }
    // Any number of arguments; the function's results (ok false when nothing was called or the
    // call failed).
    luabind::CallResult CallFunction(std::string_view funcName, const std::vector<luabind::LuaValue>& args);

    // The table at a dotted path, or empty (the binding warns).
    luabind::LuaTable GetLuaTable(std::string_view path);
    // A full collection cycle.
    void LuaGC();

    void AddSearchPath(const std::string& path);
    void UnloadLuaBundle();
    void ResetLuaBundle();

    // The per-frame driver, when it runs.
    luabind::LuaLooper* looper() const { return loop.Get(); }

  private:
    // True while a Lua function of this interpreter is running (closing it now would pull the
    // state from under it).
    bool InsideLua() const;
    enum class Pending { None, Close, Restart };
    // Asks for the end-of-frame run of Close or Restart; the last request wins.
    void Defer(Pending what);
    engine::Task RunDeferred();
    Pending pending_ = Pending::None;

    // Creation steps: loader, state, native modules, empty stack, binding, waiting functions.
    void CreateInterpreter();

    // Delivers the components' script messages (engine::ScriptMessages) while the interpreter
    // runs: installed by InitStart, removed by Close.
    class MessageSink final : public engine::ScriptMessageSink {
      public:
        explicit MessageSink(LuaManager& owner) : owner_(owner) {}
        void SendMessage(const std::string& name, const std::optional<std::string>& text) override;
        void CallFunction(const std::string& path,
                          const std::vector<engine::ScriptArgument>& arguments) override;

      private:
        LuaManager& owner_;
    };
    MessageSink messageSink_{*this};
};

}  // namespace TvFramework
