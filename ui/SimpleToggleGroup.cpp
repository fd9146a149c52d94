/*
 * Holds a weak reference to the one active toggle. Starting toggles pass through RegisterToggle,
 * and clicks ask CheckTurn, which hands the active place to the asker before the asker flips
 * itself.
 */
#include "ui/SimpleToggleGroup.h"

#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"
#include "engine/scene/ObjectFields.h"
#include "ui/SimpleToggle.h"

void SimpleToggleGroup::RegisterToggle(SimpleToggle* toggle) {
    if (toggle == nullptr || !toggle->isOn) {
        return;
    }
    // A destroyed active toggle reads as null here, so its place is free for the next one that
    // starts on.
    if (curActiveToggle_.Get() == nullptr) {
        curActiveToggle_ = toggle;
        return;
    }
    toggle->isOn = false;
    toggle->RefreshImage();
}

bool SimpleToggleGroup::CheckTurn(SimpleToggle* toggle, bool value) {
    // A click on the active toggle is refused, so it stays on.
    if (toggle == curActiveToggle_.Get()) {
        return false;
    }
    // Reached when a toggle is on without being the active one, for example after SetValue(true),
    // and is then clicked.
    if (!value) {
        engine::Log::Error("didn't register SimpleToggle:" +
                           (toggle != nullptr ? toggle->name() : std::string()));
        return false;
    }
    if (SimpleToggle* active = curActiveToggle_.Get()) {
        // Its OnChange runs now and may destroy this group or the toggle asking.
        const engine::WeakRef<SimpleToggleGroup> self(this);
        const engine::WeakRef<SimpleToggle> asking(toggle);
        active->ChangeValue(false);
        if (self.Get() == nullptr || asking.Get() == nullptr) {
            return false;
        }
    }
    // Set after the old toggle's callback, so it overrides any active toggle that callback chose.
    curActiveToggle_ = toggle;
    return true;
}

TV_REFLECT(SimpleToggleGroup, "SimpleToggleGroup", engine::Behaviour) {
    type.Field("allowAllOff", &SimpleToggleGroup::allowAllOff)
        .Property("curActiveToggle", &SimpleToggleGroup::curActiveToggle,
                  &SimpleToggleGroup::SetCurActiveToggle);
}
