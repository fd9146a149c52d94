/*
 * Turns left clicks and submits into onClick, and gives a submit, which has no release, a timed
 * pressed look.
 */
#include "engine/ui/Button.h"

#include "engine/reflect/Reflect.h"
#include "engine/ui/EventData.h"

namespace engine {

void Button::Press() {
    if (IsActive() && IsInteractable()) {
        onClick_.Invoke();
    }
}

void Button::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button == PointerEventData::InputButton::Left) {
        Press();
    }
}

void Button::OnSubmit(BaseEventData&) {
    Press();
    // Listeners have just run and may have disabled the button.
    if (!IsActive() || !IsInteractable()) {
        return;
    }
    DoStateTransition(SelectionState::Pressed, false);
    // Otherwise an earlier submit's task would end this pressed state too soon.
    StopTask("Button.FinishSubmit");
    StartTask(FinishSubmit(), "Button.FinishSubmit");
}

Task Button::FinishSubmit() {
    co_await WaitForSecondsRealtime(colors_.fadeDuration);
    DoStateTransition(currentSelectionState(), false);
}

}  // namespace engine

TV_REFLECT(engine::Button, "Button", engine::Selectable) {}
