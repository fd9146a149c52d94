#pragma once

#include "engine/scene/WeakRef.h"
#include "engine/ui/UIBehaviour.h"

#include <vector>

namespace engine {

class Toggle;

// Keeps at most one of its toggles on. Without allowSwitchOff it also keeps one on once any is:
// when enabled and before its first frame it turns the first member on if none is, and turns off
// all but the first of several that are on.
class ToggleGroup final : public UIBehaviour {
    ENGINE_COMPONENT(ToggleGroup)

  public:
    ToggleGroup() = default;

    bool allowSwitchOff() const { return allowSwitchOff_; }
    void SetAllowSwitchOff(bool value) { allowSwitchOff_ = value; }

    void RegisterToggle(Toggle* toggle);
    void UnregisterToggle(Toggle* toggle);
    // Turns every member but toggle off. Refused (error in the log) when toggle is not a member.
    void NotifyToggleOn(Toggle* toggle, bool sendCallback = true);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    Toggle* GetFirstActiveToggle() const;
    // Turns every member off, whatever allowSwitchOff says.
    void SetAllTogglesOff(bool sendCallback = true);
    void EnsureValidState();

    std::vector<Toggle*> toggles() const;

  protected:
    void OnEnable() override;
    void Start() override;

  private:
    bool ValidateToggleIsInGroup(const Toggle* toggle) const;

    bool allowSwitchOff_ = false;
    std::vector<WeakRef<Toggle>> toggles_;
};

}  // namespace engine
