/*
 * Binds the tween components to Lua, with the help text for each entry. RegisterTweenPackage is
 * the way in: it binds the enums, the callback delegates and the UITweener base, then runs the
 * five concrete tweens through one template that supplies their shared from, to and value. Each
 * concrete tween then chains on its own static Begin and, where it has one, an extra field
 * description. TweenPackageClasses lists the names that belong to the package; it is written by
 * hand, so a type added to the bindings needs an entry there as well.
 */
#include <optional>

#include "engine/math/Quaternion.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "luabind/Delegate.h"
#include "luabind/engine/EngineBinding.h"
#include "ui/TweenAlpha.h"
#include "ui/TweenColor.h"
#include "ui/TweenPackage.h"
#include "ui/TweenPosition.h"
#include "ui/TweenRotation.h"
#include "ui/TweenScale.h"

namespace {

// Binds what the concrete tweens share. A Doc call describes the entry just before it, so the two
// must move together: classes, fields and properties take one text, methods take a signature and
// then a text.
void BindBase(luabind::Registry& registry) {
    using T = UITweener;
    // The three enum calls pass no script name, while the delegates below are given theirs as a
    // string.
    luabind::Enum<T::Method>(registry);
    luabind::Enum<T::Style>(registry);
    luabind::Enum<T::Direction>(registry);
    luabind::BindDelegate<void()>(registry, "TweenCallback");
    // The reel's onChange(item, index).
    luabind::BindDelegate<void(engine::Transform*, int)>(registry, "TweenItemCallback");
    // FieldDoc picks its field by string, which the compiler doesn't check against the members of
    // T, so renaming a field means changing the text here too. Properties given just a getter,
    // such as direction, have no setter bound. Play takes an optional because a bare call must
    // mean forwards: empty becomes true, and only an explicit false plays backwards.
    luabind::ComponentClass<T>(registry, "UITweener")
        .Base<engine::Behaviour>()
        .Doc("The base of every tween: duration, delay, style, easing, direction and finished callbacks.")
        .Fields()
        .FieldDoc("method",
                  "The easing: Linear, EaseIn, EaseOut, EaseInOut, BounceIn, BounceOut (TweenMethod).")
        .FieldDoc("style", "Once (then onFinished), Loop or PingPong (TweenStyle).")
        .FieldDoc("animationCurve", "Applied after the easing; the default is the line 0..1.")
        .FieldDoc("ignoreTimeScale",
                  "Runs on real time, so it plays while Time.timeScale is 0 (default true).")
        .FieldDoc("delay", "Seconds from the start of a play before the factor moves.")
        .FieldDoc("duration", "Seconds from one end to the other.")
        .FieldDoc("steeperCurves", "Sharper EaseIn/EaseOut/EaseInOut.")
        .FieldDoc("tweenGroup", "The number a TweenGroup collects by.")
        .Field("onFinished", &T::onFinished)
        .Doc("Called when a Once play reaches its end (a TweenCallback: + and - combine).")
        .Property("tweenFactor", &T::tweenFactor, &T::SetTweenFactor)
        .Doc("The factor before easing, 0..1.")
        .Property("amountPerDelta", [](T& self) { return self.amountPerDelta(); })
        .Doc("Factor per second, negative when playing backwards.")
        .Property("direction", [](T& self) { return self.direction(); })
        .Doc("Forward or Reverse (TweenDirection).")
        .StaticProperty("current", [] { return UITweener::current(); })
        .Doc("The tween whose onFinished callbacks are running, or nil.")
        .Method("Play", [](T& self, std::optional<bool> forward) { self.Play(forward.value_or(true)); })
        .Doc("forward?: boolean", "Plays forwards (default) or backwards from where it is.")
        .Method("PlayForward", [](T& self) { self.PlayForward(); })
        .Doc("", "Plays towards the end.")
        .Method("PlayReverse", [](T& self) { self.PlayReverse(); })
        .Doc("", "Plays towards the start.")
        .Method("ResetToBeginning", [](T& self) { self.ResetToBeginning(); })
        .Doc("", "Shows the start of the current direction; the next play waits the delay again.")
        .Method("Toggle", &T::Toggle)
        .Doc("", "Plays towards the end it is not at.")
        .Method("Stop", &T::Stop)
        .Doc("", "Stops where it is, without onFinished.")
        .Method("Sample", &T::Sample)
        .Doc("factor: number, isFinished: boolean", "Shows the value at factor without playing.")
        .Method("SetStartToCurrentValue", [](T& self) { self.SetStartToCurrentValue(); })
        .Doc("", "Copies the current value into from.")
        .Method("SetEndToCurrentValue", [](T& self) { self.SetEndToCurrentValue(); })
        .Doc("", "Copies the current value into to.")
        .Method("SetOnFinished", &T::SetOnFinished)
        .Doc("callback: function", "Makes callback the only finished callback.")
        .Method("AddOnFinished", &T::AddOnFinished)
        .Doc("callback: function", "Adds a finished callback.")
        .Method("RemoveOnFinished", &T::RemoveOnFinished)
        .Doc("callback: function", "Removes the most recent finished callback equal to it.");
}

// The common shape of a ready-made tween: from, to, value and Begin.
template <typename T, typename V>
luabind::Class<T> BindValueTween(luabind::Registry& registry, const char* name, const char* what) {
    luabind::Class<T> cls = luabind::ComponentClass<T>(registry, name);
    // T is a template parameter, so cls has a dependent type and the word template is needed
    // before Base; without it the < would parse as less-than. V is the type of value alone: from
    // and to are described by name and keep whatever type the component gives them.
    cls.template Base<UITweener>()
        .Doc(what)
        .Fields()
        .FieldDoc("from", "The value at the start.")
        .FieldDoc("to", "The value at the end.")
        .Property(
            "value", [](T& self) -> V { return self.value(); },
            [](T& self, const V& value) { self.SetValue(value); })
        .Doc("The current value on the node.");
    // Handed back so that the caller can go on chaining the entries that only its own tween has.
    return cls;
}

}  // namespace

