/*
 * Keeps Lua values alive for C++ by storing them in the registry, and runs calls and field reads
 * on them under protection. A reference shares a cell holding its registry slot and the
 * interpreter's token; the token's alive flag decides whether the state may still be touched.
 * Calls follow one stack layout: handler at `base`, function above it, then the arguments.
 * ProtectedCall clears that layout on failure, while on success its caller must drop the handler
 * and take the results.
 */
#include "luabind/LuaRef.h"

#include "engine/core/Log.h"
#include "luabind/CallGuard.h"

namespace luabind {

// The pointer is borrowed from the shared pointer inside this value, so it lasts only while
// something still holds that reference.
const LuaRef* LuaValue::AsRef() const {
    const auto* ref = std::get_if<std::shared_ptr<const LuaRef>>(&data);
    return ref != nullptr ? ref->get() : nullptr;
}

LuaValue LuaValue::FromStack(lua_State* L, int idx) {
    LuaValue value;
    switch (lua_type(L, idx)) {
        case LUA_TNIL:
        case LUA_TNONE:
            break;
        case LUA_TBOOLEAN:
            value.data = lua_toboolean(L, idx) != 0;
            break;
        case LUA_TNUMBER:
            value.data = static_cast<double>(lua_tonumber(L, idx));
            break;
        case LUA_TSTRING: {
            size_t size = 0;
            const char* text = lua_tolstring(L, idx, &size);
            // Copying by length keeps zero bytes inside the string.
            value.data = std::string(text, size);
            break;
        }
        default:
            value.data = std::make_shared<const LuaRef>(LuaRef::FromStack(L, idx));
            break;
    }
    return value;
}

// Pushes exactly one value in each case, so argument counts stay right. A held reference whose
// interpreter is closed pushes nil.
void LuaValue::Push(lua_State* L) const {
    std::visit(
        [L](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>) {
                lua_pushnil(L);
            } else if constexpr (std::is_same_v<V, bool>) {
                lua_pushboolean(L, v ? 1 : 0);
            } else if constexpr (std::is_same_v<V, double>) {
                lua_pushnumber(L, v);
            } else if constexpr (std::is_same_v<V, std::string>) {
                lua_pushlstring(L, v.data(), v.size());
            } else {
                v->Push(L);
            }
        },
        data);
}

// Runs when the last copy of the reference goes. The slot is released only while the interpreter
// is open, since afterwards token->L no longer names a usable state.
LuaRef::Cell::~Cell() {
    if (token->alive && ref != LUA_NOREF && ref != LUA_REFNIL) {
        luaL_unref(token->L, LUA_REGISTRYINDEX, ref);
    }
}

LuaRef LuaRef::FromStack(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) {
        return {};
    }
    const auto& token = BindingState::Get(L).token();
    // luaL_ref pops what it stores, so a copy is pushed first and the caller's stack keeps its
    // value.
    lua_pushvalue(L, idx);
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    return LuaRef(std::make_shared<const Cell>(token, ref));
}

int LuaRef::Type() const {
    lua_State* L = state();
    if (L == nullptr) {
        return LUA_TNIL;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, cell_->ref);
    int type = lua_type(L, -1);
    lua_pop(L, 1);
    return type;
}

// The check compares registries, not lua_State pointers: coroutines of one interpreter share its
// registry, so L may be any of them.
void LuaRef::Push(lua_State* L) const {
    // A reference of another interpreter would name an unrelated registry slot there.
    if (cell_ != nullptr && cell_->token->alive &&
        cell_->token->registry == lua_topointer(L, LUA_REGISTRYINDEX)) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, cell_->ref);
    } else {
        lua_pushnil(L);
    }
}

// Copies share a cell and stay equal even after the interpreter closes. References taken
// separately to one table have different slots, so their values must be compared in Lua; once the
// interpreter is closed they compare unequal.
bool LuaRef::operator==(const LuaRef& other) const {
    if (cell_ == other.cell_) {
        return true;
    }
    if (cell_ == nullptr || other.cell_ == nullptr || cell_->token != other.cell_->token) {
        return false;
    }
    lua_State* L = state();
    if (L == nullptr) {
        return false;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, cell_->ref);
    lua_rawgeti(L, LUA_REGISTRYINDEX, other.cell_->ref);
    bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return same;
}

// An empty reference yields null silently. The logged flag lives in the shared token, so one
// warning covers all references into that interpreter.
lua_State* LuaRef::BeginCall() const {
    if (cell_ == nullptr) {
        return nullptr;
    }
    InterpreterToken& token = *cell_->token;
    if (!token.alive) {
        if (!token.closedCallLogged) {
            token.closedCallLogged = true;
            engine::Log::Warning("Lua: call into a closed interpreter ignored (further ones are not logged)");
        }
        return nullptr;
    }
    return token.L;
}

