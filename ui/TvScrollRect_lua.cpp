/*
 * Makes TvScrollRect usable from Lua and gives the script reference its text. A script fills in
 * the fields, calls RefreshList to build and bind the pool, and is then called back through
 * createCallback, changeCallback and onCenter as items are made, rebound and centred. The index
 * bases differ across that loop: RefreshList takes a zero-based index, while the callbacks and
 * Next/Previous give one-based ones. A script that wants item 5 from changeCallback at the top
 * therefore calls RefreshList(4).
 */
#include <optional>
#include <utility>

#include "engine/scene/Node.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/EventData.h"
#include "luabind/LuaBind.h"
#include "ui/ScriptCallback.h"
#include "ui/TvScrollRect.h"

void RegisterTvScrollRect(luabind::Registry& registry) {
    using S = TvScrollRect;
    using PointerEvent = engine::PointerEventData;
    // Only the type is checked by the compiler here. The descriptions that follow find their
    // target through plain strings, so renaming the enum or an enumerator in the header means
    // changing these strings by hand.
    luabind::Enum<S::MovementType>(registry);
    // The empty member name attaches the text to the enum as a whole.
    registry.DescribeMember("MovementType", "", "What a TvScrollRect's content does at its edges.");
    registry.DescribeMember("MovementType", "Unrestricted", "It may move anywhere.");
    registry.DescribeMember("MovementType", "Elastic", "It may be pulled past an edge and springs back.");
    registry.DescribeMember("MovementType", "Clamped", "It never leaves its bounds.");
    luabind::Class<S> cls(registry, "TvScrollRect");
    cls.Doc(
        "The recycling scroll view: drags, flicks and wheels its content and keeps a small pool "
        "of items that it rebinds as they scroll.");
    // UIBehaviour is the one base named to the binding. The drag, scroll, canvas and layout
    // interfaces are not, so their methods are bound directly on this class below.
    cls.BaseIfBound<engine::UIBehaviour>();
    // Two of the lambdas in this chain and the next are required. RefreshList's default argument
    // is not part of a member pointer, so its lambda turns an omitted topIdx into -1, which
    // rebinds the items and keeps the current top index. SetNormalizedPosition is overloaded, and
    // its lambda picks the two-axis form. Next and Previous only store a destination, which
    // CenterStep ignores until the pool exists, so RefreshList has to come first.
    cls.Method("Rebuild", [](S& self, engine::CanvasUpdate stage) { self.Rebuild(stage); })
        .Doc("stage", "At the post-layout stage: measures the bounds and takes them as the last reported.")
        .Method("LayoutComplete", &S::LayoutComplete)
        .Doc("Nothing.")
        .Method("GraphicUpdateComplete", &S::GraphicUpdateComplete)
        .Doc("Nothing.")
        .Method("IsActive", [](const S& self) { return self.IsActive(); })
        .Doc("Active and enabled with a content: without one, input and the frame step do nothing.")
        .Method("StopMovement", &S::StopMovement)
        .Doc("Velocity (0, 0): a coasting list stops where it is.")
        .Method("OnScroll", [](S& self, PointerEvent& data) { self.OnScroll(data); })
        .Doc("eventData: PointerEventData", "Moves by the wheel delta times scrollSensitivity; never coasts.")
        .Method("OnInitializePotentialDrag",
                [](S& self, PointerEvent& data) { self.OnInitializePotentialDrag(data); })
        .Doc("eventData: PointerEventData", "A left press: stops a coasting list.")
        .Method("OnBeginDrag", [](S& self, PointerEvent& data) { self.OnBeginDrag(data); })
        .Doc("eventData: PointerEventData", "A left drag starts: the content follows the pointer from here.")
        .Method("OnEndDrag", [](S& self, PointerEvent& data) { self.OnEndDrag(data); })
        .Doc("eventData: PointerEventData", "The drag ends; the list coasts or springs back from here.")
        .Method("OnDrag", [](S& self, PointerEvent& data) { self.OnDrag(data); })
        .Doc("eventData: PointerEventData",
             "Moves the content with the pointer, with resistance past an elastic edge.")
        .Method("CalculateLayoutInputHorizontal", &S::CalculateLayoutInputHorizontal)
        .Doc("Nothing.")
        .Method("CalculateLayoutInputVertical", &S::CalculateLayoutInputVertical)
        .Doc("Nothing.")
        .Method("SetLayoutHorizontal", &S::SetLayoutHorizontal)
        .Doc("Clears the driven-rect tracker.")
        .Method("SetLayoutVertical", &S::SetLayoutVertical)
        .Doc("Measures the view and content bounds (the content not grown to the view).")
        .Method("Next", &S::Next)
        .Doc(
            "Sets the item after the centred one as the destination; returns its index (at most totalCount).")
        .Method("Previous", &S::Previous)
        .Doc("Sets the item before the centred one as the destination; returns its index (at least 1).")
        .Method("RefreshList",
                [](S& self, std::optional<int> topIdx) { self.RefreshList(topIdx.value_or(-1)); })
        .Doc(
            "topIdx?: integer",
            "Builds the pool on first use, jumps so data index topIdx (zero-based) heads the view, sizes the "
            "content for totalCount and rebinds every item. Raises an error, making nothing, for a missing "
            "or "
            "unfit template, content or viewport, or a pool over 10000 items.")
        .Method("handleScrollRectValueChange", &S::handleScrollRectValueChange)
        .Doc("value: Vector2", "The recycling step (the value is ignored); the list runs it when it moves.");

    // Raised when the centred index changes, and again after a RefreshList, which resets the
    // remembered index to -1. For example, with one 100-high item per line, no gap or padding, a
    // 300-high view and the content at y = 200, the centre lies at -350; that is index 3, and the
    // script receives 4.
    ui_lua::BindCallback<&S::onCenter, S, int>(cls, "onCenter");
    // Called from init while the pool is being built, so a script assigns it before its first
    // RefreshList. The number is a pool slot, not a data index.
    ui_lua::BindCallback<&S::createCallback, S, engine::Node*, int>(cls, "createCallback");
    // The same node returns with other data: in a pool of 6, the clone made as slot 2 is bound to
    // item 2 and later to item 8, so the script must set everything that varies. RefreshList calls
    // this before activating the item and BindItem after, so the callback cannot count on the item
    // being active. Slots past totalCount are hidden without a call.
    ui_lua::BindCallback<&S::changeCallback, S, engine::Node*, int>(cls, "changeCallback");
    // The configuration, as templates save it (UiKitTypes.cpp); the run-time members below.
    cls.Fields()
        .Property("velocity", &S::velocity, &S::SetVelocity)
        .Doc("The content's velocity, in local units per second.")
        .Property("normalizedPosition", &S::normalizedPosition,
                  [](S& self, glm::vec2 value) { self.SetNormalizedPosition(value); })
        .Doc("(horizontal, vertical) normalized position; set x first, then y.")
        .Property("horizontalNormalizedPosition", &S::horizontalNormalizedPosition,
                  &S::SetHorizontalNormalizedPosition)
        .Doc(
            "0 with the content's left edge at the view's, 1 at its right; a move of 0.01 or less is "
            "ignored.")
        .Property("verticalNormalizedPosition", &S::verticalNormalizedPosition,
                  &S::SetVerticalNormalizedPosition)
        .Doc(
            "0 with the content's bottom at the view's bottom, 1 at its top; a move of 0.01 or less is "
            "ignored.")
        .Property("minWidth", &S::minWidth)
        .Doc("The layout answer: -1.")
        .Property("preferredWidth", &S::preferredWidth)
        .Doc("The layout answer: -1.")
        .Property("flexibleWidth", &S::flexibleWidth)
        .Doc("The layout answer: -1 unless changed in C++.")
        .Property("minHeight", &S::minHeight)
        .Doc("The layout answer: -1.")
        .Property("preferredHeight", &S::preferredHeight)
        .Doc("The layout answer: -1.")
        .Property("flexibleHeight", &S::flexibleHeight)
        .Doc("The layout answer: -1.")
        .Property("layoutPriority", &S::layoutPriority)
        .Doc("The layout answer: -1.");
    // The reflected fields and the callbacks, in the order the reference lists them.
    static constexpr std::pair<const char*, const char*> kMemberDocs[] = {
        {"onCenter", "onCenter(index): the item now at the view centre (one-based)."},
        {"createCallback", "createCallback(item, slot): each pooled clone as it is made (one-based slot)."},
        {"changeCallback", "changeCallback(item, index): an item bound to data index (one-based)."},
        {"content", "The moving child; without it the list does nothing."},
        {"horizontal", "Content may move along x (default false)."},
        {"vertical", "Content may move along y (default true)."},
        {"movementType", "Unrestricted, Elastic (the default) or Clamped: what happens at the edges."},
        {"elasticity", "Seconds the elastic return takes to settle (default 0.1)."},
        {"inertia", "The content coasts after release (default true)."},
        {"decelerationRate", "Fraction of the velocity left after one second of coasting (default 0.135)."},
        {"scrollSensitivity", "Multiplier of wheel deltas (default 1)."},
        {"viewport", "The clipping rect; empty means the list's own rect."},
        {"DebugMode", "Stored only."},
        {"itemTemplate", "The node (or node template) cloned for each pooled item; needs a UI rect."},
        {"itemSpace", "Gap between items: x between columns, y between rows."},
        {"totalCount", "Number of data items; call RefreshList after changing it."},
        {"itemNumber", "Items per line across the list (at least 1)."},
        {"centerOnChild", "At rest, glide until the nearest item sits in the view centre."},
        {"padding", "Leading margin of the grid (the component across the list is computed)."},
    };
    // The defaults quoted in these texts, and the 10000 in RefreshList's, are copies of values in
    // the header and must be changed together with them. For padding, init overwrites the
    // component across the list to centre the lines: three 100-wide items with gaps of 10 in a
    // 340-wide view get (340 - 300 - 20) / 2 = 10. A new totalCount affects recycling at once, but
    // the content keeps its old length until RefreshList runs resetContent.
    for (const auto& [member, description] : kMemberDocs) {
        cls.FieldDoc(member, description);
    }
}
