#pragma once

// Registration of reflected types. Beside a class, at global namespace scope:
//
//   TV_REFLECT(MyComp, "MyComp", engine::Behaviour) {
//       type.Field("speed", &MyComp::speed)
//           .Field("target", &MyComp::target)
//           .Property("position", &MyComp::GetPosition, &MyComp::SetPosition, engine::FieldFlags::Transient)
//           .Property("count", &MyComp::Count);  // getter only: read-only
//   }
//
// and one line in the library's type list: registry.Register<MyComp>() after its base, with
// TV_REFLECT_DECLARE(MyComp) above the list function.

#include "engine/core/Log.h"
#include "engine/reflect/FieldTraits.h"
#include "engine/reflect/TypeRegistry.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace engine {

class Object;
class Component;

namespace reflect_detail {

template <typename C, typename M>
Value GetMember(const void* instance, const FieldInfo& field) {
    return FieldTraits<M>::ToValue(Self<C>(instance)->*field.Payload<M C::*>());
}

template <typename C, typename M>
bool SetMember(void* instance, const Value& value, const FieldInfo& field, std::string* error) {
    M& target = Self<C>(instance)->*field.Payload<M C::*>();
    // Convert into a copy so a refused value leaves the field as it was.
    M converted = target;
    if (!FieldTraits<M>::FromValue(value, converted, field.Type(), error)) {
        return false;
    }
    target = std::move(converted);
    return true;
}

template <typename G, typename S>
struct Accessors {
    G get;
    S set;
};

template <typename C, typename G>
using PropertyType = std::remove_cvref_t<std::invoke_result_t<const G&, const C&>>;

template <typename C, typename G, typename S>
Value GetProperty(const void* instance, const FieldInfo& field) {
    const auto& accessors = field.Payload<Accessors<G, S>>();
    return FieldTraits<PropertyType<C, G>>::ToValue(std::invoke(accessors.get, *Self<C>(instance)));
}

template <typename C, typename G, typename S>
bool SetProperty(void* instance, const Value& value, const FieldInfo& field, std::string* error) {
    const auto& accessors = field.Payload<Accessors<G, S>>();
    C& self = *Self<C>(instance);
    // Starting from the current value lets a struct value change only the fields it carries.
    PropertyType<C, G> converted = std::invoke(accessors.get, std::as_const(self));
    if (!FieldTraits<PropertyType<C, G>>::FromValue(value, converted, field.Type(), error)) {
        return false;
    }
    // A setter that refuses the value (throws) fails the assignment, with its reason, like a
    // value of the wrong type: outside data never escapes a loader as an exception.
    try {
        std::invoke(accessors.set, self, std::move(converted));
    } catch (const std::exception& e) {
        if (error != nullptr) {
            *error = e.what();
        }
        return false;
    }
    return true;
}

bool RefuseReadOnly(void* instance, const Value& value, const FieldInfo& field, std::string* error);

[[noreturn]] void RegistrationError(std::string_view type, std::string_view problem);

struct NoSetter {};

// The body of a TV_REFLECT block, kept apart from Reflect so the macro can name the type first.
template <typename T>
struct FieldsOf;

}  // namespace reflect_detail

template <typename C>
class TypeBuilder {
  public:
    TypeBuilder(TypeRegistry& registry, TypeInfo& info) : registry_(registry), info_(info) {
        if constexpr (std::is_base_of_v<Object, C>) {
            info_.flags_ = info_.flags_ | TypeFlags::Object;
            if constexpr (std::is_base_of_v<Component, C>) {
                info_.flags_ = info_.flags_ | TypeFlags::Component;
            }
            if constexpr (!std::is_abstract_v<C> && std::is_default_constructible_v<C>) {
                info_.factory_ = []() -> Object* { return new C(); };
            } else {
                info_.flags_ = info_.flags_ | TypeFlags::Abstract;
            }
        } else {
            info_.flags_ = info_.flags_ | TypeFlags::Struct;
        }
    }

    TypeRegistry& Registry() { return registry_; }

    // Called by TV_REFLECT: the name scripts and JSON use, and the registered base.
    template <typename B>
    TypeBuilder& Describe(std::string name) {
        info_.name_ = std::move(name);
        // Components find their description by TypeName(), so the two names must agree.
        if constexpr (requires { C::kTypeName; }) {
            if (C::kTypeName != info_.name_) {
                reflect_detail::RegistrationError(info_.name_, Concat("TypeName() is '", C::kTypeName, "'"));
            }
        }
        if constexpr (!std::is_void_v<B>) {
            static_assert(std::is_base_of_v<B, C>, "the base named in TV_REFLECT must be a base class");
            info_.base_ = TypeSlot<B>::info;
            if (!info_.base_) {
                reflect_detail::RegistrationError(info_.name_, "base type is not registered yet");
            }
        }
        return *this;
    }

