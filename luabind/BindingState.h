#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <lua.hpp>

namespace luabind {

struct ClassTag;
class OverloadSet;

// Shared by an interpreter and every reference into it: references outlive the interpreter
// (components keep Lua functions across a reboot), and a call through a reference whose
// interpreter is gone must do nothing.
struct InterpreterToken {
    lua_State* L = nullptr;  // the main thread
    // Identifies the interpreter from any of its threads (they share the registry).
    const void* registry = nullptr;
    bool alive = true;
    bool closedCallLogged = false;
    // Script coroutines being resumed from C++ right now: Lua runs then although the main
    // thread has no active call, so the state must not be closed.
    int resumeDepth = 0;
};

// The binding's state inside one interpreter: created on first use, owned by a userdata in the
// Lua registry, so it goes with lua_close whoever closes the state. Holds the overload sets
// that the installed C closures point at.
class BindingState {
  public:
    // The state of L's interpreter, installed on first use (the base metatables, the identity
    // cache, the "luabind" support module and the global IsNull).
    static BindingState& Get(lua_State* L);
    // Null when the binding was never installed in L.
    static BindingState* Find(lua_State* L);

    explicit BindingState(lua_State* mainThread);
    ~BindingState();
    BindingState(const BindingState&) = delete;
    BindingState& operator=(const BindingState&) = delete;

    const std::shared_ptr<InterpreterToken>& token() const { return token_; }

    // The overload set of a class member (created empty on first use), stable for the life of
    // the interpreter. `kind` separates methods, getters, setters and statics of one name.
    OverloadSet& Overloads(const ClassTag* tag, const std::string& member, char kind, bool& created);

    // Pushes the traceback message handler used by every protected call from C++.
    void PushTraceback(lua_State* L) const;
    // Pushes the class-table factory (see ClassBuilder.cpp).
    void PushClassFactory(lua_State* L) const;

  private:
    friend void InstallBinding(lua_State* L, BindingState& state);

    std::shared_ptr<InterpreterToken> token_;
    std::map<std::pair<const ClassTag*, std::string>, std::unique_ptr<OverloadSet>> overloads_;
    int tracebackRef_ = LUA_NOREF;
    int classFactoryRef_ = LUA_NOREF;
    int assetSource_ = 0;  // engine::AssetReferences source of the objects scripts reference
};

// Registry keys (addresses of these bytes as light userdata).
extern const char kIdentityCacheKey;
extern const char kBindingStateKey;

}  // namespace luabind
