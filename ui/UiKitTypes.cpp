#include "ui/UiKitTypes.h"

#include "engine/reflect/Reflect.h"
#include "engine/scene/RectTransform.h"
#include "ui/TvScrollRect.h"
#include "ui/TweenTypes.h"

// Each class is described beside it; this is the list.
TV_REFLECT_DECLARE(TvScrollRect);

void RegisterUiKitTypes(engine::TypeRegistry& registry) {
    registry.Register<TvScrollRect>();
    RegisterTweenTypes(registry);
}
