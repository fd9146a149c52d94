#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <lua.hpp>

#include "luabind/BindingState.h"
#include "luabind/Stack.h"
#include "luabind/StackGuard.h"

// References to Lua values held by C++. Each knows the interpreter that made it through a
// shared token: once that interpreter is closed every call through the reference does nothing
// (logged once per interpreter at warning level) and releasing it touches nothing. Calls are
// protected with a traceback handler; a Lua error is logged at error level with Lua's traceback
// and never unwinds C++ frames. Main thread only.
namespace luabind {

class LuaRef;

// A Lua error carried across C++ (the message includes Lua's traceback).
class LuaError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A value taken off the Lua stack: nil, boolean, number, string, or a reference to anything else.
struct LuaValue {
    std::variant<std::monostate, bool, double, std::string, std::shared_ptr<const LuaRef>> data;

    bool IsNil() const { return std::holds_alternative<std::monostate>(data); }
    const bool* AsBool() const { return std::get_if<bool>(&data); }
    const double* AsNumber() const { return std::get_if<double>(&data); }
    const std::string* AsString() const { return std::get_if<std::string>(&data); }
    // Tables, functions, userdata and threads.
    const LuaRef* AsRef() const;

    static LuaValue FromStack(lua_State* L, int idx);
    void Push(lua_State* L) const;
};

struct CallResult {
    bool ok = false;
    std::vector<LuaValue> values;
    explicit operator bool() const { return ok; }
};

class LuaRef {
  public:
    LuaRef() = default;
    // nil (and none) give an empty reference.
    static LuaRef FromStack(lua_State* L, int idx);

    bool IsEmpty() const { return cell_ == nullptr; }
    explicit operator bool() const { return cell_ != nullptr; }
    // Set and its interpreter still open.
    bool IsAlive() const { return cell_ != nullptr && cell_->token->alive; }
    // LUA_TNIL when empty or the interpreter is closed.
    int Type() const;
    // The main thread of the interpreter, or null when empty or closed.
    lua_State* state() const { return IsAlive() ? cell_->token->L : nullptr; }
    const std::shared_ptr<InterpreterToken>* token() const { return cell_ ? &cell_->token : nullptr; }

    // Pushes the value (nil when empty or closed). L must belong to the same interpreter.
    void Push(lua_State* L) const;
    void Reset() { cell_.reset(); }

    // Same Lua value (raw equality); empty references equal each other.
    bool operator==(const LuaRef& other) const;

  protected:
    struct Cell {
        std::shared_ptr<InterpreterToken> token;
        int ref = LUA_NOREF;
        Cell(std::shared_ptr<InterpreterToken> t, int r) : token(std::move(t)), ref(r) {}
        Cell(const Cell&) = delete;
        Cell& operator=(const Cell&) = delete;
        ~Cell();
    };
    explicit LuaRef(std::shared_ptr<const Cell> cell) : cell_(std::move(cell)) {}

    // The interpreter for a call, or null (logging once when it was closed).
    lua_State* BeginCall() const;

    std::shared_ptr<const Cell> cell_;
};

namespace detail {
// Runs the call set up above `base` (handler at base, function at base + 1, then the arguments).
// Logs an error with its traceback. Leaves `results` values (or all with LUA_MULTRET) above base
// on success; leaves nothing (handler popped too) on failure and returns false.
bool ProtectedCall(lua_State* L, int base, int argumentCount, int results, std::string* error = nullptr);
// Pushes the traceback handler; returns its index.
int PushHandler(lua_State* L);
void CollectResults(lua_State* L, int base, CallResult& result);
// table[key] = value for (table, key, value) at 1..3; run under protection (a __newindex may raise).
int SetFieldProtected(lua_State* L);
}  // namespace detail

enum class OnError {
    Log,    // log the error with its traceback and report failure
    Throw,  // throw LuaError (message and traceback) for the C++ caller to handle
};

class LuaFunction : public LuaRef {
  public:
    LuaFunction() = default;
    // Empty unless the value at idx is a function.
    static LuaFunction FromStack(lua_State* L, int idx);
    explicit LuaFunction(LuaRef ref);

