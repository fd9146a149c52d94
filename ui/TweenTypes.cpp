/*
 * Enters the tween base, the tweens, the director and the animator in the engine's type registry.
 * Each type appears twice, first in a reflection declaration and then in a Register call, so a new
 * one needs both lines and its header.
 */
#include "ui/TweenTypes.h"

#include "engine/reflect/Reflect.h"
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

TV_REFLECT_DECLARE(UITweener);
TV_REFLECT_DECLARE(TweenPosition);
TV_REFLECT_DECLARE(TweenScale);
TV_REFLECT_DECLARE(TweenRotation);
TV_REFLECT_DECLARE(TweenAlpha);
TV_REFLECT_DECLARE(TweenColor);
// Lives in a namespace, unlike the other types here, so both lists spell out its qualified name.
TV_REFLECT_DECLARE(TvFramework::TweenFillAmount);
TV_REFLECT_DECLARE(TweenNumber);
TV_REFLECT_DECLARE(TweenCurve);
TV_REFLECT_DECLARE(TweenScrollItem);
TV_REFLECT_DECLARE(TweenGroup);
TV_REFLECT_DECLARE(TvTweenDirector);
TV_REFLECT_DECLARE(TvGameAnimator);

void RegisterTweenTypes(engine::TypeRegistry& registry) {
    // Abstract, as OnUpdate is pure virtual; its reflection holds the fields tweens share, such as
    // delay and duration.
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
