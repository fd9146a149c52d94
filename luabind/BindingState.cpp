/*
 * Sets up the per-interpreter state behind the binding and the Lua tables that go with it.
 * BindingState::Get looks the state up in the Lua registry and, on first use, constructs it inside
 * a userdata, stores it there and runs InstallBinding. That fills in the traceback handler, the
 * class factory, the weak identity cache, the global IsNull, the "luabind" module and the root
 * object class. The constructor also registers an asset source that walks the identity cache, and
 * the destructor, run by the userdata's __gc, removes it again.
 */
#include "luabind/BindingState.h"

#include <cstring>
#include <new>

#include "engine/assets/AssetReferences.h"
#include "engine/core/Log.h"
#include "luabind/Barrier.h"
#include "luabind/ClassFactory.lua.h"
#include "luabind/ClassTag.h"
#include "luabind/Function.h"
#include "luabind/StackGuard.h"
#include "luabind/Userdata.h"

namespace luabind {

// Only the addresses of these two matter: pushed as light userdata they make registry keys that no
// string or number key can collide with.
const char kIdentityCacheKey = 0;
const char kBindingStateKey = 0;

namespace {

int Traceback(lua_State* L) {
    const char* message = lua_tostring(L, 1);
    if (message == nullptr && !lua_isnoneornil(L, 1)) {
        // A non-string error object: keep whatever tostring makes of it.
        lua_getglobal(L, "tostring");
        lua_pushvalue(L, 1);
        lua_call(L, 1, 1);
        message = lua_tostring(L, -1);
    }
    // Level 1 leaves this handler itself out of the trace. A nil or absent error yields the
    // placeholder text.
    luaL_traceback(L, L, message != nullptr ? message : "(no error message)", 1);
    return 1;
}

int CollectState(lua_State* L) {
    auto* state = static_cast<BindingState*>(lua_touserdata(L, 1));
    // Only the destructor runs here, because the memory is a userdata block that Lua frees itself.
    state->~BindingState();
    return 0;
}

// IsNull(x): true for nil and for engine objects that have been destroyed.
int IsNull(lua_State* L) {
    if (lua_isnoneornil(L, 1)) {
        lua_pushboolean(L, 1);
        return 1;
    }
    BoxHeader* box = ToBox(L, 1);
    // Values that are not boxes, such as numbers or strings, and boxes of another kind give false.
    bool null = box != nullptr && box->kind == BoxKind::Object && !static_cast<ObjectBox*>(box)->ref.Get();
    lua_pushboolean(L, null ? 1 : 0);
    return 1;
}

// obj:Equals(other): the same object; Equals(nil) is true once obj is destroyed.
int Equals(lua_State* L) {
    BoxHeader* self = ToBox(L, 1);
    if (self == nullptr || self->kind != BoxKind::Object) {
        return luaL_error(L, "bad self: Object expected (call Equals with ':')");
    }
    const auto& ref = static_cast<ObjectBox*>(self)->ref;
    bool equal = false;
    if (lua_isnoneornil(L, 2)) {
        equal = ref.Get() == nullptr;
    } else if (BoxHeader* other = ToBox(L, 2); other != nullptr && other->kind == BoxKind::Object) {
        equal = ref == static_cast<ObjectBox*>(other)->ref;
    }
    lua_pushboolean(L, equal ? 1 : 0);
    return 1;
}

int LogAt(lua_State* L, engine::LogLevel level) {
    lua_getglobal(L, "tostring");
    lua_pushvalue(L, 1);
    lua_call(L, 1, 1);
    size_t size = 0;
    // Taking the length along keeps text with embedded zero bytes whole.
    const char* text = lua_tolstring(L, -1, &size);
    engine::Log::Write(level, text != nullptr ? std::string_view(text, size) : std::string_view("nil"));
    return 0;
}
int LogInfo(lua_State* L) {
    return LogAt(L, engine::LogLevel::Info);
}
int LogWarning(lua_State* L) {
    return LogAt(L, engine::LogLevel::Warning);
}
int LogError(lua_State* L) {
    return LogAt(L, engine::LogLevel::Error);
}

// The "luabind" module of the support scripts: logging into the engine log and the traceback
// handler, without adding globals.
void InstallSupportModule(lua_State* L) {
    // Needs the package library opened beforehand. Placing the table in package.loaded lets
    // require("luabind") return it without searching for a file.
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaded");
    lua_createtable(L, 0, 4);
    lua_pushcfunction(L, Barrier<LogInfo>);
    lua_setfield(L, -2, "logInfo");
    lua_pushcfunction(L, Barrier<LogWarning>);
    lua_setfield(L, -2, "logWarning");
    lua_pushcfunction(L, Barrier<LogError>);
    lua_setfield(L, -2, "logError");
    lua_pushcfunction(L, Traceback);
    lua_setfield(L, -2, "traceback");
    lua_setfield(L, -2, "luabind");
    lua_pop(L, 2);
}

}  // namespace

void InstallBinding(lua_State* L, BindingState& state) {
    StackGuard guard(L);
    lua_pushcfunction(L, Traceback);
    state.tracebackRef_ = luaL_ref(L, LUA_REGISTRYINDEX);

    if (luaL_loadbuffer(L, detail::kClassFactorySource, std::strlen(detail::kClassFactorySource),
                        "=luabind") != 0) {
        engine::Log::Error(engine::Concat("Lua: the class factory does not compile: ", lua_tostring(L, -1)));
        lua_pop(L, 1);
    } else {
        lua_call(L, 0, 2);
        // The chunk leaves two results, r1 and r2. The insert turns r1, r2, t into t, r1, r2, so
        // the two rawseti calls pop r2 into t[2] and then r1 into t[1], leaving t for luaL_ref.
        lua_createtable(L, 2, 0);
        lua_insert(L, -3);
        lua_rawseti(L, -3, 2);
        lua_rawseti(L, -2, 1);
        state.classFactoryRef_ = luaL_ref(L, LUA_REGISTRYINDEX);
    }

    lua_pushlightuserdata(L, const_cast<char*>(&kIdentityCacheKey));
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    // Weak values: being listed in the cache does not keep a userdata alive, so unreachable ones
    // drop out on collection.
    lua_pushstring(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);

    lua_pushcfunction(L, IsNull);
    lua_setglobal(L, "IsNull");
    InstallSupportModule(L);

    // The root of every engine object class.
    detail::CreateClassTables(L, &ObjectTag(), nullptr, false);
    // The root's tables must exist before Equals can be put into its __members.
    PushClassMetatable(L, &ObjectTag());
    lua_getfield(L, -1, "__members");
    lua_pushcfunction(L, Equals);
    lua_setfield(L, -2, "Equals");
    lua_pop(L, 2);
}

BindingState& BindingState::Get(lua_State* L) {
    if (BindingState* state = Find(L)) {
        return *state;
    }
    // The key goes below the userdata so that the final rawset finds key and value in order.
    lua_pushlightuserdata(L, const_cast<char*>(&kBindingStateKey));
    void* memory = lua_newuserdata(L, sizeof(BindingState));
    // Calls from C++ run on the thread that installed the binding; Lua 5.1 offers no way to
    // find the main thread from a coroutine, so installing from one is refused loudly.
    if (lua_pushthread(L) != 1) {
        engine::Log::Error("Lua: the binding must be installed from the main thread");
    }
    lua_pop(L, 1);
    auto* state = new (memory) BindingState(L);
    // The __gc metatable is attached only after construction, so CollectState cannot destroy a
    // block that holds no object yet.
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, CollectState);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    // Stored before InstallBinding runs, so a lookup made during installation finds this state
    // instead of building a second one.
    lua_rawset(L, LUA_REGISTRYINDEX);
    InstallBinding(L, *state);
    return *state;
}

