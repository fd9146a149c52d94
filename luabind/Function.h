#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "luabind/Barrier.h"
#include "luabind/Stack.h"

// Calling C++ from Lua: function traits, argument conversion and overload sets. Every bound
// function is a C closure over one OverloadSet (kept by the interpreter's BindingState); the
// closure picks an overload by argument count, then by argument types (Stack<T>::Score), and
// runs it inside the exception barrier.
namespace luabind {

template <typename T>
using Bare = std::remove_cvref_t<T>;

template <typename F>
struct FunctionTraits : FunctionTraits<decltype(&F::operator())> {
    static constexpr bool kMember = false;  // a lambda: its call operator is not a member of ours
    using Class = void;
};
template <typename R, typename... A>
struct FunctionTraits<R (*)(A...)> {
    using Result = R;
    using Args = std::tuple<A...>;
    using Class = void;
    static constexpr bool kMember = false;
};
template <typename R, typename... A>
struct FunctionTraits<R (*)(A...) noexcept> : FunctionTraits<R (*)(A...)> {};
template <typename R, typename C, typename... A>
struct FunctionTraits<R (C::*)(A...)> {
    using Result = R;
    using Args = std::tuple<A...>;
    using Class = C;
    static constexpr bool kMember = true;
};
template <typename R, typename C, typename... A>
struct FunctionTraits<R (C::*)(A...) const> : FunctionTraits<R (C::*)(A...)> {};
template <typename R, typename C, typename... A>
struct FunctionTraits<R (C::*)(A...) noexcept> : FunctionTraits<R (C::*)(A...)> {};
template <typename R, typename C, typename... A>
struct FunctionTraits<R (C::*)(A...) const noexcept> : FunctionTraits<R (C::*)(A...)> {};

struct Overload {
    int minArgs = 0;
    int maxArgs = 0;  // -1: any number (raw lua_CFunction)
    int (*invoke)(lua_State* L, const void* function) = nullptr;
    int (*score)(lua_State* L, int first) = nullptr;
    std::shared_ptr<void> function;
};

class OverloadSet {
  public:
    std::string className;
    std::string name;
    bool isInstance = false;
    std::vector<Overload> overloads;

