/*
 * Wraps C++ instances as Lua userdata and turns userdata back into checked C++ pointers. Pushing
 * an engine object looks in the interpreter's identity cache first, and on a miss picks a class
 * tag and builds a weak box. Reading goes through ToBox, then compares the tag's base chain with
 * the wanted class, and failures are raised as Lua errors. The type maps are shared by the whole
 * process while metatables and the cache live in each interpreter's registry, so a tag can be
 * known here yet have no metatable in a given state.
 */
#include "luabind/Userdata.h"

#include <string>
#include <typeindex>
#include <unordered_map>

#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "luabind/BindingState.h"

namespace luabind {
namespace {

std::unordered_map<std::type_index, const ClassTag*>& DynamicTypes() {
    static std::unordered_map<std::type_index, const ClassTag*> types;
    return types;
}

std::unordered_map<std::string, const ClassTag*>& TagsByName() {
    static std::unordered_map<std::string, const ClassTag*> tags;
    return tags;
}

const char* ActualTypeName(lua_State* L, int idx) {
    if (BoxHeader* box = ToBox(L, idx)) {
        return box->tag->name.c_str();
    }
    return luaL_typename(L, idx);
}

// Pushes the metatable of the nearest class up the chain that this interpreter registered.
void PushNearestMetatable(lua_State* L, const ClassTag*& tag) {
    // The tag is passed by reference and moves with the search, so the caller's box records the
    // class whose metatable it really got. Exactly one value is left on the stack.
    for (; tag != nullptr; tag = tag->base) {
        PushClassMetatable(L, tag);
        if (lua_istable(L, -1)) {
            return;
        }
        lua_pop(L, 1);
    }
    tag = &ObjectTag();
    PushClassMetatable(L, tag);
}

}  // namespace

ClassTag& ObjectTag() {
    static ClassTag tag{"Object", nullptr, nullptr, true, nullptr};
    return tag;
}

// Stores the raw tag pointer, so the tag must outlive both maps. Registering the same type or name
// again replaces the earlier entry.
void RegisterDynamicType(std::type_index type, const ClassTag* tag) {
    DynamicTypes()[type] = tag;
    TagsByName()[tag->name] = tag;
}

const ClassTag* FindTagFor(const engine::Object& object) {
    auto& types = DynamicTypes();
    // typeid on a reference to a polymorphic object gives its runtime type, so a derived object
    // passed as Object is still found under its own class.
    auto found = types.find(std::type_index(typeid(object)));
    if (found != types.end()) {
        return found->second;
    }
    // A component class nobody bound: its nearest reflected base that is bound.
    if (const auto* component = dynamic_cast<const engine::Component*>(&object)) {
        const engine::TypeInfo* info = engine::TypeRegistry::Global().Find(component->TypeName());
        auto& byName = TagsByName();
        for (; info != nullptr; info = info->Base()) {
            auto named = byName.find(std::string(info->Name()));
            // The name map can also hold classes that are not engine objects, so a match on the
            // name alone is not enough.
            if (named != byName.end() && named->second->isObject) {
                return named->second;
            }
        }
    }
    // Null means no bound class was found, and PushObject then falls back to the static tag.
    return nullptr;
}

BoxHeader* ToBox(lua_State* L, int idx) {
    // The size test comes before the magic is read, since a smaller foreign block would be read
    // past its end. Light userdata has another Lua type and is rejected here too.
    if (lua_type(L, idx) != LUA_TUSERDATA || lua_objlen(L, idx) < sizeof(BoxHeader)) {
        return nullptr;
    }
    auto* box = static_cast<BoxHeader*>(lua_touserdata(L, idx));
    return box->magic == kBoxMagic ? box : nullptr;
}

void PushClassMetatable(lua_State* L, const ClassTag* tag) {
    // The tag's address is the registry key, and lua_rawget replaces it with the metatable or nil,
    // so the stack grows by one.
    lua_pushlightuserdata(L, const_cast<ClassTag*>(tag));
    lua_rawget(L, LUA_REGISTRYINDEX);
}

void PushObject(lua_State* L, engine::Object* object, const ClassTag* staticTag) {
    if (object == nullptr) {
        lua_pushnil(L);
        return;
    }
    lua_pushlightuserdata(L, const_cast<char*>(&kIdentityCacheKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        // First object of this interpreter: installing the binding creates the cache.
        lua_pop(L, 1);
        BindingState::Get(L);
        lua_pushlightuserdata(L, const_cast<char*>(&kIdentityCacheKey));
        lua_rawget(L, LUA_REGISTRYINDEX);
    }
    // Instance ids are never reused, so a cached userdata under this id is this object's.
    const int id = object->instanceId();
    lua_rawgeti(L, -1, id);
    if (!lua_isnil(L, -1)) {
        // Drops the cache table from below the userdata, leaving one result as on the other paths.
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);

    const ClassTag* tag = FindTagFor(*object);
    // The runtime tag is used only if it fits the declared type. If the lookup finds nothing, or a
    // class not derived from staticTag, the box is tagged as staticTag, or as Object when none was
    // given.
    if (tag == nullptr || (staticTag != nullptr && !tag->IsA(staticTag))) {
        tag = staticTag != nullptr ? staticTag : &ObjectTag();
    }
    auto* box = static_cast<ObjectBox*>(lua_newuserdata(L, sizeof(ObjectBox)));
    box->magic = kBoxMagic;
    box->kind = BoxKind::Object;
    // The userdata memory is raw, so the weak reference is constructed in place, before a
    // metatable is attached.
    new (&box->ref) engine::WeakRef<engine::Object>(object);
    PushNearestMetatable(L, tag);
    box->tag = tag;
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    // The stack holds cache, userdata, copy: the copy is stored at cache[id] and popped, then the
    // cache is removed so that only the userdata remains.
    lua_rawseti(L, -3, id);
    lua_remove(L, -2);
}

void PushBorrowed(lua_State* L, const ClassTag* tag, void* pointer) {
    auto* box = static_cast<ValueBox*>(lua_newuserdata(L, sizeof(ValueBox)));
    box->magic = kBoxMagic;
    box->kind = BoxKind::Borrowed;
    box->pointer = pointer;
    // With neither holder nor destroy function, the box has nothing to release; the pointed-to
    // object stays with its owner.
    box->holder = nullptr;
    box->destroy = nullptr;
    box->tag = tag;
    PushClassMetatable(L, tag);
    lua_setmetatable(L, -2);
}

void ArgTypeError(lua_State* L, int idx, const char* expected) {
    const char* message = lua_pushfstring(L, "%s expected, got %s", expected, ActualTypeName(L, idx));
    luaL_argerror(L, idx, message);
    std::abort();  // luaL_argerror does not return
}

engine::Object* CheckObject(lua_State* L, int idx, const ClassTag* tag, bool allowNil) {
    BoxHeader* box = ToBox(L, idx);
    if (box == nullptr) {
        if (allowNil && lua_isnoneornil(L, idx)) {
            return nullptr;
        }
        ArgTypeError(L, idx, tag->name.c_str());
    }
    if (box->kind != BoxKind::Object || !box->tag->IsA(tag)) {
        ArgTypeError(L, idx, tag->name.c_str());
    }
    engine::Object* object = static_cast<ObjectBox*>(box)->ref.Get();
    // With allowNil a destroyed object reads as null, just like nil; without it the call raises an
    // error.
    if (object == nullptr && !allowNil) {
        luaL_argerror(L, idx, lua_pushfstring(L, "attempt to use a destroyed %s", box->tag->name.c_str()));
    }
    return object;
}

engine::Object* CheckSelfObject(lua_State* L, int idx, const ClassTag* tag) {
    BoxHeader* box = ToBox(L, idx);
    // A call written obj.Method(5) puts 5 in the place of self and ends here, hence the hint about
    // ':'.
    if (box == nullptr || box->kind != BoxKind::Object || !box->tag->IsA(tag)) {
        luaL_error(L, "bad self: %s expected, got %s (call methods with ':')", tag->name.c_str(),
                   ActualTypeName(L, idx));
    }
    engine::Object* object = static_cast<ObjectBox*>(box)->ref.Get();
    if (object == nullptr) {
        luaL_error(L, "attempt to use a destroyed %s", box->tag->name.c_str());
    }
    return object;
}

void* CastValue(const BoxHeader* box, const ClassTag* tag) {
    if (box->kind == BoxKind::Object) {
        return nullptr;
    }
    void* pointer = static_cast<const ValueBox*>(box)->pointer;
    // Converts one step at a time, because a base subobject may sit at another address. For C
    // deriving from B deriving from A, a request for A applies C's toBase, then B's. A class
    // without toBase keeps the pointer unchanged.
    for (const ClassTag* current = box->tag; current != nullptr; current = current->base) {
        if (current == tag) {
            return pointer;
        }
        if (current->toBase != nullptr && pointer != nullptr) {
            pointer = current->toBase(pointer);
        }
    }
    return nullptr;
}

void* CheckValue(lua_State* L, int idx, const ClassTag* tag, bool allowNil) {
    BoxHeader* box = ToBox(L, idx);
    if (box == nullptr) {
        if (allowNil && lua_isnoneornil(L, idx)) {
            return nullptr;
        }
        ArgTypeError(L, idx, tag->name.c_str());
    }
    void* pointer = CastValue(box, tag);
    // Null covers engine object boxes, unrelated classes and a box whose own pointer is null.
    if (pointer == nullptr) {
        ArgTypeError(L, idx, tag->name.c_str());
    }
    return pointer;
}

int ScoreBox(lua_State* L, int idx, const ClassTag* tag, bool acceptNil) {
    if (lua_isnoneornil(L, idx)) {
        return acceptNil ? 1 : -1;
    }
    BoxHeader* box = ToBox(L, idx);
    // Only the tag is compared, so a destroyed engine object still scores 3.
    return box != nullptr && box->tag->IsA(tag) ? 3 : -1;
}

bool IsClassBound(lua_State* L, const ClassTag* tag) {
    PushClassMetatable(L, tag);
    const bool bound = !lua_isnil(L, -1);
    lua_pop(L, 1);
    return bound;
}

}  // namespace luabind
