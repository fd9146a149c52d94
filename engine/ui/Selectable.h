#pragma once

// Sprite.h reads its texture inline, so Texture2D must be complete first.
#include "engine/assets/Texture2D.h"

#include "engine/assets/Sprite.h"
#include "engine/math/Color.h"
#include "engine/scene/WeakRef.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/UIBehaviour.h"

#include <vector>

namespace engine {

class Graphic;
class Image;

// The tints of a selectable's states; the target graphic cross-fades to colour × colorMultiplier
// over fadeDuration seconds of real time.
struct ColorBlock {
    Color normalColor = Color::white();
    Color highlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1.0f};
    Color pressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1.0f};
    Color selectedColor{0.9607843f, 0.9607843f, 0.9607843f, 1.0f};
    Color disabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f};
    float colorMultiplier = 1.0f;
    float fadeDuration = 0.1f;
};

// The sprites of a selectable's states for the SpriteSwap transition (empty: the image's own).
struct SpriteState {
    WeakRef<Sprite> highlightedSprite;
    WeakRef<Sprite> pressedSprite;
    WeakRef<Sprite> selectedSprite;
    WeakRef<Sprite> disabledSprite;
};

// Base of the interactive controls (buttons, toggles, sliders): an interactable flag, a visual
// state from the pointer and the selection, and a transition that shows the state on the target
// graphic.
//
// State, first match wins: Disabled (not interactable, or a canvas group above forbids it),
// Pressed (left button down on it), Selected (it is the event system's selection), Highlighted
// (pointer inside), Normal. A left press selects it.
//
// Until a targetGraphic is assigned (null included), the graphic on the same node is used.
class Selectable : public UIBehaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler,
                   public IMoveHandler {
  public:
    enum class Transition { None = 0, ColorTint = 1, SpriteSwap = 2, Animation = 3 };
    enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

    bool interactable() const { return interactable_; }
    void SetInteractable(bool value);
    // The flag and the canvas groups above.
    bool IsInteractable() const;

    Transition transition() const { return transition_; }
    void SetTransition(Transition transition);
    const ColorBlock& colors() const { return colors_; }
    void SetColors(const ColorBlock& colors);
    SpriteState spriteState;

    Graphic* targetGraphic() const;
    void SetTargetGraphic(Graphic* graphic);
    // The target graphic when it is an image.
    Image* image() const;

    SelectionState currentSelectionState() const;
    bool isPointerInside() const { return pointerInside_; }
    bool isPointerDown() const { return pointerDown_; }
    bool hasSelection() const { return hasSelection_; }

    // Makes it the event system's selection.
    virtual void Select();

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;
    void OnSelect(BaseEventData& eventData) override;
    void OnDeselect(BaseEventData& eventData) override;
    // Navigation between selectables is not implemented; controls that use moves override this.
    void OnMove(AxisEventData& eventData) override;

    // Enabled selectables, in the order they were enabled.
    static const std::vector<Selectable*>& allSelectables();

  protected:
    Selectable() = default;
    ~Selectable() override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    virtual void DoStateTransition(SelectionState state, bool instant);
    void EvaluateAndTransitionToSelectionState();
    void InstantClearState();

    bool interactable_ = true;
    Transition transition_ = Transition::ColorTint;
    ColorBlock colors_;
    WeakRef<Graphic> targetGraphic_;
    bool targetGraphicAssigned_ = false;

  private:
    void StartColorTween(const Color& target, bool instant);
    void DoSpriteSwap(Sprite* sprite);

    bool pointerInside_ = false;
    bool pointerDown_ = false;
    bool hasSelection_ = false;
    bool listed_ = false;
};

}  // namespace engine
