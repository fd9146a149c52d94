/*
 * Puts the UI kit's component types into the type registry that the caller passes in. Each type
 * registered by name here has a matching reflection declaration above the function, and the tween
 * types come in through RegisterTweenTypes. A new component therefore needs its header, a
 * declaration and a Register call.
 */
#include "ui/UiKitTypes.h"

#include "engine/reflect/Reflect.h"
#include "engine/scene/RectTransform.h"
#include "ui/CanvasScaleControl.h"
#include "ui/ImageSwitcher.h"
#include "ui/NodeBar.h"
#include "ui/SimpleToggle.h"
#include "ui/SimpleToggleGroup.h"
#include "ui/SpriteSwitcher.h"
#include "ui/TvCarousel.h"
#include "ui/TvCarouselItem.h"
#include "ui/TvEmpty4Raycast.h"
#include "ui/TvGuideHelper.h"
#include "ui/TvItemCloner.h"
#include "ui/TvScrollRect.h"
#include "ui/TvShadow.h"
#include "ui/TvSpriteSheet.h"
#include "ui/TvToggle.h"
#include "ui/TvToggleGroup.h"
#include "ui/TvTriggerCallback.h"
#include "ui/TweenTypes.h"
#include "ui/TypeWriterEffect.h"
#include "ui/UIEventListener.h"

// Each class is described beside it; this is the list.
TV_REFLECT_DECLARE(TvScrollRect);

// The order of these declarations doesn't set the order of registration, which follows the calls
// in the function below.
TV_REFLECT_DECLARE(UIEventListener);
TV_REFLECT_DECLARE(TvEmpty4Raycast);
TV_REFLECT_DECLARE(TvToggleGroup);
TV_REFLECT_DECLARE(TvToggle);
TV_REFLECT_DECLARE(SimpleToggleGroup);
TV_REFLECT_DECLARE(SimpleToggle);
TV_REFLECT_DECLARE(TvGuideHelper);
TV_REFLECT_DECLARE(TypeWriterEffect);
TV_REFLECT_DECLARE(NodeBar);
TV_REFLECT_DECLARE(SpriteSwitcher);
TV_REFLECT_DECLARE(ImageSwitcher);
TV_REFLECT_DECLARE(TvSpriteSheet);
TV_REFLECT_DECLARE(CanvasScaleControl);
TV_REFLECT_DECLARE(TvItemCloner);
TV_REFLECT_DECLARE(TvShadow);
TV_REFLECT_DECLARE(TvTriggerCallback);
TV_REFLECT_DECLARE(TvCarousel);
TV_REFLECT_DECLARE(TvCarouselItem);

// Keeps no state of its own: everything goes into the registry argument.
void RegisterUiKitTypes(engine::TypeRegistry& registry) {
    registry.Register<TvScrollRect>();
    // The tweens are registered as a group by this helper, which is why none of them appears in
    // the declarations above.
    RegisterTweenTypes(registry);
    registry.Register<UIEventListener>();
    registry.Register<TvEmpty4Raycast>();
    registry.Register<TvToggleGroup>();
    registry.Register<TvToggle>();
    registry.Register<SimpleToggleGroup>();
    registry.Register<SimpleToggle>();
    registry.Register<TvGuideHelper>();
    registry.Register<TypeWriterEffect>();
    registry.Register<NodeBar>();
    registry.Register<SpriteSwitcher>();
    registry.Register<ImageSwitcher>();
    registry.Register<TvSpriteSheet>();
    registry.Register<CanvasScaleControl>();
    registry.Register<TvItemCloner>();
    registry.Register<TvShadow>();
    registry.Register<TvTriggerCallback>();
    // The item type is registered ahead of its carousel, the reverse of the declarations.
    registry.Register<TvCarouselItem>();
    registry.Register<TvCarousel>();
}
