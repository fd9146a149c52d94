#pragma once

#include <initializer_list>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "engine/reflect/FieldType.h"
#include "engine/reflect/TypeRegistry.h"
#include "luabind/BindingState.h"
#include "luabind/Function.h"
#include "luabind/LuaTypeName.h"
#include "luabind/Registry.h"

// Class registration:
//
//   luabind::Class<ByteBuffer>(registry, "ByteBuffer")
//       .Constructor<>()                           // ByteBuffer.New()
//       .Constructor<std::vector<uint8_t>>()       // ByteBuffer.New(bytes): overload by count
//       .Method("WriteInt", &ByteBuffer::WriteInt) // buf:WriteInt(1)
//       .StaticMethod("md5", &Util::md5)           // Util.md5("x")
//       .Property("count", &Foo::count)            // read-only: writing raises an error
//       .Property("speed", &Foo::speed, &Foo::SetSpeed)
//       .StaticProperty("initialize", &LuaBehaviour::initialize)  // a static variable: rw
//       .Constant("LOADING_END", GameEvent::LOADING_END)
//       .Fields();                                 // every reflected field, with its access
//
// Each member is documented right after it is bound, so the reference (docs/lua-api.md), the
// language-server annotations and the contract test read one source:
//
//       .Method("WriteInt", &ByteBuffer::WriteInt).Doc("value", "Appends a 32-bit integer.")
//       .Property("count", &Foo::count).Doc("How many there are.")
//
// Parameter types and results come from the C++ signature; Doc names the parameters in order.
//
// Several Method (or StaticMethod) calls of one name form an overload set, chosen at call time
// by argument count and then types. Engine classes name their bound base with Base<B>() (their
// userdata then find B's members); without it their base is the root Object class, which gives
// every engine object Equals. The class is the global table of its name.
namespace luabind {

namespace detail {
void AddReflectedFields(Registry& registry, const ClassTag* tag, const engine::TypeInfo* info);

template <typename T, typename... A>
int InvokeConstructor(lua_State* L, const void*) {
    using Args = std::tuple<A...>;
    WithArgs<Args>(
        L, 1, [L](auto&&... a) { NewOwned<T>(L, &TagOf<T>(), std::forward<decltype(a)>(a)...); },
        std::make_index_sequence<sizeof...(A)>{});
    return 1;
}
template <typename Tuple, std::size_t... I>
std::vector<ApiParam> ApiParams(std::index_sequence<I...>) {
    return {ApiParam{{},
                     ApiType{&LuaTypeName<std::tuple_element_t<I, Tuple>>, {}},
                     LuaOptional<LuaBare<std::tuple_element_t<I, Tuple>>>::value}...};
}

template <typename R>
std::vector<ApiType> ApiResults() {
    std::vector<ApiType> results;
    for (LuaTypeNameFn name : LuaResults<LuaBare<R>>::Get()) {
        results.push_back(ApiType{name, {}});
    }
    return results;
}

template <typename Tuple, typename R>
ApiSignature MakeApiSignature() {
    return ApiSignature{
        ApiParams<Tuple>(std::make_index_sequence<std::tuple_size_v<Tuple>>{}), ApiResults<R>(), false, {}};
}

// The signature scripts see of a bound function: every parameter for a static one; for a method,
// the parameters after the object (a member function's, or a free function's after its first).
template <typename F, bool Instance>
ApiSignature SignatureOf() {
    if constexpr (std::is_same_v<F, lua_CFunction> || std::is_same_v<F, int (*)(lua_State*) noexcept>) {
        ApiSignature raw;
        raw.raw = true;
        return raw;
    } else {
        using Traits = FunctionTraits<F>;
        using Args = typename Traits::Args;
        if constexpr (Instance && !Traits::kMember) {
            return MakeApiSignature<typename DropFirst<Args>::Type, typename Traits::Result>();
        } else {
            return MakeApiSignature<Args, typename Traits::Result>();
        }
    }
}

template <typename G>
struct MemberOf;
template <typename M, typename C>
struct MemberOf<M C::*> {
    using Type = M;
};

// The value type of a getter (function or data member).
template <typename G>
ApiType GetterType() {
    if constexpr (std::is_member_object_pointer_v<G>) {
        return ApiType{&LuaTypeName<typename MemberOf<G>::Type>, {}};
    } else if constexpr (std::is_pointer_v<G> && !std::is_function_v<std::remove_pointer_t<G>>) {
        return ApiType{&LuaTypeName<std::remove_pointer_t<G>>, {}};
    } else {
        return ApiType{&LuaTypeName<typename FunctionTraits<G>::Result>, {}};
    }
}
}  // namespace detail

template <typename T>
class Class {
  public:
    static constexpr bool kIsObject = std::is_base_of_v<engine::Object, T>;

