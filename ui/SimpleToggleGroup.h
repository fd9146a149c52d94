#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/WeakRef.h"

class SimpleToggle;

// Keeps one SimpleToggle on once one is: the first member to start on becomes the active one (the
// others that start on are turned off silently), and a click on another member turns the active
// one off (reporting false) before the clicked one reports true. It learns only from members that
// start on or are clicked; SetValue and ChangeValue bypass it.
class SimpleToggleGroup final : public engine::Behaviour {
    ENGINE_COMPONENT(SimpleToggleGroup)

  public:
    SimpleToggleGroup() = default;

    // Kept for content; nothing consults it.
    bool allowAllOff = false;
    SimpleToggle* curActiveToggle() const { return curActiveToggle_.Get(); }
    void SetCurActiveToggle(SimpleToggle* value) { curActiveToggle_ = value; }

    void RegisterToggle(SimpleToggle* toggle);
    // Whether toggle may change to value; turns the active member off when it may turn on.
    bool CheckTurn(SimpleToggle* toggle, bool value);

  private:
    engine::WeakRef<SimpleToggle> curActiveToggle_;
};
