/*
 * Makes the fill-amount tween known to the engine's type registry and binds its fields, its value
 * property and its two copy methods to Lua. OnUpdate is not bound, so a script steps the tween by
 * writing value.
 */
#include "engine/reflect/Reflect.h"
#include "engine/ui/Image.h"
#include "luabind/LuaBind.h"
#include "luabridge/TweenFillAmount.h"

TV_REFLECT_DECLARE(TvFramework::TweenFillAmount);

namespace TvFramework {

void RegisterTweenFillAmount(luabind::Registry& registry) {
    // Templates and AddComponent find the type by name; Register is idempotent.
    engine::TypeRegistry::Global().Register<TweenFillAmount>();
    luabind::Class<TweenFillAmount> cls(registry, "TweenFillAmount");
    cls.Doc("A tween of the fill amount of the Image on its node: value = from*(1-f) + to*f.");
    // The lookup leaves one value on the Lua stack, nil when Behaviour is not bound in this
    // interpreter. The answer is saved before the pop, which restores the stack height before Base
    // is declared.
    luabind::PushClassMetatable(registry.state(), &luabind::TagOf<engine::Behaviour>());
    const bool behaviourBound = !lua_isnil(registry.state(), -1);
    lua_pop(registry.state(), 1);
    if (behaviourBound) {
        cls.Base<engine::Behaviour>();
    }
    cls.Fields()
        .FieldDoc("from", "The fill amount at the start of the tween.")
        .FieldDoc("to", "The fill amount at its end.")
        .Property("value", &TweenFillAmount::value, &TweenFillAmount::SetValue)
        .Doc("The fill amount of the Image on the same node.")
        .Method("SetStartToCurrentValue", &TweenFillAmount::SetStartToCurrentValue)
        .Doc("", "Copies value into from.")
        .Method("SetEndToCurrentValue", &TweenFillAmount::SetEndToCurrentValue)
        .Doc("", "Copies value into to.");
}

}  // namespace TvFramework
