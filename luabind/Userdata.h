#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include <lua.hpp>

#include "engine/scene/Object.h"
#include "engine/scene/WeakRef.h"
#include "luabind/ClassTag.h"

// Userdata of bound classes. Every binding userdata starts with a BoxHeader (a magic number
// and the class tag), so a foreign userdata (a socket, an LPeg pattern) is never mistaken for
// one of ours. Engine objects are held weakly (ObjectBox: a WeakRef, read as null once the
// object is destroyed); other classes are owned by their userdata (ValueBox: the C++ object
// lives inside the userdata and __gc destroys it) or, rarely, borrowed.
namespace luabind {

inline constexpr std::uint32_t kBoxMagic = 0x7462584Fu;

enum class BoxKind : std::uint8_t { Object, Owned, Borrowed };

struct BoxHeader {
    std::uint32_t magic;
    BoxKind kind;
    const ClassTag* tag;
};

struct ObjectBox : BoxHeader {
    engine::WeakRef<engine::Object> ref;
};

struct ValueBox : BoxHeader {
    void* pointer;  // the object, as a pointer to the class of `tag`
    void* holder;   // what destroy() destroys (the object, or a shared_ptr to it)
    void (*destroy)(void* holder);
};

// Our box at idx, or null for anything else.
BoxHeader* ToBox(lua_State* L, int idx);

// Pushes the class's metatable of this interpreter (nil when the class was never registered in
// it).
void PushClassMetatable(lua_State* L, const ClassTag* tag);
// Whether the class of `tag` has been registered in this interpreter.
bool IsClassBound(lua_State* L, const ClassTag* tag);

// Pushes the userdata of an engine object: the existing one while it is alive in Lua (the
// identity cache is weak-valued and keyed by instance id), else a new one tagged with the most
// derived bound class. nil for null.
void PushObject(lua_State* L, engine::Object* object, const ClassTag* staticTag);

// The object at idx when it is an engine object of `tag` (or derived) and alive; null for nil, a
// destroyed object, or (when allowOther) anything else. Raises an argument error for values
// of the wrong class unless allowOther.
engine::Object* CheckObject(lua_State* L, int idx, const ClassTag* tag, bool allowNil);
// Like CheckObject for `self`: a destroyed object raises "attempt to use a destroyed <Class>".
engine::Object* CheckSelfObject(lua_State* L, int idx, const ClassTag* tag);

// The pointer of a value-class userdata converted to `tag`'s class, or null when idx is not one.
void* CastValue(const BoxHeader* box, const ClassTag* tag);
void* CheckValue(lua_State* L, int idx, const ClassTag* tag, bool allowNil);

// 0 for no match, 3 for a matching box; nil scores 1 when accepted.
int ScoreBox(lua_State* L, int idx, const ClassTag* tag, bool acceptNil);

// Raises "bad argument #idx ... (<expected> expected, got <actual>)".
[[noreturn]] void ArgTypeError(lua_State* L, int idx, const char* expected);

// A new owned userdata holding a T constructed from args.
template <typename T, typename... Args>
T* NewOwned(lua_State* L, const ClassTag* tag, Args&&... args) {
    constexpr std::size_t offset = (sizeof(ValueBox) + alignof(T) - 1) / alignof(T) * alignof(T);
    static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned classes are not supported");
    void* memory = lua_newuserdata(L, offset + sizeof(T));
    auto* box = static_cast<ValueBox*>(memory);
    box->magic = 0;  // not ours until constructed: a throwing constructor leaves a dead box
    box->kind = BoxKind::Owned;
    box->tag = tag;
    box->destroy = nullptr;
    void* storage = static_cast<unsigned char*>(memory) + offset;
    PushClassMetatable(L, tag);
    lua_setmetatable(L, -2);
    T* object = new (storage) T(std::forward<Args>(args)...);
    box->pointer = object;
    box->holder = object;
    box->destroy = [](void* holder) { static_cast<T*>(holder)->~T(); };
    box->magic = kBoxMagic;
    return object;
}

// A new owned userdata sharing ownership of `object`.
template <typename T>
void PushShared(lua_State* L, const ClassTag* tag, std::shared_ptr<T> object) {
    if (!object) {
        lua_pushnil(L);
        return;
    }
    T* raw = object.get();
    NewOwned<std::shared_ptr<T>>(L, tag, std::move(object));
    auto* box = static_cast<ValueBox*>(lua_touserdata(L, -1));
    box->pointer = const_cast<std::remove_const_t<T>*>(raw);
}

// A userdata pointing at an object someone else owns (it must outlive every script use).
void PushBorrowed(lua_State* L, const ClassTag* tag, void* pointer);

}  // namespace luabind
