#pragma once

#include "engine/scene/WeakRef.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/ICanvasElement.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Graphic;
class ToggleGroup;

// An on/off control. A left click or a submit flips it (when active and interactable); the
// graphic fades in (on) or out (off) over 0.1 s of real time, or at once with transition None.
//
// In a group, turning one toggle on turns the group's others off first (each reports false, in
// the group's order) before this one reports true. When the group does not allow switching off,
// turning off the one that is on is refused (it stays on, and reports nothing). Only enabled
// toggles on active nodes are members; the state survives disabling.
class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler, public ICanvasElement {
    ENGINE_COMPONENT(Toggle)

  public:
    enum class ToggleTransition { None = 0, Fade = 1 };
    using ToggleEvent = UIEvent<bool>;

    Toggle() = default;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool value) { Set(value, true); }
    void SetIsOnWithoutNotify(bool value) { Set(value, false); }

    ToggleTransition toggleTransition = ToggleTransition::Fade;

    Graphic* graphic() const;
    void SetGraphic(Graphic* graphic);
    ToggleGroup* group() const;
    // Leaves the old group, joins the new one (when active) and, if on, turns its others off.
    void SetGroup(ToggleGroup* group);

    ToggleEvent& onValueChanged() { return onValueChanged_; }
    void SetOnValueChanged(const ToggleEvent& event) { onValueChanged_ = event; }

    void OnPointerClick(PointerEventData& eventData) override;
    void OnSubmit(BaseEventData& eventData) override;

    void Rebuild(CanvasUpdate) override {}
    Transform* elementTransform() const override { return transform(); }
    void LayoutComplete() override {}
    void GraphicUpdateComplete() override {}
    bool IsDestroyed() const override { return Object::IsDestroyed(); }

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

  private:
    void Set(bool value, bool sendCallback);
    void SetToggleGroup(ToggleGroup* newGroup, bool setMemberValue);
    void PlayEffect(bool instant);
    void InternalToggle();

    friend class ToggleGroup;

    bool isOn_ = false;
    WeakRef<Graphic> graphic_;
    WeakRef<ToggleGroup> group_;
    ToggleEvent onValueChanged_;
};

}  // namespace engine
