/*
 * Keeps a control's pointer and selection flags, derives one visual state from them and shows it
 * on the target graphic as a tint or an override sprite. The pointer and selection handlers and
 * the setters store their change first, then call EvaluateAndTransitionToSelectionState, which
 * hands currentSelectionState to DoStateTransition while the component is active. OnEnable enters
 * the control in a list shared by all selectables and shows its state at once; OnDisable takes it
 * out and clears flags and look. A subclass overriding either must call the version here, or list
 * and flags go stale.
 */
#include "engine/ui/Selectable.h"

#include "engine/reflect/Reflect.h"
#include "engine/scene/Node.h"
#include "engine/scene/ObjectFields.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventData.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

#include <algorithm>

namespace engine {
namespace {

// A function-local static is built on first use, so the list exists however early a selectable is
// enabled. It holds plain pointers and owns nothing.
std::vector<Selectable*>& Listed() {
    static std::vector<Selectable*> list;
    return list;
}

}  // namespace

Selectable::~Selectable() {
    // Covers an object destroyed while still listed, which would otherwise leave a dangling
    // pointer in the shared list.
    if (listed_) {
        std::erase(Listed(), this);
    }
}

const std::vector<Selectable*>& Selectable::allSelectables() {
    return Listed();
}

void Selectable::Awake() {
    UIBehaviour::Awake();
}

void Selectable::OnEnable() {
    UIBehaviour::OnEnable();
    // listed_ keeps a repeated enable from entering the same pointer twice.
    if (!listed_) {
        Listed().push_back(this);
        listed_ = true;
    }
    EventSystem* system = EventSystem::current();
    // OnDisable cleared the flag, so it is read back from the event system, whose selection may
    // already be this node. A press is not restored.
    hasSelection_ = system && system->currentSelectedGameObject() == node();
    pointerDown_ = false;
    DoStateTransition(currentSelectionState(), true);
}

void Selectable::OnDisable() {
    if (listed_) {
        std::erase(Listed(), this);
        listed_ = false;
    }
    InstantClearState();
    UIBehaviour::OnDisable();
}

void Selectable::SetInteractable(bool value) {
    if (interactable_ == value) {
        return;
    }
    // Stored before the selection is dropped, so any state computed from here on is already
    // Disabled.
    interactable_ = value;
    if (!value) {
        if (EventSystem* system = EventSystem::current();
            system && system->currentSelectedGameObject() == node()) {
            system->SetSelectedGameObject(nullptr);
        }
    }
    EvaluateAndTransitionToSelectionState();
}

// Computed on each call, since a canvas group above can change the answer without touching
// interactable_.
bool Selectable::IsInteractable() const {
    return interactable_ && CanvasGroup::AllowsInteraction(node());
}

void Selectable::SetTransition(Transition transition) {
    transition_ = transition;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::SetColors(const ColorBlock& colors) {
    // Stored first, so the transition that follows uses the new tints and the new fadeDuration.
    colors_ = colors;
    EvaluateAndTransitionToSelectionState();
}

Graphic* Selectable::targetGraphic() const {
    // The fallback is looked up on every call, not cached, so a graphic added to the node later is
    // found. After an assignment, even of null, only the weak reference counts.
    if (!targetGraphicAssigned_) {
        return node() ? node()->GetComponent<Graphic>() : nullptr;
    }
    return targetGraphic_.Get();
}

void Selectable::SetTargetGraphic(Graphic* graphic) {
    targetGraphic_ = graphic;
    targetGraphicAssigned_ = true;
    EvaluateAndTransitionToSelectionState();
}

Image* Selectable::image() const {
    return dynamic_cast<Image*>(targetGraphic());
}

Selectable::SelectionState Selectable::currentSelectionState() const {
    // The order of the tests is the priority: a control both selected and hovered is Selected, and
    // a held press hides both until release.
    if (!IsInteractable()) {
        return SelectionState::Disabled;
    }
    if (pointerDown_) {
        return SelectionState::Pressed;
    }
    if (hasSelection_) {
        return SelectionState::Selected;
    }
    if (pointerInside_) {
        return SelectionState::Highlighted;
    }
    return SelectionState::Normal;
}

void Selectable::EvaluateAndTransitionToSelectionState() {
    if (IsActive()) {
        DoStateTransition(currentSelectionState(), false);
    }
}

void Selectable::InstantClearState() {
    pointerInside_ = false;
    pointerDown_ = false;
    hasSelection_ = false;
    // Goes straight to the graphic, past the activeInHierarchy test in DoStateTransition that
    // would block it on a node already inactive. White and a null sprite remove this class's
    // effect; normalColor would leave a tint behind.
    if (transition_ == Transition::ColorTint) {
        StartColorTween(Color::white(), true);
    } else if (transition_ == Transition::SpriteSwap) {
        DoSpriteSwap(nullptr);
    }
}

// Maps the state to a tint or sprite. Transition None and Animation match neither branch and
// change nothing here. An override can add its own effects, and receives the instant flag from
// OnEnable as true.
void Selectable::DoStateTransition(SelectionState state, bool instant) {
    if (!node() || !node()->activeInHierarchy()) {
        return;
    }
    if (transition_ == Transition::ColorTint) {
        Color tint = colors_.normalColor;
        switch (state) {
            case SelectionState::Normal:
                tint = colors_.normalColor;
                break;
            case SelectionState::Highlighted:
                tint = colors_.highlightedColor;
                break;
            case SelectionState::Pressed:
                tint = colors_.pressedColor;
                break;
            case SelectionState::Selected:
                tint = colors_.selectedColor;
                break;
            case SelectionState::Disabled:
                tint = colors_.disabledColor;
                break;
        }
        StartColorTween(tint * colors_.colorMultiplier, instant);
    } else if (transition_ == Transition::SpriteSwap) {
        // Stays null for Normal, which removes the override and brings back the image's own
        // sprite.
        Sprite* sprite = nullptr;
        switch (state) {
            case SelectionState::Highlighted:
                sprite = spriteState.highlightedSprite.Get();
                break;
            case SelectionState::Pressed:
                sprite = spriteState.pressedSprite.Get();
                break;
            case SelectionState::Selected:
                sprite = spriteState.selectedSprite.Get();
                break;
            case SelectionState::Disabled:
                sprite = spriteState.disabledSprite.Get();
                break;
            case SelectionState::Normal:
                break;
        }
        DoSpriteSwap(sprite);
    }
}

void Selectable::StartColorTween(const Color& target, bool instant) {
    if (Graphic* graphic = targetGraphic()) {
        graphic->CrossFadeColor(target, instant ? 0.0f : colors_.fadeDuration, true, true);
    }
}

void Selectable::DoSpriteSwap(Sprite* sprite) {
    // A target graphic of another type makes image() null, and the swap does nothing.
    if (Image* img = image()) {
        img->SetOverrideSprite(sprite);
    }
}

void Selectable::Select() {
    EventSystem* system = EventSystem::current();
    // Skipped while the event system is in the middle of changing its selection, so a handler
    // called during that change cannot start another one.
    if (system && !system->alreadySelecting()) {
        system->SetSelectedGameObject(node());
    }
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) {
        return;
    }
    if (IsInteractable()) {
        if (EventSystem* system = EventSystem::current()) {
            system->SetSelectedGameObject(node(), &eventData);
        }
    }
    // Set even when the control is not interactable. Disabled outranks it, but if the control
    // becomes interactable while the button is held, it shows Pressed.
    pointerDown_ = true;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) {
        return;
    }
    // A control that the press selected goes to Selected here, not Highlighted, even with the
    // pointer still inside.
    pointerDown_ = false;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnSelect(BaseEventData&) {
    hasSelection_ = true;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnDeselect(BaseEventData&) {
    hasSelection_ = false;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnMove(AxisEventData&) {}

}  // namespace engine

TV_REFLECT(engine::ColorBlock, "ColorBlock", void) {
    // Bound straight to the members with no setter; a whole block assigned through the "colors"
    // property of Selectable goes through SetColors and refreshes the look.
    type.Field("normalColor", &ColorBlock::normalColor)
        .Field("highlightedColor", &ColorBlock::highlightedColor)
        .Field("pressedColor", &ColorBlock::pressedColor)
        .Field("selectedColor", &ColorBlock::selectedColor)
        .Field("disabledColor", &ColorBlock::disabledColor)
        .Field("colorMultiplier", &ColorBlock::colorMultiplier)
        .Field("fadeDuration", &ColorBlock::fadeDuration);
}

TV_REFLECT(engine::Selectable, "Selectable", engine::UIBehaviour) {
    using T = Selectable::Transition;
    // The properties write through the setters, so a value set by reflection also updates the
    // visual state of an active control.
    type.Enum<T>("SelectableTransition", {{"None", T::None},
                                          {"ColorTint", T::ColorTint},
                                          {"SpriteSwap", T::SpriteSwap},
                                          {"Animation", T::Animation}})
        .Property("interactable", &Selectable::interactable, &Selectable::SetInteractable)
        .Property("transition", &Selectable::transition, &Selectable::SetTransition)
        .Property("colors", &Selectable::colors, &Selectable::SetColors)
        .Property("targetGraphic", &Selectable::targetGraphic, &Selectable::SetTargetGraphic);
}
