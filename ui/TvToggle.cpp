/*
 * Holds an on/off state whose changes from clicks, submits, scripts and templates all pass through
 * Set: it stores the state, lets the group turn the others off, fades the graphic and raises the
 * event, in that order. Membership follows activity: OnEnable joins the group held in m_Group and
 * OnDisable leaves it, while the reference itself stays. The group calls back into Set on the
 * other toggles, but a toggle being turned off does not notify the group, so the exchange ends
 * there.
 */
#include "ui/TvToggle.h"

#include "engine/reflect/Reflect.h"
#include "engine/scene/Node.h"
#include "engine/scene/ObjectFields.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/EventData.h"
#include "engine/ui/Graphic.h"
#include "ui/TvToggleGroup.h"

engine::RectTransform* TvToggle::graphic() const {
    return graphic_.Get();
}

void TvToggle::SetGraphic(engine::RectTransform* value) {
    graphic_ = value;
}

TvToggleGroup* TvToggle::group() const {
    return m_Group.Get();
}

void TvToggle::Set(bool value, bool sendCallback) {
    if (m_IsOn == value) {
        return;
    }
    // Stored before anyone is told, so a callback that sets the same value again returns at the
    // check above instead of recursing.
    m_IsOn = value;
    if (TvToggleGroup* g = m_Group.Get(); g != nullptr && IsActive() && m_IsOn) {
        // The members turned off report first, and their callbacks may destroy this toggle.
        const engine::WeakRef<TvToggle> self(this);
        g->NotifyToggleOn(this);
        if (self.Get() == nullptr) {
            return;
        }
    }
    PlayEffect(toggleTransition == ToggleTransition::None);
    if (sendCallback) {
        // Passes the current state rather than value, since a callback run through the group may
        // have changed it meanwhile.
        onValueChanged.Invoke(m_IsOn);
    }
}

void TvToggle::SetGroup(TvToggleGroup* value) {
    SetToggleGroup(value, true);
    PlayEffect(true);
}

// With setMemberValue false only the membership changes and m_Group is kept. The join below uses
// the stored group, not newGroup, so when OnDisable passes null it is the IsActive() test that
// decides against joining again.
void TvToggle::SetToggleGroup(TvToggleGroup* newGroup, bool setMemberValue) {
    TvToggleGroup* old = m_Group.Get();
    if (old != nullptr) {
        old->UnregisterToggle(this);
    }
    if (setMemberValue) {
        m_Group = newGroup;
    }
    TvToggleGroup* current = m_Group.Get();
    if (current != nullptr && IsActive()) {
        current->RegisterToggle(this);
    }
    // OnEnable passes the group already stored, so newGroup equals old and a toggle that is on
    // rejoins without turning the others off.
    if (newGroup != nullptr && newGroup != old && m_IsOn && IsActive() && current != nullptr) {
        current->NotifyToggleOn(this);
    }
}

void TvToggle::PlayEffect(bool instant) {
    engine::RectTransform* root = graphic_.Get();
    if (root == nullptr) {
        return;
    }
    const float alpha = m_IsOn ? 1.0f : 0.0f;
    for (engine::Graphic* g : root->node()->GetComponentsInChildren<engine::Graphic>(true)) {
        g->CrossFadeAlpha(alpha, instant ? 0.0f : 0.1f, true);
    }
}

void TvToggle::InternalToggle() {
    if (!IsActive() || !IsInteractable()) {
        return;
    }
    TvToggleGroup* g = m_Group.Get();
    if (g == nullptr || g->allowSwitchOff() || !m_IsOn) {
        Set(!m_IsOn, true);
    }
}

void TvToggle::OnPointerClick(engine::PointerEventData& eventData) {
    if (eventData.button == engine::PointerEventData::InputButton::Left) {
        InternalToggle();
    }
}

void TvToggle::OnSubmit(engine::BaseEventData&) {
    InternalToggle();
}

void TvToggle::OnEnable() {
    Selectable::OnEnable();
    SetToggleGroup(m_Group.Get(), false);
    PlayEffect(true);
}

void TvToggle::Start() {
    PlayEffect(true);
}

void TvToggle::OnDisable() {
    SetToggleGroup(nullptr, false);
    Selectable::OnDisable();
}

// A template sets the state and the group without callbacks; joining happens when enabled.
TV_REFLECT(TvToggle, "TvToggle", engine::Selectable) {
    using T = TvToggle::ToggleTransition;
    type.Enum<T>("ToggleTransition", {{"None", T::None}, {"Fade", T::Fade}})
        .Field("toggleTransition", &TvToggle::toggleTransition)
        .Property("graphic", &TvToggle::graphic, &TvToggle::SetGraphic)
        .Property("group", &TvToggle::group, [](TvToggle& t, TvToggleGroup* g) { t.SetToggleGroup(g, true); })
        .Property("isOn", &TvToggle::isOn, [](TvToggle& t, bool on) { t.Set(on, false); });
}
