#include <optional>

#include "engine/scene/Node.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/EventData.h"
#include "luabind/LuaBind.h"
#include "ui/ScriptCallback.h"
#include "ui/TvScrollRect.h"

void RegisterTvScrollRect(luabind::Registry& registry) {
    using S = TvScrollRect;
    using PointerEvent = engine::PointerEventData;
    luabind::Class<S> cls(registry, "TvScrollRect");
    cls.BaseIfBound<engine::UIBehaviour>();
    cls.Method("Rebuild", [](S& self, engine::CanvasUpdate stage) { self.Rebuild(stage); })
        .Method("LayoutComplete", &S::LayoutComplete)
        .Method("GraphicUpdateComplete", &S::GraphicUpdateComplete)
        .Method("IsActive", [](const S& self) { return self.IsActive(); })
        .Method("StopMovement", &S::StopMovement)
        .Method("OnScroll", [](S& self, PointerEvent& data) { self.OnScroll(data); })
        .Method("OnInitializePotentialDrag",
                [](S& self, PointerEvent& data) { self.OnInitializePotentialDrag(data); })
        .Method("OnBeginDrag", [](S& self, PointerEvent& data) { self.OnBeginDrag(data); })
        .Method("OnEndDrag", [](S& self, PointerEvent& data) { self.OnEndDrag(data); })
        .Method("OnDrag", [](S& self, PointerEvent& data) { self.OnDrag(data); })
        .Method("CalculateLayoutInputHorizontal", &S::CalculateLayoutInputHorizontal)
        .Method("CalculateLayoutInputVertical", &S::CalculateLayoutInputVertical)
        .Method("SetLayoutHorizontal", &S::SetLayoutHorizontal)
        .Method("SetLayoutVertical", &S::SetLayoutVertical)
        .Method("Next", &S::Next)
        .Method("Previous", &S::Previous)
        .Method("RefreshList",
                [](S& self, std::optional<int> topIdx) { self.RefreshList(topIdx.value_or(-1)); })
        .Method("handleScrollRectValueChange", &S::handleScrollRectValueChange);

    ui_lua::BindCallback<&S::onCenter, S, int>(cls, "onCenter");
    ui_lua::BindCallback<&S::createCallback, S, engine::Node*, int>(cls, "createCallback");
    ui_lua::BindCallback<&S::changeCallback, S, engine::Node*, int>(cls, "changeCallback");
    // The configuration, as templates save it (UiKitTypes.cpp); the run-time members below.
    cls.Fields()
        .Property("velocity", &S::velocity, &S::SetVelocity)
        .Property("normalizedPosition", &S::normalizedPosition,
                  [](S& self, glm::vec2 value) { self.SetNormalizedPosition(value); })
        .Property("horizontalNormalizedPosition", &S::horizontalNormalizedPosition,
                  &S::SetHorizontalNormalizedPosition)
        .Property("verticalNormalizedPosition", &S::verticalNormalizedPosition,
                  &S::SetVerticalNormalizedPosition)
        .Property("minWidth", &S::minWidth)
        .Property("preferredWidth", &S::preferredWidth)
        .Property("flexibleWidth", &S::flexibleWidth)
        .Property("minHeight", &S::minHeight)
        .Property("preferredHeight", &S::preferredHeight)
        .Property("flexibleHeight", &S::flexibleHeight)
        .Property("layoutPriority", &S::layoutPriority);
}