    // The overload for the call on L's stack; raises a Lua error when none fits.
    const Overload& Choose(lua_State* L) const;
};

// The C closure over an OverloadSet (upvalue 1, light userdata).
int DispatchOverloads(lua_State* L);

// Pushes the class's self: the object (engine classes; destroyed ones raise) or the value.
template <typename C>
C& CheckSelf(lua_State* L, int idx) {
    if constexpr (std::is_base_of_v<engine::Object, C>) {
        return *static_cast<C*>(CheckSelfObject(L, idx, &TagOf<C>()));
    } else {
        BoxHeader* box = ToBox(L, idx);
        void* pointer = box != nullptr ? CastValue(box, &TagOf<C>()) : nullptr;
        if (pointer == nullptr) {
            luaL_error(L, "bad self: %s expected (call methods with ':')", TagOf<C>().name.c_str());
        }
        return *static_cast<C*>(pointer);
    }
}

namespace detail {

template <typename Tuple, std::size_t... I>
int ScoreArgs([[maybe_unused]] lua_State* L, [[maybe_unused]] int first, std::index_sequence<I...>) {
    int total = 0;
    bool ok = true;
    (
        [&] {
            int score = Stack<Bare<std::tuple_element_t<I, Tuple>>>::Score(L, first + static_cast<int>(I));
            if (score < 0) {
                ok = false;
            }
            total += score;
        }(),
        ...);
    return ok ? total : -1;
}

template <typename Tuple>
int ScoreAll(lua_State* L, int first) {
    return ScoreArgs<Tuple>(L, first, std::make_index_sequence<std::tuple_size_v<Tuple>>{});
}

template <typename Tuple, std::size_t... I>
constexpr int RequiredCount(std::index_sequence<I...>) {
    int required = 0;
    ((required = IsOptionalArg<Bare<std::tuple_element_t<I, Tuple>>>() ? required : static_cast<int>(I) + 1),
     ...);
    return required;
}

template <typename Tuple>
constexpr int RequiredArgs() {
    return RequiredCount<Tuple>(std::make_index_sequence<std::tuple_size_v<Tuple>>{});
}

// Converts the Lua arguments from index `first` (left to right: braced initialisation orders
// the conversions, so the first bad argument is the one reported) and calls `call` with them.
template <typename Tuple, typename Call, std::size_t... I>
decltype(auto) WithArgs([[maybe_unused]] lua_State* L, [[maybe_unused]] int first, Call&& call,
                        std::index_sequence<I...>) {
    std::tuple<decltype(Stack<Bare<std::tuple_element_t<I, Tuple>>>::Check(L, 0))...> args{
        Stack<Bare<std::tuple_element_t<I, Tuple>>>::Check(L, first + static_cast<int>(I))...};
    return std::apply(std::forward<Call>(call), std::move(args));
}

template <typename R, typename Thunk>
int CallAndPush(lua_State* L, Thunk&& thunk) {
    if constexpr (std::is_void_v<R>) {
        thunk();
        return 0;
    } else {
        return PushResult(L, thunk());
    }
}

// A free function (or lambda): every parameter comes from Lua, starting at `first`.
template <typename F, int First>
int InvokeFree(lua_State* L, const void* data) {
    const F& f = *static_cast<const F*>(data);
    using Traits = FunctionTraits<F>;
    using Args = typename Traits::Args;
    return CallAndPush<typename Traits::Result>(L, [&]() -> decltype(auto) {
        return WithArgs<Args>(
            L, First,
            [&](auto&&... a) -> decltype(auto) { return std::invoke(f, std::forward<decltype(a)>(a)...); },
            std::make_index_sequence<std::tuple_size_v<Args>>{});
    });
}

// A member function of C called on the userdata at 1.
template <typename F>
int InvokeMember(lua_State* L, const void* data) {
    const F& f = *static_cast<const F*>(data);
    using Traits = FunctionTraits<F>;
    using C = typename Traits::Class;
    using Args = typename Traits::Args;
    C& self = CheckSelf<C>(L, 1);
    return CallAndPush<typename Traits::Result>(L, [&]() -> decltype(auto) {
        return WithArgs<Args>(
            L, 2,
            [&](auto&&... a) -> decltype(auto) {
                return std::invoke(f, self, std::forward<decltype(a)>(a)...);
            },
            std::make_index_sequence<std::tuple_size_v<Args>>{});
    });
}

template <typename Tuple>
struct DropFirst;
template <typename First, typename... Rest>
struct DropFirst<std::tuple<First, Rest...>> {
    using Type = std::tuple<Rest...>;
    using Self = First;
};

// A free function whose first parameter is the object (C&, const C& or C*).
template <typename F>
int InvokeWithSelf(lua_State* L, const void* data) {
    const F& f = *static_cast<const F*>(data);
    using Traits = FunctionTraits<F>;
    using Split = DropFirst<typename Traits::Args>;
    using SelfParam = typename Split::Self;
    using C = std::remove_cv_t<std::remove_pointer_t<Bare<SelfParam>>>;
    using Args = typename Split::Type;
    C& self = CheckSelf<C>(L, 1);
    return CallAndPush<typename Traits::Result>(L, [&]() -> decltype(auto) {
        return WithArgs<Args>(
            L, 2,
            [&](auto&&... a) -> decltype(auto) {
                if constexpr (std::is_pointer_v<Bare<SelfParam>>) {
                    return std::invoke(f, &self, std::forward<decltype(a)>(a)...);
                } else {
                    return std::invoke(f, self, std::forward<decltype(a)>(a)...);
                }
            },
            std::make_index_sequence<std::tuple_size_v<Args>>{});
    });
}

inline int InvokeRaw(lua_State* L, const void* data) {
    return (*static_cast<const lua_CFunction*>(data))(L);
}

template <typename F>
std::shared_ptr<void> StoreFunction(F f) {
    return std::shared_ptr<void>(new F(std::move(f)), [](void* p) { delete static_cast<F*>(p); });
}

}  // namespace detail

// An overload for a function called with a dot (static methods, constructors).
template <typename F>
Overload MakeStaticOverload(F f) {
    Overload overload;
    if constexpr (std::is_same_v<F, lua_CFunction> || std::is_same_v<F, int (*)(lua_State*) noexcept>) {
        overload.minArgs = 0;
        overload.maxArgs = -1;
        overload.invoke = &detail::InvokeRaw;
        overload.score = [](lua_State*, int) { return 0; };
        overload.function = detail::StoreFunction<lua_CFunction>(f);
    } else {
        using Args = typename FunctionTraits<F>::Args;
        overload.minArgs = detail::RequiredArgs<Args>();
        overload.maxArgs = static_cast<int>(std::tuple_size_v<Args>);
        overload.invoke = &detail::InvokeFree<F, 1>;
        overload.score = &detail::ScoreAll<Args>;
        overload.function = detail::StoreFunction(std::move(f));
    }
    return overload;
}

// An overload for a method called with a colon: a member function of the class, or a free
// function whose first parameter is the object.
template <typename F>
Overload MakeInstanceOverload(F f) {
    Overload overload;
    using Traits = FunctionTraits<F>;
    if constexpr (std::is_same_v<F, lua_CFunction>) {
        overload.minArgs = 0;
        overload.maxArgs = -1;
        overload.invoke = &detail::InvokeRaw;
        overload.score = [](lua_State*, int) { return 0; };
        overload.function = detail::StoreFunction<lua_CFunction>(f);
    } else if constexpr (Traits::kMember) {
        using Args = typename Traits::Args;
        overload.minArgs = detail::RequiredArgs<Args>();
        overload.maxArgs = static_cast<int>(std::tuple_size_v<Args>);
        overload.invoke = &detail::InvokeMember<F>;
        overload.score = &detail::ScoreAll<Args>;
        overload.function = detail::StoreFunction(std::move(f));
    } else {
        using Args = typename detail::DropFirst<typename Traits::Args>::Type;
        overload.minArgs = detail::RequiredArgs<Args>();
        overload.maxArgs = static_cast<int>(std::tuple_size_v<Args>);
        overload.invoke = &detail::InvokeWithSelf<F>;
        overload.score = &detail::ScoreAll<Args>;
        overload.function = detail::StoreFunction(std::move(f));
    }
    return overload;
}

namespace detail {
// Creates the metatable and class table of a class in this interpreter (registry[tag] = meta)
// and, when `global`, the global table named after it. Idempotent: an existing one is kept.
void CreateClassTables(lua_State* L, const ClassTag* tag, const ClassTag* base, bool global);
// Chains the member tables of tag's class to those of base (base must be registered).
void SetClassBase(lua_State* L, const ClassTag* tag, const ClassTag* base);
// Sets meta[table][key] to the closure over `set` (creating the closure when `created`).
void InstallClosure(lua_State* L, const ClassTag* tag, const char* table, const std::string& key,
                    OverloadSet& set);
// meta[table][key] = the value on top of the stack (popped).
void SetClassEntry(lua_State* L, const ClassTag* tag, const char* table, const std::string& key);
}  // namespace detail

}  // namespace luabind
