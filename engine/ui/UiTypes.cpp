#include "engine/ui/UiTypes.h"

#include "engine/reflect/Reflect.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Node.h"
#include "engine/scene/ObjectFields.h"
#include "engine/scene/RectTransform.h"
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

using namespace engine;  // NOLINT: the descriptions below name many engine types

// Templates store values through the same setters scripts use, except where a setter would
// notify listeners: loading a toggle's state or a slider's value reports nothing.

TV_REFLECT(UIBehaviour, "UIBehaviour", Behaviour) {}

TV_REFLECT(ColorBlock, "ColorBlock", void) {
    type.Field("normalColor", &ColorBlock::normalColor)
        .Field("highlightedColor", &ColorBlock::highlightedColor)
        .Field("pressedColor", &ColorBlock::pressedColor)
        .Field("selectedColor", &ColorBlock::selectedColor)
        .Field("disabledColor", &ColorBlock::disabledColor)
        .Field("colorMultiplier", &ColorBlock::colorMultiplier)
        .Field("fadeDuration", &ColorBlock::fadeDuration);
}

TV_REFLECT(Canvas, "Canvas", Behaviour) {
    type.Enum<RenderMode>("RenderMode", {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                                         {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                                         {"WorldSpace", RenderMode::WorldSpace}})
        .Property("renderMode", &Canvas::renderMode, &Canvas::SetRenderMode)
        .Property("worldCamera", &Canvas::worldCamera, &Canvas::SetWorldCamera)
        .Property("planeDistance", &Canvas::planeDistance, &Canvas::SetPlaneDistance)
        .Property("sortingOrder", &Canvas::sortingOrder, &Canvas::SetSortingOrder)
        .Property("overrideSorting", &Canvas::overrideSorting, &Canvas::SetOverrideSorting)
        .Property("pixelPerfect", &Canvas::pixelPerfect, &Canvas::SetPixelPerfect)
        .Property("scaleFactor", &Canvas::scaleFactor, &Canvas::SetScaleFactor, FieldFlags::Transient)
        .Property("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit,
                  &Canvas::SetReferencePixelsPerUnit, FieldFlags::Transient)
        .Property("isRootCanvas", &Canvas::isRootCanvas)
        .Property("rootCanvas", &Canvas::rootCanvas)
        .Property("pixelRect", &Canvas::pixelRect);
}

TV_REFLECT(CanvasScaler, "CanvasScaler", UIBehaviour) {
    using S = CanvasScaler;
    type.Enum<S::ScaleMode>("ScaleMode", {{"ConstantPixelSize", S::ScaleMode::ConstantPixelSize},
                                          {"ScaleWithScreenSize", S::ScaleMode::ScaleWithScreenSize},
                                          {"ConstantPhysicalSize", S::ScaleMode::ConstantPhysicalSize}})
        .Enum<S::ScreenMatchMode>("ScreenMatchMode",
                                  {{"MatchWidthOrHeight", S::ScreenMatchMode::MatchWidthOrHeight},
                                   {"Expand", S::ScreenMatchMode::Expand},
                                   {"Shrink", S::ScreenMatchMode::Shrink}})
        .Enum<S::Unit>("Unit", {{"Centimeters", S::Unit::Centimeters},
                                {"Millimeters", S::Unit::Millimeters},
                                {"Inches", S::Unit::Inches},
                                {"Points", S::Unit::Points},
                                {"Picas", S::Unit::Picas}})
        .Field("uiScaleMode", &S::uiScaleMode)
        .Field("referencePixelsPerUnit", &S::referencePixelsPerUnit)
        .Field("scaleFactor", &S::scaleFactor)
        .Field("referenceResolution", &S::referenceResolution)
        .Field("screenMatchMode", &S::screenMatchMode)
        .Field("matchWidthOrHeight", &S::matchWidthOrHeight)
        .Field("physicalUnit", &S::physicalUnit)
        .Field("fallbackScreenDPI", &S::fallbackScreenDPI)
        .Field("defaultSpriteDPI", &S::defaultSpriteDPI);
}

TV_REFLECT(CanvasRenderer, "CanvasRenderer", Component) {
    type.Property("cull", &CanvasRenderer::cull, &CanvasRenderer::SetCull, FieldFlags::Transient);
}

TV_REFLECT(CanvasGroup, "CanvasGroup", Behaviour) {
    type.Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

TV_REFLECT(BaseRaycaster, "BaseRaycaster", UIBehaviour) {}

TV_REFLECT(GraphicRaycaster, "GraphicRaycaster", BaseRaycaster) {
    type.Field("ignoreReversedGraphics", &GraphicRaycaster::ignoreReversedGraphics);
}

TV_REFLECT(EventSystem, "EventSystem", UIBehaviour) {
    type.Field("pixelDragThreshold", &EventSystem::pixelDragThreshold)
        .Field("sendNavigationEvents", &EventSystem::sendNavigationEvents)
        .Property("firstSelectedGameObject", &EventSystem::firstSelectedGameObject,
                  &EventSystem::SetFirstSelectedGameObject);
}

TV_REFLECT(EventTrigger, "EventTrigger", Behaviour) {}

TV_REFLECT(Graphic, "Graphic", UIBehaviour) {
    type.Property("color", &Graphic::color, &Graphic::SetColor)
        .Property("raycastTarget", &Graphic::raycastTarget, &Graphic::SetRaycastTarget)
        .Property("material", &Graphic::materialRef, &Graphic::SetMaterialRef)
        .Property("depth", &Graphic::depth);
}

TV_REFLECT(MaskableGraphic, "MaskableGraphic", Graphic) {
    type.Property("maskable", &MaskableGraphic::maskable, &MaskableGraphic::SetMaskable);
}

TV_REFLECT(Image, "Image", MaskableGraphic) {
    using I = Image;
    type.Enum<I::Type>("ImageType", {{"Simple", I::Type::Simple},
                                     {"Sliced", I::Type::Sliced},
                                     {"Tiled", I::Type::Tiled},
                                     {"Filled", I::Type::Filled}})
        .Enum<I::FillMethod>("FillMethod", {{"Horizontal", I::FillMethod::Horizontal},
                                            {"Vertical", I::FillMethod::Vertical},
                                            {"Radial90", I::FillMethod::Radial90},
                                            {"Radial180", I::FillMethod::Radial180},
                                            {"Radial360", I::FillMethod::Radial360}})
        .Property("sprite", &I::spriteRef, &I::SetSpriteRef)
        .Property("type", &I::type, &I::SetType)
        .Property("preserveAspect", &I::preserveAspect, &I::SetPreserveAspect)
        .Property("fillCenter", &I::fillCenter, &I::SetFillCenter)
        .Property("fillMethod", &I::fillMethod, &I::SetFillMethod)
        .Property("fillOrigin", &I::fillOrigin, &I::SetFillOrigin)
        .Property("fillAmount", &I::fillAmount, &I::SetFillAmount)
        .Property("fillClockwise", &I::fillClockwise, &I::SetFillClockwise)
        .Property("pixelsPerUnitMultiplier", &I::pixelsPerUnitMultiplier, &I::SetPixelsPerUnitMultiplier)
        .Field("alphaHitTestMinimumThreshold", &I::alphaHitTestMinimumThreshold)
        .Property("hasBorder", &I::hasBorder)
        .Property("preferredWidth", [](const I& i) { return i.preferredWidth(); })
        .Property("preferredHeight", [](const I& i) { return i.preferredHeight(); });
}

TV_REFLECT(RawImage, "RawImage", MaskableGraphic) {
    type.Property("texture", &RawImage::textureRef, &RawImage::SetTextureRef)
        .Property("uvRect", &RawImage::uvRect, &RawImage::SetUvRect);
}

TV_REFLECT(Text, "Text", MaskableGraphic) {
    type.Enum<Text::FontStyle>("FontStyle", {{"Normal", Text::FontStyle::Normal},
                                             {"Bold", Text::FontStyle::Bold},
                                             {"Italic", Text::FontStyle::Italic},
                                             {"BoldAndItalic", Text::FontStyle::BoldAndItalic}})
        .Enum<TextAnchor>("TextAnchor", {{"UpperLeft", TextAnchor::UpperLeft},
                                         {"UpperCenter", TextAnchor::UpperCenter},
                                         {"UpperRight", TextAnchor::UpperRight},
                                         {"MiddleLeft", TextAnchor::MiddleLeft},
                                         {"MiddleCenter", TextAnchor::MiddleCenter},
                                         {"MiddleRight", TextAnchor::MiddleRight},
                                         {"LowerLeft", TextAnchor::LowerLeft},
                                         {"LowerCenter", TextAnchor::LowerCenter},
                                         {"LowerRight", TextAnchor::LowerRight}})
        .Enum<HorizontalWrapMode>("HorizontalWrapMode", {{"Wrap", HorizontalWrapMode::Wrap},
                                                         {"Overflow", HorizontalWrapMode::Overflow}})
        .Enum<VerticalWrapMode>("VerticalWrapMode", {{"Truncate", VerticalWrapMode::Truncate},
                                                     {"Overflow", VerticalWrapMode::Overflow}})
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
        .Property("preferredWidth", [](const Text& t) { return t.preferredWidth(); })
        .Property("preferredHeight", [](const Text& t) { return t.preferredHeight(); });
}

TV_REFLECT(Selectable, "Selectable", UIBehaviour) {
    using T = Selectable::Transition;
    type.Enum<T>("SelectableTransition", {{"None", T::None},
                                          {"ColorTint", T::ColorTint},
                                          {"SpriteSwap", T::SpriteSwap},
                                          {"Animation", T::Animation}})
        .Property("interactable", &Selectable::interactable, &Selectable::SetInteractable)
        .Property("transition", &Selectable::transition, &Selectable::SetTransition)
        .Property("colors", &Selectable::colors, &Selectable::SetColors)
        .Property("targetGraphic", &Selectable::targetGraphic, &Selectable::SetTargetGraphic);
}

TV_REFLECT(Button, "Button", Selectable) {}

TV_REFLECT(ToggleGroup, "ToggleGroup", UIBehaviour) {
    type.Property("allowSwitchOff", &ToggleGroup::allowSwitchOff, &ToggleGroup::SetAllowSwitchOff);
}

TV_REFLECT(Toggle, "Toggle", Selectable) {
    using T = Toggle::ToggleTransition;
    type.Enum<T>("ToggleTransition", {{"None", T::None}, {"Fade", T::Fade}})
        .Field("toggleTransition", &Toggle::toggleTransition)
        .Property("graphic", &Toggle::graphic, &Toggle::SetGraphic)
        .Property("group", &Toggle::group, &Toggle::SetGroup)
        .Property("isOn", &Toggle::isOn, &Toggle::SetIsOnWithoutNotify);
}

TV_REFLECT(Slider, "Slider", Selectable) {
    using D = Slider::Direction;
    type.Enum<D>("SliderDirection", {{"LeftToRight", D::LeftToRight},
                                     {"RightToLeft", D::RightToLeft},
                                     {"BottomToTop", D::BottomToTop},
                                     {"TopToBottom", D::TopToBottom}})
        .Property("fillRect", &Slider::fillRect, &Slider::SetFillRect)
        .Property("handleRect", &Slider::handleRect, &Slider::SetHandleRect)
        .Property("direction", &Slider::direction, &Slider::SetDirection)
        .Property("minValue", &Slider::minValue, &Slider::SetMinValue)
        .Property("maxValue", &Slider::maxValue, &Slider::SetMaxValue)
        .Property("wholeNumbers", &Slider::wholeNumbers, &Slider::SetWholeNumbers)
        .Property("value", &Slider::value, &Slider::SetValueWithoutNotify)
        .Property("normalizedValue", &Slider::normalizedValue, &Slider::SetNormalizedValue,
                  FieldFlags::Transient);
}

TV_REFLECT(RectMask2D, "RectMask2D", UIBehaviour) {}

TV_REFLECT(Mask, "Mask", UIBehaviour) {
    type.Field("showMaskGraphic", &Mask::showMaskGraphic);
}

namespace engine {

void RegisterUiTypes(TypeRegistry& registry) {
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
    registry.Register<ToggleGroup>();
    registry.Register<Toggle>();
    registry.Register<Slider>();
    registry.Register<RectMask2D>();
    registry.Register<Mask>();
}

}  // namespace engine
