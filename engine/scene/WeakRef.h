#pragma once

#include "engine/scene/Object.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>

namespace engine {

// A non-owning reference to an Object that reads as empty once the object is destroyed. Eight bytes,
// trivially copyable; Get() is two loads and a compare. Two references are equal when they name the
// same object (stale references to the same destroyed object stay equal to each other).
template <typename T>
class WeakRef {
  public:
    // Tells the reflection this is an object reference (engine/scene/ObjectFields.h), never a
    // nested struct, so describing such a field without that header fails to compile.
    using ReflectsAsObjectReference = void;

    WeakRef() = default;
    WeakRef(std::nullptr_t) {}  // NOLINT: implicit on purpose, like a pointer
    WeakRef(const T* object) {  // NOLINT
        if (object != nullptr) {
            const Object* base = object;
            index_ = base->slot_;
            generation_ = base->generation_;
        }
    }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    WeakRef(const WeakRef<U>& other)  // NOLINT
        : index_(other.index_), generation_(other.generation_) {}

    T* Get() const {
        if (index_ == 0) {
            return nullptr;
        }
        return static_cast<T*>(detail::LookupObject(index_, generation_));
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    void Reset() { index_ = generation_ = 0; }
    // True when this was never set (as opposed to set and since destroyed).
    bool IsUnset() const { return index_ == 0; }

    template <typename U>
    bool operator==(const WeakRef<U>& other) const {
        return index_ == other.index_ && generation_ == other.generation_;
    }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

    std::size_t Hash() const { return (static_cast<std::size_t>(index_) << 32) ^ generation_; }

  private:
    template <typename U>
    friend class WeakRef;

    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

// Shorthand used across the engine.
template <typename T>
using Handle = WeakRef<T>;

template <typename T>
WeakRef<T> MakeWeak(T* object) {
    return WeakRef<T>(object);
}

}  // namespace engine

template <typename T>
struct std::hash<engine::WeakRef<T>> {
    std::size_t operator()(const engine::WeakRef<T>& ref) const { return ref.Hash(); }
};