    // Calls with the arguments; results are dropped. False when the call failed or did not
    // happen (empty, closed interpreter).
    template <typename... Args>
    bool Invoke(Args&&... args) const {
        return InvokeWith(OnError::Log, std::forward<Args>(args)...);
    }
    template <typename... Args>
    bool InvokeWith(OnError mode, Args&&... args) const {
        lua_State* L = BeginCall();
        if (L == nullptr) {
            return false;
        }
        StackGuard guard(L);
        int base = detail::PushHandler(L);
        LuaRef::Push(L);
        (luabind::Push(L, std::forward<Args>(args)), ...);
        return Finish(L, base, static_cast<int>(sizeof...(Args)), mode);
    }

    // Calls and collects every result.
    template <typename... Args>
    CallResult Call(Args&&... args) const {
        CallResult result;
        lua_State* L = BeginCall();
        if (L == nullptr) {
            return result;
        }
        StackGuard guard(L);
        int base = detail::PushHandler(L);
        LuaRef::Push(L);
        (luabind::Push(L, std::forward<Args>(args)), ...);
        if (detail::ProtectedCall(L, base, static_cast<int>(sizeof...(Args)), LUA_MULTRET)) {
            result.ok = true;
            detail::CollectResults(L, base, result);
        }
        return result;
    }

  private:
    static bool Finish(lua_State* L, int base, int argumentCount, OnError mode);
};

class LuaTable : public LuaRef {
  public:
    LuaTable() = default;
    // Empty unless the value at idx is a table.
    static LuaTable FromStack(lua_State* L, int idx);
    explicit LuaTable(LuaRef ref);

    // table[key] (metatables apply; an __index that raises is logged and reads nil). Empty when
    // closed.
    LuaValue Get(std::string_view key) const;
    LuaFunction GetFunction(std::string_view key) const;
    LuaTable GetTable(std::string_view key) const;
    // table[key] = value; false (logged) when a __newindex raised or the interpreter is closed.
    template <typename T>
    bool Set(std::string_view key, T&& value) const {
        lua_State* L = BeginCall();
        if (L == nullptr) {
            return false;
        }
        StackGuard guard(L);
        int base = detail::PushHandler(L);
        lua_pushcfunction(L, detail::SetFieldProtected);
        LuaRef::Push(L);
        lua_pushlstring(L, key.data(), key.size());
        luabind::Push(L, std::forward<T>(value));
        if (!detail::ProtectedCall(L, base, 3, 0)) {
            return false;
        }
        lua_settop(L, base - 1);
        return true;
    }
};

// Stack conversions of the reference types.
template <>
struct Stack<LuaRef> {
    static void Push(lua_State* L, const LuaRef& ref) { ref.Push(L); }
    static LuaRef Check(lua_State* L, int idx) { return LuaRef::FromStack(L, idx); }
    static int Score(lua_State*, int) { return 0; }
};
template <>
struct Stack<LuaFunction> {
    static void Push(lua_State* L, const LuaFunction& ref) { ref.Push(L); }
    // nil gives an empty function.
    static LuaFunction Check(lua_State* L, int idx);
    static int Score(lua_State* L, int idx);
};
template <>
struct Stack<LuaTable> {
    static void Push(lua_State* L, const LuaTable& ref) { ref.Push(L); }
    static LuaTable Check(lua_State* L, int idx);
    static int Score(lua_State* L, int idx);
};
template <>
struct Stack<LuaValue> {
    static void Push(lua_State* L, const LuaValue& value) { value.Push(L); }
    static LuaValue Check(lua_State* L, int idx) { return LuaValue::FromStack(L, idx); }
    static int Score(lua_State*, int) { return 0; }
};

}  // namespace luabind
