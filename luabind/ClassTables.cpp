/*
 * Builds the Lua tables behind each bound class and carries script calls to C++ overloads.
 * CreateClassTables has the Lua class factory make a metatable and files it in the registry under
 * the class tag's address; the other table functions look it up through the tag, so it must exist
 * before a base or an entry is added. InstallClosure stores closures that carry a pointer to an
 * OverloadSet, and when a script calls one, DispatchOverloads lets the set choose an overload and
 * invokes it.
 */
#include <string>

#include "engine/core/Log.h"
#include "luabind/BindingState.h"
#include "luabind/Function.h"
#include "luabind/StackGuard.h"
#include "luabind/Userdata.h"

namespace luabind {
namespace {

// The destroy pointer is cleared before it is called, so a second run on the same box finds
// nothing left to destroy. Boxes that are not Owned are left alone.
int CollectBox(lua_State* L) {
    BoxHeader* box = ToBox(L, 1);
    if (box != nullptr && box->kind == BoxKind::Owned) {
        auto* value = static_cast<ValueBox*>(box);
        if (value->destroy != nullptr) {
            auto destroy = value->destroy;
            value->destroy = nullptr;
            value->pointer = nullptr;
            box->magic = 0;
            destroy(value->holder);
        }
    }
    return 0;
}

int BoxToString(lua_State* L) {
    BoxHeader* box = ToBox(L, 1);
    if (box == nullptr) {
        lua_pushstring(L, "userdata");
    } else if (box->kind == BoxKind::Object) {
        engine::Object* object = static_cast<ObjectBox*>(box)->ref.Get();
        if (object == nullptr) {
            lua_pushfstring(L, "%s (destroyed)", box->tag->name.c_str());
        } else {
            lua_pushfstring(L, "%s: %s", box->tag->name.c_str(), object->name().c_str());
        }
    } else {
        lua_pushfstring(L, "%s: %p", box->tag->name.c_str(), static_cast<ValueBox*>(box)->pointer);
    }
    return 1;
}

// Lists bound values by class name and others by Lua type, for example "ByteBuffer, number".
std::string DescribeArguments(lua_State* L, int first) {
    std::string text;
    for (int i = first; i <= lua_gettop(L); ++i) {
        if (!text.empty()) {
            text += ", ";
        }
        BoxHeader* box = ToBox(L, i);
        text += box != nullptr ? box->tag->name.c_str() : luaL_typename(L, i);
    }
    return text;
}

}  // namespace

const Overload& OverloadSet::Choose(lua_State* L) const {
    // A lone overload is returned without looking at the arguments, so a wrong count or type is
    // not reported from here.
    if (overloads.size() == 1) {
        return overloads.front();
    }
    // An instance call has the object at index 1: buf:WriteInt(1) has a top of 2, so first is 2
    // and count is 1.
    const int first = isInstance ? 2 : 1;
    const int count = lua_gettop(L) - first + 1;
    const Overload* only = nullptr;
    int candidates = 0;
    for (const Overload& overload : overloads) {
        if (count >= overload.minArgs && (overload.maxArgs < 0 || count <= overload.maxArgs)) {
            only = &overload;
            ++candidates;
        }
    }
    if (candidates == 1) {
        return *only;
    }
    const Overload* best = nullptr;
    // Starting at -1 means a negative score rejects an overload, and the strict comparison below
    // lets the one registered earlier win a tie.
    int bestScore = -1;
    if (candidates > 1) {
        for (const Overload& overload : overloads) {
            if (count < overload.minArgs || (overload.maxArgs >= 0 && count > overload.maxArgs)) {
                continue;
            }
            int score = overload.score(L, first);
            if (score > bestScore) {
                bestScore = score;
                best = &overload;
            }
        }
        if (best != nullptr) {
            return *best;
        }
    }
    const std::string arguments = DescribeArguments(L, first);
    luaL_error(L, "no overload of '%s.%s' takes (%s)", className.c_str(), name.c_str(), arguments.c_str());
    // Not reached, since luaL_error does not return; it spares the function a return value.
    std::abort();
}

int DispatchOverloads(lua_State* L) {
    const auto* set = static_cast<const OverloadSet*>(lua_touserdata(L, lua_upvalueindex(1)));
    const Overload& overload = set->Choose(L);
    if (overload.maxArgs < 0) {
        // A raw lua_CFunction returns the top values, whatever lies below them.
        return Protect(L, [&] { return overload.invoke(L, overload.function.get()); });
    }
    ResultGuard guard(L);
    return guard.Return(Protect(L, [&] { return overload.invoke(L, overload.function.get()); }));
}

namespace detail {

void CreateClassTables(lua_State* L, const ClassTag* tag, const ClassTag* base, bool global) {
    StackGuard guard(L);
    BindingState& state = BindingState::Get(L);
    PushClassMetatable(L, tag);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        state.PushClassFactory(L);
        lua_rawgeti(L, -1, 1);
        lua_pushlstring(L, tag->name.data(), tag->name.size());
        // The factory also returns the class table, dropped here but still reachable as the
        // metatable's __class.
        lua_call(L, 1, 1);  // meta
        lua_remove(L, -2);
        lua_pushcfunction(L, CollectBox);
        lua_setfield(L, -2, "__gc");
        lua_pushcfunction(L, BoxToString);
        lua_setfield(L, -2, "__tostring");
        // Must come before SetClassBase, which finds this metatable through the tag.
        lua_pushlightuserdata(L, const_cast<ClassTag*>(tag));
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
        if (base != nullptr) {
            SetClassBase(L, tag, base);
        }
    }
    if (global) {
        lua_getfield(L, -1, "__class");
        lua_setglobal(L, tag->name.c_str());
    }
    lua_pop(L, 1);
}

// Calling this again replaces the earlier link, which is how Base<B>() moves an engine class off
// the root Object class.
void SetClassBase(lua_State* L, const ClassTag* tag, const ClassTag* base) {
    StackGuard guard(L);
    PushClassMetatable(L, base);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        engine::Log::Error(
            engine::Concat("Lua: base class ", base->name, " of ", tag->name, " is not registered"));
        return;
    }
    BindingState::Get(L).PushClassFactory(L);
    lua_rawgeti(L, -1, 2);  // inherit
    lua_remove(L, -2);
    PushClassMetatable(L, tag);
    lua_pushvalue(L, -3);
    lua_call(L, 2, 0);
    lua_pop(L, 1);
}

// Expects the value on top of the stack and pops it. With metatable, table and key pushed above
// it, the value sits at -4.
void SetClassEntry(lua_State* L, const ClassTag* tag, const char* table, const std::string& key) {
    PushClassMetatable(L, tag);
    lua_getfield(L, -1, table);
    lua_pushlstring(L, key.data(), key.size());
    lua_pushvalue(L, -4);
    lua_rawset(L, -3);
    lua_pop(L, 3);
}

void InstallClosure(lua_State* L, const ClassTag* tag, const char* table, const std::string& key,
                    OverloadSet& set) {
    // The closure does not own the set, which must keep its address while the closure can run;
    // overloads added later are seen without reinstalling.
    lua_pushlightuserdata(L, &set);
    lua_pushcclosure(L, DispatchOverloads, 1);
    SetClassEntry(L, tag, table, key);
}

}  // namespace detail
}  // namespace luabind
