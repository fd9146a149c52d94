#include <optional>
#include <string>

#include "engine/scene/RectTransform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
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

void RegisterEnums(luabind::Registry& registry) {
    luabind::Enum<TextAnchor>(registry, "TextAnchor",
                              {{"UpperLeft", TextAnchor::UpperLeft},
                               {"UpperCenter", TextAnchor::UpperCenter},
                               {"UpperRight", TextAnchor::UpperRight},
                               {"MiddleLeft", TextAnchor::MiddleLeft},
                               {"MiddleCenter", TextAnchor::MiddleCenter},
                               {"MiddleRight", TextAnchor::MiddleRight},
                               {"LowerLeft", TextAnchor::LowerLeft},
                               {"LowerCenter", TextAnchor::LowerCenter},
                               {"LowerRight", TextAnchor::LowerRight}});
    luabind::Enum<HorizontalWrapMode>(
        registry, "HorizontalWrapMode",
        {{"Wrap", HorizontalWrapMode::Wrap}, {"Overflow", HorizontalWrapMode::Overflow}});
    luabind::Enum<VerticalWrapMode>(
        registry, "VerticalWrapMode",
        {{"Truncate", VerticalWrapMode::Truncate}, {"Overflow", VerticalWrapMode::Overflow}});
    luabind::Enum<Text::FontStyle>(registry, "FontStyle",
                                   {{"Normal", Text::FontStyle::Normal},
                                    {"Bold", Text::FontStyle::Bold},
                                    {"Italic", Text::FontStyle::Italic},
                                    {"BoldAndItalic", Text::FontStyle::BoldAndItalic}});
    luabind::Enum<Image::Type>(registry, "ImageType",
                               {{"Simple", Image::Type::Simple},
                                {"Sliced", Image::Type::Sliced},
                                {"Tiled", Image::Type::Tiled},
                                {"Filled", Image::Type::Filled}});
    luabind::Enum<Image::FillMethod>(registry, "FillMethod",
                                     {{"Horizontal", Image::FillMethod::Horizontal},
                                      {"Vertical", Image::FillMethod::Vertical},
                                      {"Radial90", Image::FillMethod::Radial90},
                                      {"Radial180", Image::FillMethod::Radial180},
                                      {"Radial360", Image::FillMethod::Radial360}});
    luabind::Enum<Selectable::Transition>(registry, "SelectableTransition",
                                          {{"None", Selectable::Transition::None},
                                           {"ColorTint", Selectable::Transition::ColorTint},
                                           {"SpriteSwap", Selectable::Transition::SpriteSwap},
                                           {"Animation", Selectable::Transition::Animation}});
    luabind::Enum<Slider::Direction>(registry, "SliderDirection",
                                     {{"LeftToRight", Slider::Direction::LeftToRight},
                                      {"RightToLeft", Slider::Direction::RightToLeft},
                                      {"BottomToTop", Slider::Direction::BottomToTop},
                                      {"TopToBottom", Slider::Direction::TopToBottom}});
    luabind::Enum<Toggle::ToggleTransition>(
        registry, "ToggleTransition",
        {{"None", Toggle::ToggleTransition::None}, {"Fade", Toggle::ToggleTransition::Fade}});
    luabind::Enum<RenderMode>(registry, "RenderMode",
                              {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                               {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                               {"WorldSpace", RenderMode::WorldSpace}});
}

void RegisterCanvas(luabind::Registry& registry) {
    ComponentClass<UIBehaviour>(registry, "UIBehaviour").Base<Behaviour>();
    ComponentClass<Canvas>(registry, "Canvas")
        .Base<Behaviour>()
        .Property("renderMode", &Canvas::renderMode, &Canvas::SetRenderMode)
        .Property("worldCamera", &Canvas::worldCamera, &Canvas::SetWorldCamera)
        .Property("planeDistance", &Canvas::planeDistance, &Canvas::SetPlaneDistance)
        .Property("sortingOrder", &Canvas::sortingOrder, &Canvas::SetSortingOrder)
        .Property("overrideSorting", &Canvas::overrideSorting, &Canvas::SetOverrideSorting)
        .Property("scaleFactor", &Canvas::scaleFactor, &Canvas::SetScaleFactor)
        .Property("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit,
                  &Canvas::SetReferencePixelsPerUnit)
        .Property("pixelPerfect", &Canvas::pixelPerfect, &Canvas::SetPixelPerfect)
        .Property("isRootCanvas", &Canvas::isRootCanvas)
        .Property("rootCanvas", &Canvas::rootCanvas)
        .Property("pixelRect", &Canvas::pixelRect)
        .StaticMethod("ForceUpdateCanvases", &Canvas::ForceUpdateCanvases);
    ComponentClass<CanvasGroup>(registry, "CanvasGroup")
        .Base<Behaviour>()
        .Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

void RegisterGraphics(luabind::Registry& registry) {
    ComponentClass<Graphic>(registry, "Graphic")
        .Base<UIBehaviour>()
        .Property("color", &Graphic::color, &Graphic::SetColor)
        .Property("raycastTarget", &Graphic::raycastTarget, &Graphic::SetRaycastTarget)
        .Property("material", &Graphic::material, &Graphic::SetMaterial)
        .Property("mainTexture", &Graphic::mainTexture)
        .Property("depth", &Graphic::depth)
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
                    g.CrossFadeColor(target, duration, ignoreTimeScale, useAlpha, useRGB.value_or(true));
                })
        .Method("CrossFadeAlpha", &Graphic::CrossFadeAlpha);

    ComponentClass<Text>(registry, "Text")
        .Base<Graphic>()
        .Property("text", &Text::text, &Text::SetText)
        .Property("font", &Text::font, &Text::SetFont)
        .Property("fontSize", &Text::fontSize, &Text::SetFontSize)
        .Property("fontStyle", &Text::fontStyle, &Text::SetFontStyle)
        .Property("lineSpacing", &Text::lineSpacing, &Text::SetLineSpacing)
        .Property("supportRichText", &Text::supportRichText, &Text::SetSupportRichText)
        .Property("alignment", &Text::alignment, &Text::SetAlignment)
        .Property("horizontalOverflow", &Text::horizontalOverflow, &Text::SetHorizontalOverflow)
        .Property("verticalOverflow", &Text::verticalOverflow, &Text::SetVerticalOverflow)
        .Property("resizeTextForBestFit", &Text::resizeTextForBestFit, &Text::SetResizeTextForBestFit)
        .Property("resizeTextMinSize", &Text::resizeTextMinSize, &Text::SetResizeTextMinSize)
        .Property("resizeTextMaxSize", &Text::resizeTextMaxSize, &Text::SetResizeTextMaxSize)
        .Property("preferredWidth", &Text::preferredWidth)
        .Property("preferredHeight", &Text::preferredHeight);

    ComponentClass<Image>(registry, "Image")
        .Base<Graphic>()
        .Property("sprite", &Image::sprite, &Image::SetSprite)
        .Property("overrideSprite", &Image::overrideSprite, &Image::SetOverrideSprite)
        .Property("type", &Image::type, &Image::SetType)
        .Property("preserveAspect", &Image::preserveAspect, &Image::SetPreserveAspect)
        .Property("fillCenter", &Image::fillCenter, &Image::SetFillCenter)
        .Property("fillMethod", &Image::fillMethod, &Image::SetFillMethod)
        .Property("fillAmount", &Image::fillAmount, &Image::SetFillAmount)
        .Property("fillClockwise", &Image::fillClockwise, &Image::SetFillClockwise)
        .Property("fillOrigin", &Image::fillOrigin, &Image::SetFillOrigin)
        .Property("pixelsPerUnitMultiplier", &Image::pixelsPerUnitMultiplier,
                  &Image::SetPixelsPerUnitMultiplier)
        .Field("alphaHitTestMinimumThreshold", &Image::alphaHitTestMinimumThreshold)
        .Property("hasBorder", &Image::hasBorder)
        .Property("preferredWidth", &Image::preferredWidth)
        .Property("preferredHeight", &Image::preferredHeight);

    ComponentClass<RawImage>(registry, "RawImage")
        .Base<Graphic>()
        .Property("texture", &RawImage::texture, &RawImage::SetTexture)
        .Property("uvRect", &RawImage::uvRect, &RawImage::SetUvRect);
}

