/*
 * Keeps an ordered list of weak toggle handles and switches members off through TvToggle::Set.
 * Toggles register and unregister themselves, and registration has to come before NotifyToggleOn,
 * which rejects a non-member. Both bulk changes go through ForEachMember, because the callbacks
 * they set off can alter the list or destroy the group. Handles of destroyed toggles are skipped
 * when read, not pruned.
 */
#include "ui/TvToggleGroup.h"

#include "engine/reflect/Reflect.h"
#include "ui/TvToggle.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>

namespace {

// An object as the log and error texts name one: "name (Type)", or "null".
std::string DefaultText(const engine::Component* component) {
    if (component == nullptr) {
        return "null";
    }
    return component->name() + " (" + std::string(component->TypeName()) + ")";
}

}  // namespace

// Null and duplicates are ignored, so registering twice keeps the toggle's original place in the
// order.
void TvToggleGroup::RegisterToggle(TvToggle* toggle) {
    if (toggle != nullptr &&
        std::find(m_Toggles.begin(), m_Toggles.end(), engine::WeakRef<TvToggle>(toggle)) == m_Toggles.end()) {
        m_Toggles.emplace_back(toggle);
    }
}

void TvToggleGroup::UnregisterToggle(TvToggle* toggle) {
    auto it = std::find(m_Toggles.begin(), m_Toggles.end(), engine::WeakRef<TvToggle>(toggle));
    if (it != m_Toggles.end()) {
        m_Toggles.erase(it);
    }
}

void TvToggleGroup::ValidateToggleIsInGroup(const TvToggle* toggle) const {
    if (toggle == nullptr ||
        std::find(m_Toggles.begin(), m_Toggles.end(), engine::WeakRef<TvToggle>(toggle)) == m_Toggles.end()) {
        throw std::invalid_argument("using engine;Toggle " + DefaultText(toggle) +
                                    " is not part of TvToggleGroup " + DefaultText(this));
    }
}

void TvToggleGroup::NotifyToggleOn(TvToggle* toggle) {
    // Checked before the walk, so a non-member is refused before this call has turned anything
    // off.
    ValidateToggleIsInGroup(toggle);
    ForEachMember([toggle](TvToggle& other) {
        if (&other != toggle) {
            // Set stores false before it looks at the group, so this does not lead back into
            // NotifyToggleOn; a member already off returns without a callback.
            other.Set(false, true);
        }
    });
}

// After a false result the caller must not touch the group's fields. A toggle that joins during
// the walk is not visited, while one that leaves but still exists is.
bool TvToggleGroup::ForEachMember(const std::function<void(TvToggle&)>& operation) {
    // A snapshot of weak handles: a member's callback may change the membership, destroy other
    // members, or destroy the group itself (then the walk stops).
    const std::vector<engine::WeakRef<TvToggle>> members = m_Toggles;
    const engine::WeakRef<TvToggleGroup> self(this);
    for (const engine::WeakRef<TvToggle>& member : members) {
        if (TvToggle* toggle = member.Get()) {
            operation(*toggle);
            if (self.Get() == nullptr) {
                return false;
            }
        }
    }
    return true;
}

bool TvToggleGroup::AnyTogglesOn() const {
    return std::any_of(m_Toggles.begin(), m_Toggles.end(), [](const engine::WeakRef<TvToggle>& t) {
        return t.Get() != nullptr && t.Get()->isOn();
    });
}

std::vector<TvToggle*> TvToggleGroup::ActiveToggles() const {
    std::vector<TvToggle*> on;
    for (TvToggle* t : toggles()) {
        if (t->isOn()) {
            on.push_back(t);
        }
    }
    return on;
}

// The flag is raised for the length of the walk, so callbacks see switching off as allowed, and is
// put back on a throw too. If the group is destroyed on the way there is nothing to restore. A
// value that a callback sets through SetAllowSwitchOff is replaced by the remembered one.
void TvToggleGroup::SetAllTogglesOff() {
    const bool remembered = m_AllowSwitchOff;
    const engine::WeakRef<TvToggleGroup> self(this);
    m_AllowSwitchOff = true;
    try {
        if (!ForEachMember([](TvToggle& t) { t.Set(false, true); })) {
            return;
        }
    } catch (...) {
        if (self.Get() != nullptr) {
            m_AllowSwitchOff = remembered;
        }
        throw;
    }
    m_AllowSwitchOff = remembered;
}

// The raw pointers keep nothing alive, so use them before running code that could destroy a
// toggle.
std::vector<TvToggle*> TvToggleGroup::toggles() const {
    std::vector<TvToggle*> live;
    live.reserve(m_Toggles.size());
    for (const auto& t : m_Toggles) {
        if (TvToggle* toggle = t.Get()) {
            live.push_back(toggle);
        }
    }
    return live;
}

TV_REFLECT(TvToggleGroup, "TvToggleGroup", engine::UIBehaviour) {
    type.Property("allowSwitchOff", &TvToggleGroup::allowSwitchOff, &TvToggleGroup::SetAllowSwitchOff);
}