    Class(Registry& registry, std::string name) : registry_(registry), L_(registry.state()) {
        ClassTag& tag = TagOf<T>();
        tag.name = std::move(name);
        tag.isObject = kIsObject;
        if (kIsObject && tag.base == nullptr) {
            tag.base = &ObjectTag();
        }
        RegisterDynamicType(std::type_index(typeid(T)), &tag);
        detail::CreateClassTables(L_, &tag, tag.base, true);
        registry_.Record(tag.name, "", ApiKind::Class, ApiAccess::None);
    }

    // Lets coroutine.www(instance) wait until instance->IsDone(), for classes whose published
    // members do not include IsDone (the resource layer's load operations).
    Class& Awaitable() {
        static_assert(!kIsObject, "engine objects are awaited through their IsDone member");
        TagOf<T>().isDone = [](const void* instance) { return static_cast<const T*>(instance)->IsDone(); };
        return *this;
    }

    // Base<B>() when B's class is bound in this interpreter; otherwise the class stands on the
    // root Object class (a minimal binding: tests, a player without the engine classes).
    template <typename B>
    Class& BaseIfBound() {
        if (IsClassBound(L_, &TagOf<B>())) {
            Base<B>();
        }
        return *this;
    }

    template <typename B>
    Class& Base() {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "Base<B>: B must be a base class");
        static_assert(std::is_base_of_v<engine::Object, B> == kIsObject,
                      "engine objects derive from engine objects");
        ClassTag& tag = TagOf<T>();
        tag.base = &TagOf<B>();
        if constexpr (!kIsObject) {
            tag.toBase = [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); };
        }
        detail::SetClassBase(L_, &tag, tag.base);
        registry_.SetBase(tag.name, tag.base->name);
        return *this;
    }

    // T.New(args...) constructs a T owned by its userdata (not for engine objects, which the
    // engine creates).
    template <typename... A>
    Class& Constructor() {
        static_assert(!kIsObject, "engine objects are created by the engine, not by New");
        Overload overload;
        overload.minArgs = detail::RequiredArgs<std::tuple<A...>>();
        overload.maxArgs = static_cast<int>(sizeof...(A));
        overload.invoke = &detail::InvokeConstructor<T, A...>;
        overload.score = &detail::ScoreAll<std::tuple<A...>>;
        AddStatic("New", std::move(overload), false);
        registry_.Record(TagOf<T>().name, "", ApiKind::Class, ApiAccess::New);
        registry_.AddSignature(detail::MakeApiSignature<std::tuple<A...>, T>());
        return *this;
    }
    // T.New through a factory function (returning a T, a shared_ptr, an object pointer ...).
    template <typename F>
    Class& Constructor(F factory) {
        ApiSignature signature = detail::SignatureOf<F, false>();
        AddStatic("New", MakeStaticOverload(std::move(factory)), false);
        registry_.Record(TagOf<T>().name, "", ApiKind::Class, ApiAccess::New);
        signature.results = {ApiType{&LuaTypeName<T>, {}}};
        registry_.AddSignature(std::move(signature));
        return *this;
    }

    template <typename F>
    Class& Method(const std::string& name, F function) {
        bool created = false;
        OverloadSet& set = BindingState::Get(L_).Overloads(&TagOf<T>(), name, 'm', created);
        set.isInstance = true;
        set.overloads.push_back(MakeInstanceOverload(std::move(function)));
        if (created) {
            detail::InstallClosure(L_, &TagOf<T>(), "__members", name, set);
        }
        registry_.Record(TagOf<T>().name, name, ApiKind::Method, ApiAccess::Method);
        registry_.AddSignature(detail::SignatureOf<F, true>());
        return *this;
    }

    template <typename F>
    Class& StaticMethod(const std::string& name, F function) {
        ApiSignature signature = detail::SignatureOf<F, false>();
        AddStatic(name, MakeStaticOverload(std::move(function)), true);
        registry_.AddSignature(std::move(signature));
        return *this;
    }

    // Documents the member bound last (see the top of this file).
    Class& Doc(std::string_view description) {
        registry_.Describe({}, description);
        return *this;
    }
    Class& Doc(std::string_view params, std::string_view description) {
        registry_.Describe(params, description);
        return *this;
    }
    // Documents a property that Fields() bound.
    Class& FieldDoc(std::string_view member, std::string_view description) {
        registry_.DescribeMember(TagOf<T>().name, member, description);
        return *this;
    }

    // Read-only: a getter (member function, free function of the object) or a data member.
    template <typename G>
    Class& Property(const std::string& name, G getter) {
        AddGetter(name, std::move(getter));
        PushFalse();
        detail::SetClassEntry(L_, &TagOf<T>(), "__setters", name);
        registry_.Record(TagOf<T>().name, name, ApiKind::Property, ApiAccess::ReadOnly);
        registry_.SetValueType(detail::GetterType<G>());
        return *this;
    }
    template <typename G, typename S>
    Class& Property(const std::string& name, G getter, S setter) {
        AddGetter(name, std::move(getter));
        AddAccessor(name, 'w', "__setters", MakeInstanceOverload(std::move(setter)));
        registry_.Record(TagOf<T>().name, name, ApiKind::Property, ApiAccess::ReadWrite);
        registry_.SetValueType(detail::GetterType<G>());
        return *this;
    }
    // A data member, read-write.
    template <typename M>
    Class& Field(const std::string& name, M T::*member) {
        return Property(
            name, [member](const T& self) -> const M& { return self.*member; },
            [member](T& self, M value) { self.*member = std::move(value); });
    }

    // A static variable (V*: read-write, const V*: read-only) or a getter (and setter) function.
    template <typename G>
    Class& StaticProperty(const std::string& name, G getter) {
        if constexpr (std::is_pointer_v<G> && !std::is_function_v<std::remove_pointer_t<G>>) {
            using V = std::remove_pointer_t<G>;
            AddAccessor(name, 'G', "__sgetters",
                        MakeStaticOverload([getter]() -> const V& { return *getter; }));
            if constexpr (!std::is_const_v<V>) {
                AddAccessor(name, 'W', "__ssetters",
                            MakeStaticOverload([getter](V value) { *getter = std::move(value); }));
                registry_.Record(TagOf<T>().name, name, ApiKind::Property, ApiAccess::ReadWrite, true);
                registry_.SetValueType(detail::GetterType<G>());
                return *this;
            }
        }
        const ApiType type = detail::GetterType<G>();
        if constexpr (!(std::is_pointer_v<G> && !std::is_function_v<std::remove_pointer_t<G>>)) {
            AddAccessor(name, 'G', "__sgetters", MakeStaticOverload(std::move(getter)));
        }
        PushFalse();
        detail::SetClassEntry(L_, &TagOf<T>(), "__ssetters", name);
        registry_.Record(TagOf<T>().name, name, ApiKind::Property, ApiAccess::ReadOnly, true);
        registry_.SetValueType(type);
        return *this;
    }
    template <typename G, typename S>
    Class& StaticProperty(const std::string& name, G getter, S setter) {
        const ApiType type = detail::GetterType<G>();
        AddAccessor(name, 'G', "__sgetters", MakeStaticOverload(std::move(getter)));
        AddAccessor(name, 'W', "__ssetters", MakeStaticOverload(std::move(setter)));
        registry_.Record(TagOf<T>().name, name, ApiKind::Property, ApiAccess::ReadWrite, true);
        registry_.SetValueType(type);
        return *this;
    }

    // A read-only value, read through the class (Class.K) or an instance (obj.K).
    template <typename V>
    Class& Constant(const std::string& name, const V& value) {
        luabind::Push(L_, value);
        detail::SetClassEntry(L_, &TagOf<T>(), "__constants", name);
        registry_.Record(TagOf<T>().name, name, ApiKind::Constant, ApiAccess::ReadOnly, true);
        registry_.SetValueType(ApiType{&LuaTypeName<V>, {}});
        return *this;
    }

    // Every field of T's reflected description (engine::TypeOf<T>) as a property with the
    // field's access, except fields a bound base already exposes.
    Class& Fields() {
        detail::AddReflectedFields(registry_, &TagOf<T>(), engine::TypeOf<T>());
        return *this;
    }

  private:
    void PushFalse() { lua_pushboolean(L_, 0); }

    void AddStatic(const std::string& name, Overload overload, bool record) {
        bool created = false;
        OverloadSet& set = BindingState::Get(L_).Overloads(&TagOf<T>(), name, 's', created);
        set.overloads.push_back(std::move(overload));
        if (created) {
            detail::InstallClosure(L_, &TagOf<T>(), "__class", name, set);
        }
        if (record) {
            registry_.Record(TagOf<T>().name, name, ApiKind::Method, ApiAccess::Method, true);
        }
    }

    void AddAccessor(const std::string& name, char kind, const char* table, Overload overload) {
        bool created = false;
        OverloadSet& set = BindingState::Get(L_).Overloads(&TagOf<T>(), name, kind, created);
        set.isInstance = kind == 'g' || kind == 'w';
        set.overloads.assign(1, std::move(overload));
        detail::InstallClosure(L_, &TagOf<T>(), table, name, set);
    }

    template <typename G>
    void AddGetter(const std::string& name, G getter) {
        if constexpr (std::is_member_object_pointer_v<G>) {
            AddAccessor(
                name, 'g', "__getters",
                MakeInstanceOverload([getter](const T& self) -> decltype(auto) { return (self.*getter); }));
        } else {
            AddAccessor(name, 'g', "__getters", MakeInstanceOverload(std::move(getter)));
        }
    }

    Registry& registry_;
    lua_State* L_;
};

