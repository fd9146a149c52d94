#pragma once

#include <cstdint>
#include <string>
#include <typeindex>

namespace engine {
class Object;
class TypeInfo;
}  // namespace engine

namespace luabind {

// What the binding knows about a bound C++ class, independent of any interpreter: its script
// name, its bound base and how to reach that base. Userdata carry a pointer to their class's tag,
// so a type check is a walk up a short chain of pointers with no lookup in Lua. Each
// interpreter keeps its own metatable per tag (Userdata.cpp).
struct ClassTag {
    std::string name;
    const ClassTag* base = nullptr;
    // Converts a pointer to this class into a pointer to `base` (value classes only: engine
    // objects are reached through their engine::Object base, which static_cast handles).
    void* (*toBase)(void*) = nullptr;
    // engine::Object-derived: userdata hold a weak handle, one userdata per live object.
    bool isObject = false;
    // The reflected description whose fields Class<T>::Fields() exposed, if any.
    const engine::TypeInfo* typeInfo = nullptr;
    // For classes scripts wait on with coroutine.www (Class<T>::Awaitable): whether the instance
    // (a pointer to this class) is done. Native, so waiting adds no member scripts can see.
    bool (*isDone)(const void* instance) = nullptr;

    bool IsA(const ClassTag* other) const {
        for (const ClassTag* tag = this; tag != nullptr; tag = tag->base) {
            if (tag == other) {
                return true;
            }
        }
        return false;
    }
};

template <typename T>
ClassTag& TagOf() {
    static ClassTag tag;
    return tag;
}

// The tag of the root engine::Object class: objects of classes nobody bound still become
// userdata with Equals and IsNull.
ClassTag& ObjectTag();

template <>
inline ClassTag& TagOf<engine::Object>() {
    return ObjectTag();
}

// Maps the dynamic type of an engine object to the most derived bound class, so an object
// pushed through a base pointer still finds its own methods.
void RegisterDynamicType(std::type_index type, const ClassTag* tag);
const ClassTag* FindTagFor(const engine::Object& object);

}  // namespace luabind