BindingState* BindingState::Find(lua_State* L) {
    lua_pushlightuserdata(L, const_cast<char*>(&kBindingStateKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    // A missing entry reads as nil, for which lua_touserdata gives null; that is how Get knows to
    // create the state.
    auto* state = static_cast<BindingState*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return state;
}

BindingState::BindingState(lua_State* mainThread) : token_(std::make_shared<InterpreterToken>()) {
    token_->L = mainThread;
    // Coroutines share their interpreter's registry, so its address identifies the interpreter
    // whichever thread is asked.
    token_->registry = lua_topointer(mainThread, LUA_REGISTRYINDEX);
    // What a script still reaches holds its asset: every object with a userdata that survives a
    // full collection (the identity cache is weak, so it lists exactly those).
    assetSource_ =
        engine::AssetReferences::AddSource([token = token_](const engine::AssetReferences::Visit& visit) {
            lua_State* L = token->L;
            if (!token->alive || L == nullptr) {
                return;
            }
            StackGuard guard(L);
            lua_gc(L, LUA_GCCOLLECT, 0);
            lua_pushlightuserdata(L, const_cast<char*>(&kIdentityCacheKey));
            lua_rawget(L, LUA_REGISTRYINDEX);
            // The source is registered before InstallBinding creates the cache, so the table may
            // not exist yet.
            if (!lua_istable(L, -1)) {
                lua_pop(L, 1);
                return;
            }
            lua_pushnil(L);
            while (lua_next(L, -2) != 0) {
                if (const BoxHeader* box = ToBox(L, -1); box != nullptr && box->kind == BoxKind::Object) {
                    visit(static_cast<const ObjectBox*>(box)->ref.Get());
                }
                // Pops the value only; lua_next needs the key left on the stack to continue.
                lua_pop(L, 1);
            }
            lua_pop(L, 1);
        });
}

BindingState::~BindingState() {
    token_->alive = false;
    engine::AssetReferences::Remove(assetSource_);
}

OverloadSet& BindingState::Overloads(const ClassTag* tag, const std::string& member, char kind,
                                     bool& created) {
    // The kind is prefixed to the name, so one member can own a separate set per kind: kind 'm'
    // with member "Add" gives "mAdd".
    auto key = std::make_pair(tag, std::string(1, kind) + member);
    auto found = overloads_.find(key);
    created = found == overloads_.end();
    if (created) {
        // Each set is allocated on its own, so the returned reference stays valid while overloads_
        // grows.
        auto set = std::make_unique<OverloadSet>();
        set->className = tag != nullptr ? tag->name : std::string();
        set->name = member;
        found = overloads_.emplace(std::move(key), std::move(set)).first;
    }
    return *found->second;
}

void BindingState::PushTraceback(lua_State* L) const {
    lua_rawgeti(L, LUA_REGISTRYINDEX, tracebackRef_);
}

void BindingState::PushClassFactory(lua_State* L) const {
    lua_rawgeti(L, LUA_REGISTRYINDEX, classFactoryRef_);
}

void RaiseError(lua_State* L, const std::string& message) {
    // Level 1 is the function that called the running C function; the position is an empty string
    // when Lua has no line for it.
    luaL_where(L, 1);
    lua_pushlstring(L, message.data(), message.size());
    lua_concat(L, 2);
    lua_error(L);
    // lua_error does not return; the abort upholds the [[noreturn]] promise for the compiler.
    std::abort();
}

}  // namespace luabind
