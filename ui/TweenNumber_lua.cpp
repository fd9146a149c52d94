/*
 * Binds TweenNumber for Lua scripts on top of UITweener, with its two ends, the rounding switch
 * and the number on the label.
 */
#include "luabind/engine/EngineBinding.h"
#include "ui/TweenNumber.h"

void RegisterTweenNumber(luabind::Registry& registry) {
    // The value property and both copy methods go through the label, so on a node without a Text
    // they throw std::runtime_error.
    luabind::ComponentClass<TweenNumber>(registry, "TweenNumber")
        .Base<UITweener>()
        .Doc("Counts the number on the Text of its node from `from` to `to` (whole numbers round up).")
        .Fields()
        .FieldDoc("from", "The number at the start.")
        .FieldDoc("to", "The number at the end.")
        .FieldDoc("isInteger", "Whole numbers (rounded up) instead of two decimals (default true).")
        .Property("value", &TweenNumber::value, &TweenNumber::SetValue)
        .Doc("The number the label shows (0 when it is not one); setting it writes the label.")
        .Method("SetStartToCurrentValue", &TweenNumber::SetStartToCurrentValue)
        .Doc("", "from = value.")
        .Method("SetEndToCurrentValue", &TweenNumber::SetEndToCurrentValue)
        .Doc("", "to = value.");
}
