#pragma once

#include "engine/scene/WeakRef.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/ICanvasElement.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

#include <cstdint>

namespace engine {
class RectTransform;
}

class TvToggleGroup;

// The game's on/off control. A left click or a submit flips it when it is active and interactable;
// in a group that does not allow switching off, clicking the one that is on does nothing. Every
// UI graphic on and under `graphic` fades to alpha 1 (on) or 0 (off) over 0.1 s of real time, or at
// once with transition None.
//
// Turning a member of a group on turns the others off first, each reporting false in the group's
// order, and reports true last. Turning one off never turns another on. Only enabled toggles on
// active nodes are members, so a disabled toggle is left alone by its group; the state survives.
class TvToggle : public engine::Selectable,
                 public engine::IPointerClickHandler,
                 public engine::ISubmitHandler,
                 public engine::ICanvasElement {
    ENGINE_COMPONENT(TvToggle)

  public:
    enum class ToggleTransition : std::int32_t { None = 0, Fade = 1 };
    using ToggleEvent = engine::UIEvent<bool>;

    TvToggle() = default;

    ToggleTransition toggleTransition = ToggleTransition::Fade;
    engine::RectTransform* graphic() const;
    void SetGraphic(engine::RectTransform* value);
    ToggleEvent onValueChanged;

    bool isOn() const { return m_IsOn; }
    void SetIsOn(bool value) { Set(value, true); }
    void Set(bool value) { Set(value, true); }
    // Nothing at all when the state is already value. Throws std::invalid_argument (from the
    // group) when this toggle is on, active and not a member of its group.
    void Set(bool value, bool sendCallback);

    TvToggleGroup* group() const;
    // Leaves the old group, joins the new one when active and, when on, turns its others off.
    void SetGroup(TvToggleGroup* value);
    void SetToggleGroup(TvToggleGroup* newGroup, bool setMemberValue);
    void PlayEffect(bool instant);
    void InternalToggle();

    void Rebuild(engine::CanvasUpdate) override {}
    void LayoutComplete() override {}
    void GraphicUpdateComplete() override {}
    engine::Transform* elementTransform() const override { return transform(); }
    bool IsDestroyed() const override { return Object::IsDestroyed(); }
    void OnPointerClick(engine::PointerEventData& eventData) override;
    void OnSubmit(engine::BaseEventData& eventData) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

  private:
    engine::WeakRef<engine::RectTransform> graphic_;
    engine::WeakRef<TvToggleGroup> m_Group;
    bool m_IsOn = false;
};