namespace detail {

int PushHandler(lua_State* L) {
    BindingState::Get(L).PushTraceback(L);
    return lua_gettop(L);
}

// With base 3 and two arguments, the handler is at 3, the function at 4 and the arguments at 5 and
// 6. A failed lua_pcall leaves the handler at 3 and the message at 4; a refused call leaves just
// its message. Both then share the path below, which reads the top and cuts the stack back to 2.
// On success the handler is still at 3, with any results from 4 up.
bool ProtectedCall(lua_State* L, int base, int argumentCount, int results, std::string* error) {
    CallGuard guard(L);
    if (!guard.entered()) {
        lua_settop(L, base - 1);
        CallGuard::PushRefusal(L);
        lua_insert(L, base);  // where a failed call leaves its message
    } else if (lua_pcall(L, argumentCount, results, base) == 0) {
        return true;
    }
    const char* text = lua_tostring(L, -1);
    // The text is copied before the stack is cut, because Lua may collect the string once it is
    // popped.
    std::string message = text != nullptr ? text : "(error object is not a string)";
    lua_settop(L, base - 1);
    if (error != nullptr) {
        *error = std::move(message);
    } else {
        engine::Log::Error(engine::Concat("Lua error: ", message));
    }
    return false;
}

// With base 3 and two results, top is 5: slots 4 and 5 are converted in order, then the stack
// drops to 2, handler included.
void CollectResults(lua_State* L, int base, CallResult& result) {
    int top = lua_gettop(L);
    result.values.reserve(top - base);
    for (int i = base + 1; i <= top; ++i) {
        result.values.push_back(LuaValue::FromStack(L, i));
    }
    lua_settop(L, base - 1);
}

}  // namespace detail

LuaFunction LuaFunction::FromStack(lua_State* L, int idx) {
    return lua_isfunction(L, idx) ? LuaFunction(LuaRef::FromStack(L, idx)) : LuaFunction();
}

LuaFunction::LuaFunction(LuaRef ref) : LuaRef(std::move(ref)) {}

bool LuaFunction::Finish(lua_State* L, int base, int argumentCount, OnError mode) {
    if (mode == OnError::Log) {
        if (!detail::ProtectedCall(L, base, argumentCount, 0)) {
            return false;
        }
        lua_settop(L, base - 1);
        return true;
    }
    // ProtectedCall has already emptied the stack down to base - 1 and copied the message when it
    // fails, so the throw leaves nothing behind on the Lua stack.
    std::string error;
    if (!detail::ProtectedCall(L, base, argumentCount, 0, &error)) {
        throw LuaError(error);
    }
    lua_settop(L, base - 1);
    return true;
}

LuaTable LuaTable::FromStack(lua_State* L, int idx) {
    return lua_istable(L, idx) ? LuaTable(LuaRef::FromStack(L, idx)) : LuaTable();
}

LuaTable::LuaTable(LuaRef ref) : LuaRef(std::move(ref)) {}

namespace detail {
int SetFieldProtected(lua_State* L) {
    // Index 1 is this C function's own first argument, whatever the caller has on its stack.
    lua_settable(L, 1);
    return 0;
}
}  // namespace detail

namespace {
// Reads table[key] under protection (an __index metamethod may raise); leaves the value on top.
int GetFieldProtected(lua_State* L) {
    lua_gettable(L, 1);
    return 1;
}

// On success just the field's value is added to the stack; on failure nothing is, as ProtectedCall
// has removed the handler too.
bool PushField(const LuaTable& table, lua_State* L, std::string_view key) {
    int base = detail::PushHandler(L);
    lua_pushcfunction(L, GetFieldProtected);
    table.LuaRef::Push(L);
    lua_pushlstring(L, key.data(), key.size());
    if (!detail::ProtectedCall(L, base, 2, 1)) {
        return false;
    }
    // The result sits at base + 1; removing the handler beneath it shifts it down to base.
    lua_remove(L, base);
    return true;
}
}  // namespace

namespace {
// A field of the table read under protection and turned into T by `fromStack`; empty when the
// interpreter is closed or the read raised.
template <typename T, typename FromStack>
T ReadField(const LuaTable& table, lua_State* L, std::string_view key, FromStack fromStack) {
    // L comes from BeginCall, so null covers an empty table reference as well as a closed
    // interpreter.
    if (L == nullptr) {
        return {};
    }
    StackGuard guard(L);
    if (!PushField(table, L, key)) {
        return {};
    }
    // Converted before the pop, so a table or function is already held by the registry when it
    // leaves the stack.
    T value = fromStack(L, -1);
    lua_pop(L, 1);
    return value;
}
}  // namespace

LuaValue LuaTable::Get(std::string_view key) const {
    return ReadField<LuaValue>(*this, BeginCall(), key, LuaValue::FromStack);
}

// A field that is missing and one that holds another type both give an empty function.
LuaFunction LuaTable::GetFunction(std::string_view key) const {
    return ReadField<LuaFunction>(*this, BeginCall(), key, LuaFunction::FromStack);
}

LuaTable LuaTable::GetTable(std::string_view key) const {
    return ReadField<LuaTable>(*this, BeginCall(), key, LuaTable::FromStack);
}

LuaFunction Stack<LuaFunction>::Check(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) {
        return {};
    }
    if (!lua_isfunction(L, idx)) {
        ArgTypeError(L, idx, "function");
    }
    return LuaFunction::FromStack(L, idx);
}

// Follows the cases of Check: 3 for a function, 1 for nil or no argument, which Check turns into
// an empty function, and -1 for the rest.
int Stack<LuaFunction>::Score(lua_State* L, int idx) {
    return lua_isfunction(L, idx) ? 3 : lua_isnoneornil(L, idx) ? 1 : -1;
}

// An absent or nil argument becomes an empty table reference, so callers have to test IsEmpty
// before relying on it.
LuaTable Stack<LuaTable>::Check(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) {
        return {};
    }
    if (!lua_istable(L, idx)) {
        ArgTypeError(L, idx, "table");
    }
    return LuaTable::FromStack(L, idx);
}

int Stack<LuaTable>::Score(lua_State* L, int idx) {
    return lua_istable(L, idx) ? 3 : lua_isnoneornil(L, idx) ? 1 : -1;
}

}  // namespace luabind
