/*
 * Binds the reel to Lua with UITweener as its base. The shared tween members come through that
 * base, and the reel's own parts are described here.
 */
#include "engine/scene/Transform.h"
#include "luabind/Delegate.h"
#include "luabind/engine/EngineBinding.h"
#include "ui/TweenScrollItem.h"

void RegisterTweenScrollItem(luabind::Registry& registry) {
    // Positions in items count from 1, as Lua tables do, while the index given to onChange counts
    // from 0: a handler looking up row data in a Lua array adds 1.
    luabind::ComponentClass<TweenScrollItem>(registry, "TweenScrollItem")
        .Base<UITweener>()
        .Doc("A reel: its items scroll down by scrollCount items, each wrapping to the top with a new index.")
        .Fields()
        .FieldDoc("from", "Local position of the bottom slot (x and z shared by every item).")
        .FieldDoc("scrollCount", "How many items the reel advances over the whole tween.")
        .FieldDoc("space", "Gap between items.")
        .FieldDoc("itemSize", "Item height.")
        .FieldDoc("items", "The item transforms, item 1 at the top of the reel.")
        .Field("onChange", &TweenScrollItem::onChange)
        .Doc("Called as onChange(item, index) when an item gets a new index (counting from 0).")
        .Method("PlayForward", [](TweenScrollItem& self) { self.PlayForward(); })
        .Doc("", "Spins from the start of the step count; a reel without items does not play.");
}