void RegisterTweenPackage(luabind::Registry& registry) {
    // Comes first because each of the five bindings below names UITweener as its base.
    BindBase(registry);
    BindValueTween<TweenPosition, glm::vec3>(registry, "TweenPosition",
                                             "Moves its node: local position, or world with worldSpace.")
        .FieldDoc("worldSpace", "Tween the world position instead of the local one.")
        .StaticMethod("Begin",
                      [](engine::Node* go, float duration, glm::vec3 pos, std::optional<bool> worldSpace) {
                          // A function pointer carries no default arguments, so the optional last
                          // parameter is resolved here: Begin(go, 0.5, pos) from a script arrives
                          // as Begin(go, 0.5, pos, false), a local move.
                          return TweenPosition::Begin(go, duration, pos, worldSpace.value_or(false));
                      })
        .Doc("go: Node, duration: number, pos: Vector3, worldSpace?: boolean -> TweenPosition",
             "The node's position tween (added if missing), from where it is to pos; 0 s puts it there.");
    // Begin is bound directly, with no wrapper to fill in gaps, so its three parameters are all
    // part of the script call.
    BindValueTween<TweenScale, glm::vec3>(registry, "TweenScale", "Scales its node (local scale).")
        .StaticMethod("Begin", &TweenScale::Begin)
        .Doc("go: Node, duration: number, scale: Vector3 -> TweenScale",
             "The node's scale tween, from its scale to scale.");
    // Two representations meet here: value and the rot argument of Begin are quaternions, while
    // the tween itself is described as running between Euler angles. A script shouldn't copy value
    // straight into from or to.
    BindValueTween<TweenRotation, glm::quat>(registry, "TweenRotation",
                                             "Turns its node between Euler angles (degrees), local rotation.")
        .FieldDoc("quaternionLerp", "Take the shortest way instead of turning each angle in full.")
        .StaticMethod("Begin", &TweenRotation::Begin)
        .Doc("go: Node, duration: number, rot: Quaternion -> TweenRotation",
             "The node's rotation tween, from its rotation to rot.");
    BindValueTween<TweenAlpha, float>(registry, "TweenAlpha",
                                      "Fades the CanvasGroup on its node, or else its Graphic's alpha.")
        .StaticMethod("Begin", &TweenAlpha::Begin)
        .Doc("go: Node, duration: number, alpha: number -> TweenAlpha", "The node's alpha tween, to alpha.");
    // The setter takes a whole engine::Color, so changing one channel from a script means reading
    // value, editing it and assigning it back.
    BindValueTween<TweenColor, engine::Color>(registry, "TweenColor", "Tints the Graphic on its node.")
        .StaticMethod("Begin", &TweenColor::Begin)
        .Doc("go: Node, duration: number, color: Color -> TweenColor", "The node's colour tween, to color.");
}

// Holds eleven names: six classes, three enums and two delegates. The delegate and class names
// must match the strings passed to the bindings above.
const std::vector<std::string>& TweenPackageClasses() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls give the same vector.
    static const std::vector<std::string> names{
        "UITweener",   "TweenPosition", "TweenScale",     "TweenRotation", "TweenAlpha",       "TweenColor",
        "TweenMethod", "TweenStyle",    "TweenDirection", "TweenCallback", "TweenItemCallback"};
    return names;
}