void RegisterControls(luabind::Registry& registry) {
    BindScriptEvent<>(registry, "ButtonClickedEvent");
    BindScriptEvent<float>(registry, "SliderEvent");
    BindScriptEvent<bool>(registry, "ToggleEvent");

    ComponentClass<Selectable>(registry, "Selectable")
        .Base<UIBehaviour>()
        .Property("interactable", &Selectable::interactable, &Selectable::SetInteractable)
        .Property("transition", &Selectable::transition, &Selectable::SetTransition)
        .Property("targetGraphic", &Selectable::targetGraphic, &Selectable::SetTargetGraphic)
        .Property("image", &Selectable::image)
        .Method("IsInteractable", &Selectable::IsInteractable)
        .Method("Select", &Selectable::Select);

    ComponentClass<Button>(registry, "Button")
        .Base<Selectable>()
        .Property("onClick",
                  [](Button& b) {
                      return ClickEvent(
                          &b, [](Component& c) -> UIEvent<>& { return static_cast<Button&>(c).onClick(); });
                  })
        // A click as the pointer gives it (when active and interactable).
        .Method("Press", &Button::Press);

    ComponentClass<Slider>(registry, "Slider")
        .Base<Selectable>()
        .Property("minValue", &Slider::minValue, &Slider::SetMinValue)
        .Property("maxValue", &Slider::maxValue, &Slider::SetMaxValue)
        .Property("wholeNumbers", &Slider::wholeNumbers, &Slider::SetWholeNumbers)
        .Property("value", &Slider::value, &Slider::SetValue)
        .Property("normalizedValue", &Slider::normalizedValue, &Slider::SetNormalizedValue)
        .Property("direction", &Slider::direction, &Slider::SetDirection)
        .Property("fillRect", &Slider::fillRect, &Slider::SetFillRect)
        .Property("handleRect", &Slider::handleRect, &Slider::SetHandleRect)
        .Property("onValueChanged",
                  [](Slider& s) {
                      return FloatEvent(&s, [](Component& c) -> UIEvent<float>& {
                          return static_cast<Slider&>(c).onValueChanged();
                      });
                  })
        .Method("SetValueWithoutNotify", &Slider::SetValueWithoutNotify);

    ComponentClass<ToggleGroup>(registry, "ToggleGroup")
        .Base<UIBehaviour>()
        .Property("allowSwitchOff", &ToggleGroup::allowSwitchOff, &ToggleGroup::SetAllowSwitchOff)
        .Method("AnyTogglesOn", &ToggleGroup::AnyTogglesOn)
        .Method("ActiveToggles", &ToggleGroup::ActiveToggles)
        .Method("GetFirstActiveToggle", &ToggleGroup::GetFirstActiveToggle);

    ComponentClass<Toggle>(registry, "Toggle")
        .Base<Selectable>()
        .Property("isOn", &Toggle::isOn, &Toggle::SetIsOn)
        .Field("toggleTransition", &Toggle::toggleTransition)
        .Property("graphic", &Toggle::graphic, &Toggle::SetGraphic)
        .Property("group", &Toggle::group, &Toggle::SetGroup)
        .Property("onValueChanged",
                  [](Toggle& t) {
                      return BoolEvent(&t, [](Component& c) -> UIEvent<bool>& {
                          return static_cast<Toggle&>(c).onValueChanged();
                      });
                  })
        .Method("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify);
}

}  // namespace

void RegisterUi(luabind::Registry& registry) {
    RegisterEnums(registry);
    RegisterCanvas(registry);
    RegisterGraphics(registry);
    RegisterControls(registry);
}

}  // namespace luabind
