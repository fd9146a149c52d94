/*
 * Publishes the engine's UI components to Lua scripts. RegisterUi is the entry point and runs four
 * steps over one Registry: enum types, canvas classes, graphics, then controls with their event
 * types. A class binding names its base, takes its reflected properties through Fields and, where
 * needed, adds methods, getters and event views by hand. The steps run bases first: UIBehaviour is
 * registered with the canvas classes, ahead of Graphic, Selectable and ToggleGroup, which name it
 * as their base.
 */
#include <optional>
#include <string>

#include "engine/scene/RectTransform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/MaskableGraphic.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "luabind/engine/EngineBinding.h"

namespace luabind {
namespace {

using namespace engine;  // NOLINT: the UI classes, by their script names

using ClickEvent = ScriptEvent<>;
using FloatEvent = ScriptEvent<float>;
using BoolEvent = ScriptEvent<bool>;

// The enum tables as the UI's descriptions name them.
void RegisterEnums(luabind::Registry& registry) {
    // Enums nested in a component, such as Image::Type, are registered here and not with their
    // component; RegisterUi runs this step before any component is described.
    luabind::Enum<TextAnchor>(registry);
    luabind::Enum<HorizontalWrapMode>(registry);
    luabind::Enum<VerticalWrapMode>(registry);
    luabind::Enum<Text::FontStyle>(registry);
    luabind::Enum<Image::Type>(registry);
    luabind::Enum<Image::FillMethod>(registry);
    luabind::Enum<Selectable::Transition>(registry);
    luabind::Enum<Slider::Direction>(registry);
    luabind::Enum<Toggle::ToggleTransition>(registry);
    luabind::Enum<RenderMode>(registry);
}

// Properties come from each class's reflected description (Fields); below them are the methods,
// the script-only views, and the deliberate differences from what templates store.
void RegisterCanvas(luabind::Registry& registry) {
    ComponentClass<UIBehaviour>(registry, "UIBehaviour").Base<Behaviour>().Fields();
    // Canvas and CanvasGroup name Behaviour as base, not UIBehaviour. ForceUpdateCanvases is bound
    // as a static method, so it takes no canvas instance.
    ComponentClass<Canvas>(registry, "Canvas")
        .Base<Behaviour>()
        .Fields()
        .StaticMethod("ForceUpdateCanvases", &Canvas::ForceUpdateCanvases);
    ComponentClass<CanvasGroup>(registry, "CanvasGroup").Base<Behaviour>().Fields();
}

void RegisterGraphics(luabind::Registry& registry) {
    // The getters without a setter (mainTexture, canvas, rectTransform) are read-only for scripts.
    // rectTransform comes from a dynamic cast, so it is a null pointer when the graphic's
    // transform is not a RectTransform.
    ComponentClass<Graphic>(registry, "Graphic")
        .Base<UIBehaviour>()
        .Fields()
        // Templates name the material; scripts hold the material itself.
        .Property("material", &Graphic::material, &Graphic::SetMaterial)
        .Property("mainTexture", &Graphic::mainTexture)
        .Property("canvas", &Graphic::canvas)
        .Property("rectTransform",
                  [](const Graphic& g) { return dynamic_cast<RectTransform*>(g.transform()); })
        .Method("SetNativeSize", &Graphic::SetNativeSize)
        .Method("SetAllDirty", &Graphic::SetAllDirty)
        .Method("SetVerticesDirty", &Graphic::SetVerticesDirty)
        .Method("SetLayoutDirty", &Graphic::SetLayoutDirty)
        .Method("SetMaterialDirty", &Graphic::SetMaterialDirty)
        .Method("CrossFadeColor",
                [](Graphic& g, Color target, float duration, bool ignoreTimeScale, bool useAlpha,
                   std::optional<bool> useRGB) {
                    // useRGB is the last argument and may be left out by a script; it then counts
                    // as true, so CrossFadeColor(c, 1, true, false) still fades the colour
                    // channels.
                    g.CrossFadeColor(target, duration, ignoreTimeScale, useAlpha, useRGB.value_or(true));
                })
        .Method("CrossFadeAlpha", &Graphic::CrossFadeAlpha);
    // Middle layer of the hierarchy: Text, Image and RawImage name it as base and reach Graphic's
    // methods through it.
    ComponentClass<MaskableGraphic>(registry, "MaskableGraphic").Base<Graphic>().Fields();

    ComponentClass<Text>(registry, "Text").Base<MaskableGraphic>().Fields();

    ComponentClass<Image>(registry, "Image")
        .Base<MaskableGraphic>()
        .Fields()
        // Templates name the sprite; scripts hold the sprite itself.
        .Property("sprite", &Image::sprite, &Image::SetSprite)
        .Property("overrideSprite", &Image::overrideSprite, &Image::SetOverrideSprite);

    ComponentClass<RawImage>(registry, "RawImage")
        .Base<MaskableGraphic>()
        .Fields()
        // Templates name the texture; scripts hold the texture itself.
        .Property("texture", &RawImage::texture, &RawImage::SetTexture);
}

void RegisterControls(luabind::Registry& registry) {
    // The argument lists match ClickEvent, FloatEvent and BoolEvent, the view types that the
    // onClick and onValueChanged getters below return. An event with other arguments would need
    // its own binding here.
    BindScriptEvent<>(registry, "ButtonClickedEvent");
    BindScriptEvent<float>(registry, "SliderEvent");
    BindScriptEvent<bool>(registry, "ToggleEvent");

    // image has a getter only. Button, Slider and Toggle build on this class, so IsInteractable
    // and Select are bound once for the three.
    ComponentClass<Selectable>(registry, "Selectable")
        .Base<UIBehaviour>()
        .Fields()
        .Property("image", &Selectable::image)
        .Method("IsInteractable", &Selectable::IsInteractable)
        .Method("Select", &Selectable::Select);

    ComponentClass<Button>(registry, "Button")
        .Base<Selectable>()
        .Fields()
        .Property("onClick",
                  [](Button& b) {
                      // Each read of onClick builds a new view from the button and a captureless
                      // accessor that finds the event. The downcast in the accessor relies on
                      // being handed the same component that is passed beside it, which is a
                      // Button.
                      return ClickEvent(
                          &b, [](Component& c) -> UIEvent<>& { return static_cast<Button&>(c).onClick(); });
                  })
        // A click as the pointer gives it (when active and interactable).
        .Method("Press", &Button::Press);

    ComponentClass<Slider>(registry, "Slider")
        .Base<Selectable>()
        .Fields()
        // A script setting the value notifies the listeners; a template loading it does not.
        .Property("value", &Slider::value, &Slider::SetValue)
        .Property("onValueChanged",
                  [](Slider& s) {
                      // Same scheme as Button's onClick, with the new value as a float argument;
                      // the cast must name the class that the getter takes.
                      return FloatEvent(&s, [](Component& c) -> UIEvent<float>& {
                          return static_cast<Slider&>(c).onValueChanged();
                      });
                  })
        .Method("SetValueWithoutNotify", &Slider::SetValueWithoutNotify);

    ComponentClass<ToggleGroup>(registry, "ToggleGroup")
        .Base<UIBehaviour>()
        .Fields()
        .Method("AnyTogglesOn", &ToggleGroup::AnyTogglesOn)
        .Method("ActiveToggles", &ToggleGroup::ActiveToggles)
        .Method("GetFirstActiveToggle", &ToggleGroup::GetFirstActiveToggle);

    ComponentClass<Toggle>(registry, "Toggle")
        .Base<Selectable>()
        .Fields()
        // A script switching the toggle notifies the listeners; a template loading it does not.
        .Property("isOn", &Toggle::isOn, &Toggle::SetIsOn)
        .Property("onValueChanged",
                  [](Toggle& t) {
                      return BoolEvent(&t, [](Component& c) -> UIEvent<bool>& {
                          return static_cast<Toggle&>(c).onValueChanged();
                      });
                  })
        .Method("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify);
}

}  // namespace

// Keep RegisterCanvas ahead of the two steps after it, as it registers the UIBehaviour base that
// they refer to.
void RegisterUi(luabind::Registry& registry) {
    RegisterEnums(registry);
    RegisterCanvas(registry);
    RegisterGraphics(registry);
    RegisterControls(registry);
}

}  // namespace luabind
