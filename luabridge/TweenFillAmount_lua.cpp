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
    luabind::PushClassMetatable(registry.state(), &luabind::TagOf<engine::Behaviour>());
    const bool behaviourBound = !lua_isnil(registry.state(), -1);
    lua_pop(registry.state(), 1);
    if (behaviourBound) {
        cls.Base<engine::Behaviour>();
    }
    cls.Field("from", &TweenFillAmount::from)
        .Field("to", &TweenFillAmount::to)
        .Property("value", &TweenFillAmount::value, &TweenFillAmount::SetValue)
        .Method("SetStartToCurrentValue", &TweenFillAmount::SetStartToCurrentValue)
        .Method("SetEndToCurrentValue", &TweenFillAmount::SetEndToCurrentValue);
}

}  // namespace TvFramework