    // Never created from JSON or scripts even though C++ could construct it.
    TypeBuilder& Abstract() {
        info_.flags_ = info_.flags_ | TypeFlags::Abstract;
        info_.factory_ = nullptr;
        return *this;
    }

    // A data member, read-write.
    template <typename M, typename Owner>
    TypeBuilder& Field(std::string name, M Owner::*member, FieldFlags flags = FieldFlags::None) {
        return AddMember(std::move(name), member, FieldAccess::ReadWrite, flags);
    }
    template <typename M, typename Owner>
    TypeBuilder& ReadOnlyField(std::string name, M Owner::*member) {
        return AddMember(std::move(name), member, FieldAccess::ReadOnly, FieldFlags::None);
    }

    // A property through a getter (member function, or a captureless function of const C&) and
    // a setter (member function, or function of (C&, value)).
    template <typename G, typename S>
    TypeBuilder& Property(std::string name, G getter, S setter, FieldFlags flags = FieldFlags::None) {
        using P = reflect_detail::PropertyType<C, G>;
        using Acc = reflect_detail::Accessors<G, S>;
        FieldInfo field(std::move(name), FieldTraits<P>::Describe(), FieldAccess::ReadWrite, flags,
                        &reflect_detail::GetProperty<C, G, S>, &reflect_detail::SetProperty<C, G, S>);
        field.StorePayload(Acc{getter, setter});
        info_.ownFields_.push_back(std::move(field));
        return *this;
    }
    template <typename G>
    TypeBuilder& Property(std::string name, G getter) {
        using P = reflect_detail::PropertyType<C, G>;
        using Acc = reflect_detail::Accessors<G, reflect_detail::NoSetter>;
        FieldInfo field(std::move(name), FieldTraits<P>::Describe(), FieldAccess::ReadOnly, FieldFlags::None,
                        &reflect_detail::GetProperty<C, G, reflect_detail::NoSetter>,
                        &reflect_detail::RefuseReadOnly);
        field.StorePayload(Acc{getter, {}});
        info_.ownFields_.push_back(std::move(field));
        return *this;
    }

    // Reinterprets the last field's vec4 as a colour (r,g,b,a) or a rect (x,y,width,height).
    TypeBuilder& As(FieldKind kind) {
        if (info_.ownFields_.empty()) {
            reflect_detail::RegistrationError(info_.name_, "As() before any field");
        }
        FieldKind& last = info_.ownFields_.back().type_.kind;
        auto isVec4Like = [](FieldKind k) {
            return k == FieldKind::Vec4 || k == FieldKind::Color || k == FieldKind::Rect;
        };
        if (!isVec4Like(last) || !isVec4Like(kind)) {
            reflect_detail::RegistrationError(info_.name_, "As() converts only between vec4, color and rect");
        }
        last = kind;
        return *this;
    }

    template <typename E>
    TypeBuilder& Enum(std::string name, std::vector<std::pair<std::string, E>> entries,
                      EnumValues values = EnumValues::NamedOnly) {
        registry_.RegisterEnum<E>(std::move(name), std::move(entries), values);
        return *this;
    }

  private:
    template <typename M, typename Owner>
    TypeBuilder& AddMember(std::string name, M Owner::*member, FieldAccess access, FieldFlags flags) {
        static_assert(std::is_base_of_v<Owner, C>);
        M C::*own = member;
        FieldInfo field(std::move(name), FieldTraits<M>::Describe(), access, flags,
                        &reflect_detail::GetMember<C, M>,
                        access == FieldAccess::ReadWrite ? &reflect_detail::SetMember<C, M>
                                                         : &reflect_detail::RefuseReadOnly);
        field.StorePayload(own);
        info_.ownFields_.push_back(std::move(field));
        return *this;
    }

    TypeRegistry& registry_;
    TypeInfo& info_;
};

template <typename T>
const TypeInfo& TypeRegistry::Register() {
    if (TypeSlot<T>::info) {
        return *TypeSlot<T>::info;
    }
    TypeInfo& info = NewType();
    // Filled before Reflect runs so a type can reference itself.
    TypeSlot<T>::info = &info;
    TypeBuilder<T> builder(*this, info);
    Reflect<T>(builder);
    Finish(info);
    return info;
}

}  // namespace engine

#define TV_REFLECT_DECLARE(Class) \
    template <>                   \
    void engine::Reflect<Class>(::engine::TypeBuilder<Class>&)

#define TV_REFLECT(Class, Name, Base)                                  \
    template <>                                                        \
    struct engine::reflect_detail::FieldsOf<Class> {                   \
        static void Add(::engine::TypeBuilder<Class>& type);           \
    };                                                                 \
    template <>                                                        \
    void engine::Reflect<Class>(::engine::TypeBuilder<Class> & type) { \
        type.Describe<Base>(Name);                                     \
        ::engine::reflect_detail::FieldsOf<Class>::Add(type);          \
    }                                                                  \
    void engine::reflect_detail::FieldsOf<Class>::Add([[maybe_unused]] ::engine::TypeBuilder<Class>& type)