namespace detail {
void BindEnumTable(Registry& registry, EnumTag& tag, const std::string& name,
                   std::vector<EnumTag::Entry> entries,
                   engine::EnumValues values = engine::EnumValues::NamedOnly);
void UnreflectedEnum(const char* typeName);
}  // namespace detail

// A global table of the enum's names and values; arguments of type E accept either.
template <typename E>
void Enum(Registry& registry, const std::string& name,
          std::initializer_list<std::pair<const char*, E>> entries) {
    std::vector<EnumTag::Entry> values;
    for (const auto& [entryName, value] : entries) {
        values.push_back({entryName, static_cast<std::int64_t>(value)});
    }
    detail::BindEnumTable(registry, EnumTagOf<E>(), name, std::move(values));
}

// The enum as its reflected description names it (TypeBuilder::Enum), so templates and scripts
// read one list of names.
template <typename E>
void Enum(Registry& registry) {
    engine::TypeRegistry::Global();
    const engine::EnumInfo* info = engine::EnumSlot<E>::info;
    if (info == nullptr) {
        detail::UnreflectedEnum(typeid(E).name());
        return;
    }
    std::vector<EnumTag::Entry> values;
    for (const engine::EnumInfo::Entry& entry : info->Entries()) {
        values.push_back({entry.name, entry.value});
    }
    detail::BindEnumTable(registry, EnumTagOf<E>(), std::string(info->Name()), std::move(values),
                          info->Values());
}

}  // namespace luabind
