/*
 * Keeps an on/off state, fades a graphic to match it and reconciles it with an optional group.
 * Clicks and submits meet in InternalToggle, while Set lets the group overrule a change before the
 * effect plays and listeners hear of it. Registration with the group follows enabling and
 * disabling, but the reference to the group outlasts both.
 */
#include "engine/ui/Toggle.h"

#include "engine/reflect/Reflect.h"
#include "engine/scene/Node.h"
#include "engine/scene/ObjectFields.h"
#include "engine/ui/EventData.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ToggleGroup.h"

namespace engine {

Graphic* Toggle::graphic() const {
    return graphic_.Get();
}

void Toggle::SetGraphic(Graphic* graphic) {
    graphic_ = graphic;
    PlayEffect(true);
}

ToggleGroup* Toggle::group() const {
    return group_.Get();
}

void Toggle::SetGroup(ToggleGroup* group) {
    SetToggleGroup(group, true);
    PlayEffect(true);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    SetToggleGroup(group_.Get(), false);
    PlayEffect(true);
}

void Toggle::OnDisable() {
    // Leaves the group but keeps group_, so that OnEnable can join it again.
    SetToggleGroup(nullptr, false);
    Selectable::OnDisable();
}

void Toggle::Start() {
    PlayEffect(true);
}

// With setMemberValue false only the registration changes, not group_.
void Toggle::SetToggleGroup(ToggleGroup* newGroup, bool setMemberValue) {
    // Also runs when the old and new group are the same, so enabling does not register the toggle
    // twice.
    if (ToggleGroup* old = group_.Get()) {
        old->UnregisterToggle(this);
    }
    if (setMemberValue) {
        group_ = newGroup;
    }
    if (newGroup && IsActive()) {
        newGroup->RegisterToggle(this);
    }
    if (newGroup && isOn_ && IsActive()) {
        newGroup->NotifyToggleOn(this);
    }
}

void Toggle::Set(bool value, bool sendCallback) {
    if (isOn_ == value) {
        return;
    }
    // Stored before the group is asked, so that AnyTogglesOn() can take the new state into
    // account. If the last toggle goes off and the group forbids that, the state returns to on
    // with no effect or callback.
    isOn_ = value;
    ToggleGroup* g = group_.Get();
    if (g && g->isActiveAndEnabled() && IsActive()) {
        if (isOn_ || (!g->AnyTogglesOn() && !g->allowSwitchOff())) {
            const bool refusedOff = !isOn_;
            isOn_ = true;
            if (refusedOff) {
                return;  // the last one on stays on: nothing changed
            }
            g->NotifyToggleOn(this, sendCallback);
        }
    }
    PlayEffect(toggleTransition == ToggleTransition::None);
    if (sendCallback) {
        onValueChanged_.Invoke(isOn_);
    }
}

void Toggle::PlayEffect(bool instant) {
    if (Graphic* g = graphic_.Get()) {
        // Only the alpha changes, over 0.1 seconds unless instant.
        g->CrossFadeAlpha(isOn_ ? 1.0f : 0.0f, instant ? 0.0f : 0.1f, true);
    }
}

void Toggle::InternalToggle() {
    if (IsActive() && IsInteractable()) {
        SetIsOn(!isOn_);
    }
}

void Toggle::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button == PointerEventData::InputButton::Left) {
        InternalToggle();
    }
}

void Toggle::OnSubmit(BaseEventData&) {
    InternalToggle();
}

}  // namespace engine

// A template sets the state without notifying listeners (scripts do notify: the Lua binding).
TV_REFLECT(engine::Toggle, "Toggle", engine::Selectable) {
    using T = Toggle::ToggleTransition;
    type.Enum<T>("ToggleTransition", {{"None", T::None}, {"Fade", T::Fade}})
        .Field("toggleTransition", &Toggle::toggleTransition)
        .Property("graphic", &Toggle::graphic, &Toggle::SetGraphic)
        .Property("group", &Toggle::group, &Toggle::SetGroup)
        .Property("isOn", &Toggle::isOn, &Toggle::SetIsOnWithoutNotify);
}
