/*
 * Binds TweenFillAmount for Lua scripts on top of UITweener. Scripts can set the two ends directly
 * or copy the image's present fill into either of them.
 */
#include "engine/ui/Image.h"
#include "luabind/engine/EngineBinding.h"
#include "ui/TweenFillAmount.h"

namespace TvFramework {

void RegisterTweenFillAmount(luabind::Registry& registry) {
    // The value property has no stored copy behind it: its getter asks the image, and its setter
    // writes to the image without touching from or to.
    luabind::ComponentClass<TweenFillAmount>(registry, "TweenFillAmount")
        .Base<UITweener>()
        .Doc("A tween of the fill amount of the Image on its node: value = from*(1-f) + to*f.")
        .Fields()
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
