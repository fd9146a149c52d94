#include "ui/UiKitTypes.h"

#include "engine/reflect/Reflect.h"
#include "engine/scene/ObjectFields.h"
#include "engine/scene/RectTransform.h"
#include "ui/TvScrollRect.h"
#include "ui/TweenTypes.h"

// The fields a content author sets on the node, by their script names. The callbacks and the
// run-time state are not saved.
TV_REFLECT(TvScrollRect, "TvScrollRect", engine::UIBehaviour) {
    using S = TvScrollRect;
    using M = S::MovementType;
    type.Enum<M>("MovementType",
                 {{"Unrestricted", M::Unrestricted}, {"Elastic", M::Elastic}, {"Clamped", M::Clamped}})
        .Property("content", &S::content, &S::SetContent)
        .Property("horizontal", &S::horizontal, &S::SetHorizontal)
        .Property("vertical", &S::vertical, &S::SetVertical)
        .Property("movementType", &S::movementType, &S::SetMovementType)
        .Property("elasticity", &S::elasticity, &S::SetElasticity)
        .Property("inertia", &S::inertia, &S::SetInertia)
        .Property("decelerationRate", &S::decelerationRate, &S::SetDecelerationRate)
        .Property("scrollSensitivity", &S::scrollSensitivity, &S::SetScrollSensitivity)
        .Property("viewport", &S::viewport, &S::SetViewport)
        .Field("DebugMode", &S::DebugMode)
        .Property("itemTemplate", &S::itemTemplate, &S::SetItemTemplate)
        .Field("itemSpace", &S::itemSpace)
        .Field("totalCount", &S::totalCount)
        .Field("itemNumber", &S::itemNumber)
        .Field("centerOnChild", &S::centerOnChild)
        .Field("padding", &S::padding);
}

void RegisterUiKitTypes(engine::TypeRegistry& registry) {
    registry.Register<TvScrollRect>();
    RegisterTweenTypes(registry);
}
