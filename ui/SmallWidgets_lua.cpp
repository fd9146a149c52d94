// The small widgets scripts can reach: TypeWriterEffect, NodeBar and SpriteSwitcher. Their
// configuration is bound from the reflected descriptions (Fields); the rest of the small widgets
// are configured on nodes only.
#include <string>

#include "engine/scene/Node.h"
#include "luabind/LuaBind.h"
#include "ui/NodeBar.h"
#include "ui/SpriteSwitcher.h"
#include "ui/TypeWriterEffect.h"

void RegisterTypeWriterEffect(luabind::Registry& registry) {
    using T = TypeWriterEffect;
    luabind::Class<T> cls(registry, "TypeWriterEffect");
    cls.Doc("Reveals a label's text token by token; a colour run is one token.");
    cls.BaseIfBound<engine::Behaviour>();
    // The lambda fixes the script's call to exactly one string, independent of how the C++ method
    // is declared.
    cls.Method("SetText", [](T& self, const std::string& text) { self.SetText(text); })
        .Doc("text: string", "Cuts text into tokens (a colour run is one) and starts the reveal.")
        .Method("IsActive", &T::IsActive)
        .Doc("-> boolean", "Whether a reveal is running.")
        .Method("ShowAll", &T::ShowAll)
        .Doc("The next step shows the whole text and finishes.")
        .Fields()
        .FieldDoc("charsPerSecond", "Seconds between two steps (0.05: twenty a second).");
}

// Scripts can write width and count as plain fields, but a write alone moves or hides nothing; the
// row is laid out again only by SetCount.
void RegisterNodeBar(luabind::Registry& registry) {
    luabind::Class<NodeBar> cls(registry, "NodeBar");
    cls.Doc("Shows the first count nodes of a row.");
    cls.BaseIfBound<engine::Behaviour>();
    // The stored count is cut to the row: on a row of five, SetCount(8) shows all five and count
    // then reads 5. With width 40 the shown items sit at x = 0, 40, 80, 120 and 160.
    cls.Method("SetCount", &NodeBar::SetCount)
        .Doc("value: integer", "Shows the first value items (at most all) and hides the rest.")
        .Fields()
        .FieldDoc("width", "Spacing of the shown items along x; negative leaves them where they are.")
        .FieldDoc("count", "How many are shown.")
        .FieldDoc("items", "The row of nodes.");
}

// The sprites property converts between the component's asset list and a plain vector of sprites.
// Its setter only replaces the list and leaves the shown index alone. If sprite 2 is showing and a
// script assigns a new list, SwitchSprite(2) returns early because the index is unchanged;
// SwitchSprite(-1) followed by SwitchSprite(2) shows the new picture.
void RegisterSpriteSwitcher(luabind::Registry& registry) {
    using S = SpriteSwitcher;
    luabind::Class<S> cls(registry, "SpriteSwitcher");
    cls.Doc("Shows one sprite of a list on the node's image, by index.");
    cls.BaseIfBound<engine::Behaviour>();
    // With three sprites, 0 to 2 are valid and 3 is ignored, leaving the current picture in place.
    cls.Method("SwitchSprite", &S::SwitchSprite)
        .Doc("i: integer", "Shows sprite i (zero-based); a negative i hides the image.")
        .Fields()
        // Scripts hold the sprites themselves; templates name them.
        .Property(
            "sprites", [](const S& self) { return self.sprites.Resolved(); },
            [](S& self, const std::vector<engine::Sprite*>& sprites) { self.sprites.Set(sprites); })
        .Doc("The pictures, as sprites.")
        .FieldDoc("nativeSize", "Resize the image to the sprite's own size after switching.")
        .FieldDoc("index", "Stored only.");
}
