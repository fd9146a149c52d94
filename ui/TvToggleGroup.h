#pragma once

#include "engine/scene/WeakRef.h"
#include "engine/ui/UIBehaviour.h"

#include <vector>

class TvToggle;

// The exclusive group of TvToggle: turning one member on turns the others off. It never turns a
// member on by itself, so a group may have none on. Its members are the enabled toggles on active
// nodes that name it, in the order they joined.
class TvToggleGroup final : public engine::UIBehaviour {
    ENGINE_COMPONENT(TvToggleGroup)

  public:
    TvToggleGroup() = default;

    bool allowSwitchOff() const { return m_AllowSwitchOff; }
    void SetAllowSwitchOff(bool value) { m_AllowSwitchOff = value; }

    void RegisterToggle(TvToggle* toggle);
    void UnregisterToggle(TvToggle* toggle);
    // Turns every member but toggle off, with callbacks, in list order. Throws
    // std::invalid_argument when toggle is not a member (the members already turned off stay off).
    void NotifyToggleOn(TvToggle* toggle);
    void ValidateToggleIsInGroup(const TvToggle* toggle) const;
    bool AnyTogglesOn() const;
    // The members that are on, in list order, as they are when enumerated.
    std::vector<TvToggle*> ActiveToggles() const;
    // Turns every member off (with callbacks) whatever allowSwitchOff says, and keeps the setting.
    void SetAllTogglesOff();

    std::vector<TvToggle*> toggles() const;

  private:
    // Runs operation on each member of a snapshot; false when the group was destroyed meanwhile.
    bool ForEachMember(const std::function<void(TvToggle&)>& operation);

    bool m_AllowSwitchOff = false;
    std::vector<engine::WeakRef<TvToggle>> m_Toggles;
};
