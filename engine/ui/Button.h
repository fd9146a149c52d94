#pragma once

#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

// A selectable that raises onClick when clicked with the left button (press and release on it,
// no drag in between) or submitted while selected, if it is active and interactable.
class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
    ENGINE_COMPONENT(Button)

  public:
    using ButtonClickedEvent = UIEvent<>;

    Button() = default;

    ButtonClickedEvent& onClick() { return onClick_; }
    void SetOnClick(const ButtonClickedEvent& event) { onClick_ = event; }

    // Raises onClick when active and interactable.
    void Press();

    void OnPointerClick(PointerEventData& eventData) override;
    // Presses, shows the pressed state, and fades back after fadeDuration of real time.
    void OnSubmit(BaseEventData& eventData) override;

  private:
    Task FinishSubmit();

    ButtonClickedEvent onClick_;
};

}  // namespace engine
