/*
 * Gathers the UI's reflected classes in one place and enters them in the type registry when
 * RegisterUiTypes is called. The declarations and the Register calls name the same classes in the
 * same order, which makes a type left out of one list easy to spot.
 */
#include "engine/ui/UiTypes.h"

#include "engine/reflect/Reflect.h"
#include "engine/ui/BaseRaycaster.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/MaskableGraphic.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UIBehaviour.h"

// Each class is described beside it; this is the UI's list, bases first.
TV_REFLECT_DECLARE(engine::UIBehaviour);
// The descriptions are defined in the classes' own source files, so a type added to
// RegisterUiTypes needs a declaration here as well.
TV_REFLECT_DECLARE(engine::ColorBlock);
TV_REFLECT_DECLARE(engine::Canvas);
TV_REFLECT_DECLARE(engine::CanvasScaler);
TV_REFLECT_DECLARE(engine::CanvasRenderer);
TV_REFLECT_DECLARE(engine::CanvasGroup);
TV_REFLECT_DECLARE(engine::BaseRaycaster);
TV_REFLECT_DECLARE(engine::GraphicRaycaster);
TV_REFLECT_DECLARE(engine::EventSystem);
TV_REFLECT_DECLARE(engine::EventTrigger);
TV_REFLECT_DECLARE(engine::Graphic);
TV_REFLECT_DECLARE(engine::MaskableGraphic);
TV_REFLECT_DECLARE(engine::Image);
TV_REFLECT_DECLARE(engine::RawImage);
TV_REFLECT_DECLARE(engine::Text);
TV_REFLECT_DECLARE(engine::Selectable);
TV_REFLECT_DECLARE(engine::Button);
TV_REFLECT_DECLARE(engine::ToggleGroup);
TV_REFLECT_DECLARE(engine::Toggle);
TV_REFLECT_DECLARE(engine::Slider);
TV_REFLECT_DECLARE(engine::RectMask2D);
TV_REFLECT_DECLARE(engine::Mask);

namespace engine {

// A new type goes in after its base class, so that the base is already in the registry when the
// derived type arrives.
void RegisterUiTypes(TypeRegistry& registry) {
    // ToggleGroup's description names this class as its base, so it has to come before it; its own
    // base, Behaviour, is expected to be in the registry already.
    registry.Register<UIBehaviour>();
    registry.Register<ColorBlock>();
    registry.Register<Canvas>();
    registry.Register<CanvasScaler>();
    registry.Register<CanvasRenderer>();
    registry.Register<CanvasGroup>();
    registry.Register<BaseRaycaster>();
    registry.Register<GraphicRaycaster>();
    registry.Register<EventSystem>();
    registry.Register<EventTrigger>();
    registry.Register<Graphic>();
    registry.Register<MaskableGraphic>();
    registry.Register<Image>();
    registry.Register<RawImage>();
    registry.Register<Text>();
    registry.Register<Selectable>();
    registry.Register<Button>();
    // ToggleGroup builds on UIBehaviour and Toggle on Selectable, both entered above. Toggle
    // refers to its group only through a weak reference, so inheritance sets no order between
    // these two.
    registry.Register<ToggleGroup>();
    registry.Register<Toggle>();
    registry.Register<Slider>();
    registry.Register<RectMask2D>();
    registry.Register<Mask>();
}

}  // namespace engine
