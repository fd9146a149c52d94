/*
 * Holds weak references to the toggles that register here and switches members on or off through
 * the toggles themselves, so each toggle applies its own rules and reporting. A toggle has to join
 * through RegisterToggle before NotifyToggleOn accepts it. Methods that change toggles walk the
 * separate list built by toggles(), because a toggle's listeners may register or unregister
 * members while the loop runs.
 */
#include "engine/ui/ToggleGroup.h"

#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/Toggle.h"

#include <algorithm>

namespace engine {

// Skips references whose toggle is gone, so the result can be shorter than toggles_; the order is
// that of registration.
std::vector<Toggle*> ToggleGroup::toggles() const {
    std::vector<Toggle*> out;
    for (const auto& ref : toggles_) {
        if (Toggle* t = ref.Get()) {
            out.push_back(t);
        }
    }
    return out;
}

void ToggleGroup::OnEnable() {
    UIBehaviour::OnEnable();
    EnsureValidState();
}

void ToggleGroup::Start() {
    EnsureValidState();
}

void ToggleGroup::RegisterToggle(Toggle* toggle) {
    // A toggle registered twice is stored once and keeps its first place, which matters because
    // EnsureValidState favours the earliest member.
    if (toggle && std::find(toggles_.begin(), toggles_.end(), WeakRef<Toggle>(toggle)) == toggles_.end()) {
        toggles_.emplace_back(toggle);
    }
}

void ToggleGroup::UnregisterToggle(Toggle* toggle) {
    std::erase(toggles_, WeakRef<Toggle>(toggle));
}

bool ToggleGroup::ValidateToggleIsInGroup(const Toggle* toggle) const {
    if (!toggle || std::find(toggles_.begin(), toggles_.end(), WeakRef<Toggle>(toggle)) == toggles_.end()) {
        Log::Error(Concat("Toggle '", toggle ? toggle->name() : std::string("null"),
                          "' is not part of ToggleGroup '", name(), "'"));
        return false;
    }
    return true;
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool sendCallback) {
    if (!ValidateToggleIsInGroup(toggle)) {
        return;
    }
    for (Toggle* other : toggles()) {
        if (other == toggle) {
            continue;
        }
        other->Set(false, sendCallback);
    }
}

bool ToggleGroup::AnyTogglesOn() const {
    for (const auto& ref : toggles_) {
        if (Toggle* t = ref.Get(); t && t->isOn()) {
            return true;
        }
    }
    return false;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : toggles()) {
        if (t->isOn()) {
            out.push_back(t);
        }
    }
    return out;
}

Toggle* ToggleGroup::GetFirstActiveToggle() const {
    const std::vector<Toggle*> on = ActiveToggles();
    return on.empty() ? nullptr : on.front();
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    // A toggle consults this setting before it agrees to turn off, so it is lifted for the loop
    // and put back afterwards.
    const bool old = allowSwitchOff_;
    allowSwitchOff_ = true;
    for (Toggle* t : toggles()) {
        t->Set(false, sendCallback);
    }
    allowSwitchOff_ = old;
}

void ToggleGroup::EnsureValidState() {
    const std::vector<Toggle*> members = toggles();
    // With members A, B and C all off, A is turned on. An empty group has nothing to turn on and
    // is left as it is.
    if (!allowSwitchOff_ && !AnyTogglesOn() && !members.empty()) {
        members.front()->SetIsOn(true);
        NotifyToggleOn(members.front());
    }
    // Collected again because the step above may have changed who is on. With B and C on, the loop
    // starts at index 1, so C is turned off and B stays.
    const std::vector<Toggle*> on = ActiveToggles();
    for (std::size_t i = 1; i < on.size(); ++i) {
        on[i]->SetIsOn(false);
    }
}

}  // namespace engine

TV_REFLECT(engine::ToggleGroup, "ToggleGroup", engine::UIBehaviour) {
    type.Property("allowSwitchOff", &ToggleGroup::allowSwitchOff, &ToggleGroup::SetAllowSwitchOff);
}
