#include "ui/TweenTypes.h"

#include "cinematics/curves/Curve.h"
#include "engine/reflect/Reflect.h"
#include "engine/scene/ObjectFields.h"
#include "engine/scene/Transform.h"
#include "ui/TvGameAnimator.h"
#include "ui/TvTweenDirector.h"
#include "ui/TweenAlpha.h"
#include "ui/TweenColor.h"
#include "ui/TweenCurve.h"
#include "ui/TweenFillAmount.h"
#include "ui/TweenGroup.h"
#include "ui/TweenNumber.h"
#include "ui/TweenPosition.h"
#include "ui/TweenRotation.h"
#include "ui/TweenScale.h"
#include "ui/TweenScrollItem.h"

// What content sets on a tween; the play state and the callbacks are not saved.
TV_REFLECT(UITweener, "UITweener", engine::Behaviour) {
    using T = UITweener;
    using M = T::Method;
    using S = T::Style;
    using D = T::Direction;
    type.Enum<M>("TweenMethod", {{"Linear", M::Linear},
                                 {"EaseIn", M::EaseIn},
                                 {"EaseOut", M::EaseOut},
                                 {"EaseInOut", M::EaseInOut},
                                 {"BounceIn", M::BounceIn},
                                 {"BounceOut", M::BounceOut}})
        .Enum<S>("TweenStyle", {{"Once", S::Once}, {"Loop", S::Loop}, {"PingPong", S::PingPong}})
        .Enum<D>("TweenDirection", {{"Reverse", D::Reverse}, {"Toggle", D::Toggle}, {"Forward", D::Forward}})
        .Field("method", &T::method)
        .Field("style", &T::style)
        .Field("animationCurve", &T::animationCurve)
        .Field("ignoreTimeScale", &T::ignoreTimeScale)
        .Field("delay", &T::delay)
        .Field("duration", &T::duration)
        .Field("steeperCurves", &T::steeperCurves)
        .Field("tweenGroup", &T::tweenGroup);
}

TV_REFLECT(TweenPosition, "TweenPosition", UITweener) {
    type.Field("from", &TweenPosition::from)
        .Field("to", &TweenPosition::to)
        .Field("worldSpace", &TweenPosition::worldSpace);
}

TV_REFLECT(TweenScale, "TweenScale", UITweener) {
    type.Field("from", &TweenScale::from).Field("to", &TweenScale::to);
}

TV_REFLECT(TweenRotation, "TweenRotation", UITweener) {
    type.Field("from", &TweenRotation::from)
        .Field("to", &TweenRotation::to)
        .Field("quaternionLerp", &TweenRotation::quaternionLerp);
}

TV_REFLECT(TweenAlpha, "TweenAlpha", UITweener) {
    type.Field("from", &TweenAlpha::from).Field("to", &TweenAlpha::to);
}

TV_REFLECT(TweenColor, "TweenColor", UITweener) {
    type.Field("from", &TweenColor::from).Field("to", &TweenColor::to);
}

TV_REFLECT(TvFramework::TweenFillAmount, "TweenFillAmount", UITweener) {
    type.Field("from", &TvFramework::TweenFillAmount::from).Field("to", &TvFramework::TweenFillAmount::to);
}

TV_REFLECT(TweenNumber, "TweenNumber", UITweener) {
    type.Field("from", &TweenNumber::from)
        .Field("to", &TweenNumber::to)
        .Field("isInteger", &TweenNumber::isInteger);
}

TV_REFLECT(TweenCurve, "TweenCurve", UITweener) {
    type.Field("curve", &TweenCurve::curve)
        .Field("lookAtTarget", &TweenCurve::lookAtTarget)
        .Field("lookAtDirection", &TweenCurve::lookAtDirection)
        .Field("softLook", &TweenCurve::softLook)
        .Field("lookStrength", &TweenCurve::lookStrength);
}

TV_REFLECT(TweenScrollItem, "TweenScrollItem", UITweener) {
    type.Field("from", &TweenScrollItem::from)
        .Field("scrollCount", &TweenScrollItem::scrollCount)
        .Field("space", &TweenScrollItem::space)
        .Field("itemSize", &TweenScrollItem::itemSize)
        .Field("items", &TweenScrollItem::items);
}

TV_REFLECT(TweenGroup, "TweenGroup", engine::Behaviour) {
    type.Field("tweenGroup", &TweenGroup::tweenGroup)
        .Field("children", &TweenGroup::children, engine::FieldFlags::Transient);
}

// Scripts do not reach the director; templates may hold one with its actor.
TV_REFLECT(TvTweenDirector, "TvTweenDirector", engine::Behaviour) {
    type.Field("m_actor", &TvTweenDirector::m_actor, engine::FieldFlags::ScriptHidden);
}

TV_REFLECT(TvGameAnimator, "TvGameAnimator", engine::Behaviour) {}

void RegisterTweenTypes(engine::TypeRegistry& registry) {
    registry.Register<UITweener>();
    registry.Register<TweenPosition>();
    registry.Register<TweenScale>();
    registry.Register<TweenRotation>();
    registry.Register<TweenAlpha>();
    registry.Register<TweenColor>();
    registry.Register<TvFramework::TweenFillAmount>();
    registry.Register<TweenNumber>();
    registry.Register<TweenCurve>();
    registry.Register<TweenScrollItem>();
    registry.Register<TweenGroup>();
    registry.Register<TvTweenDirector>();
    registry.Register<TvGameAnimator>();
}
