/*
 * Describes the effect components to the reflection system, so that templates and scenes can save
 * and load their fields by name. Each description pairs a text key with a member; where the stored
 * form differs from the saved one, as with the shaders and brush texture of Paint, a getter and
 * setter convert between them. RegisterEffectsKitTypes then adds the described types to the
 * registry it is given.
 */
#include "effects/EffectsKitTypes.h"

#include "effects/MirrorView.h"
#include "effects/MotionBlurEffects.h"
#include "effects/Paint.h"
#include "effects/PaintDragInput.h"
#include "effects/PrefabLightmapData.h"
#include "effects/ProjectCamera.h"
#include "effects/RapidBlurEffect.h"
#include "effects/ShadowMapCamera.h"
#include "effects/ShowFps.h"
#include "effects/SpeedLine.h"
#include "effects/TvColorFlash.h"
#include "effects/UVAnim.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/ObjectFields.h"
#include "engine/ui/RawImage.h"

namespace {

// A shader field is saved as the shader's name. A name not defined yet (its bundle's source loads
// later) is held as a placeholder that the source defines in place, as materials do.
engine::AssetRef ShaderName(const engine::WeakRef<engine::Shader>& shader) {
    // An unset shader is written as an empty name, which ShaderNamed reads back as null, so the
    // pair survives a round trip.
    return engine::AssetRef{shader.Get() != nullptr ? shader.Get()->name() : std::string()};
}

// The reverse of ShaderName. It never returns null for a name that is not empty unless Register
// does.
engine::Shader* ShaderNamed(const engine::AssetRef& ref) {
    if (ref.IsEmpty()) {
        return nullptr;
    }
    engine::Shader* shader = engine::Shader::Find(ref.name);
    // Find comes first so that a shader already known by this name is shared; Register is reached
    // only for an unknown one. Loading a component can therefore add an entry to the shader table.
    return shader != nullptr ? shader : engine::Shader::Register(ref.name);
}

}  // namespace

TV_REFLECT(ShowFps, "ShowFps", engine::Behaviour) {
    // The text is the key in saved content and the pointer is the member it fills. Renaming the
    // member alone is harmless, but changing the text cuts off values already saved under it.
    type.Field("f_UpdateInterval", &ShowFps::f_UpdateInterval);
}

TV_REFLECT(RapidBlurEffect, "RapidBlurEffect", engine::Behaviour) {
    type.Field("BlurSize", &RapidBlurEffect::BlurSize);
}

// The shader stays the built-in one unless a script sets it.
TV_REFLECT(MotionBlurEffects, "MotionBlurEffects", engine::Behaviour) {
    using M = MotionBlurEffects;
    // TvGameCamera writes Intensity and startBlur on the component below it whenever it applies a
    // framing, so under such a camera the authored values of these two last only until then.
    type.Field("IterationNumber", &M::IterationNumber)
        .Field("Intensity", &M::Intensity)
        .Field("OffsetX", &M::OffsetX)
        .Field("OffsetY", &M::OffsetY)
        .Field("startBlur", &M::startBlur);
}

TV_REFLECT(SpeedLine, "SpeedLine", engine::Behaviour) {
    type.Field("maxDT", &SpeedLine::maxDT);
}

// The projector is attached by scripts (SetProjector), so nothing of it is authored.
TV_REFLECT(ShadowMapCamera, "ShadowMapCamera", engine::Behaviour) {}

TV_REFLECT(ProjectCamera, "ProjectCamera", engine::Behaviour) {
    type.Field("testRender", &ProjectCamera::testRender).Field("isRender", &ProjectCamera::isRender);
}

TV_REFLECT(TvColorFlash, "TvColorFlash", engine::Behaviour) {
    type.Field("delta", &TvColorFlash::delta)
        .Field("maxCycle", &TvColorFlash::maxCycle)
        .Field("destWidth", &TvColorFlash::destWidth)
        .Field("destColor", &TvColorFlash::destColor);
}

TV_REFLECT(UVAnim, "UVAnim", engine::Behaviour) {
    type.Field("matIndex", &UVAnim::matIndex)
        .Field("textureName", &UVAnim::textureName)
        .Field("xSpeed", &UVAnim::xSpeed)
        .Field("ySpeed", &UVAnim::ySpeed);
}

// A void base marks a plain record that lives inside PrefabLightmapData and cannot sit on a node
// by itself.
TV_REFLECT(PrefabLightmapData::RendererInfo, "RendererInfo", void) {
    using R = PrefabLightmapData::RendererInfo;
    type.Field("renderer", &R::renderer)
        .Field("lightmapIndex", &R::lightmapIndex)
        .Field("lightmapOffsetScale", &R::lightmapOffsetScale);
}

// The bake's records and textures travel with templates; scripts reach only the switch and the calls.
TV_REFLECT(PrefabLightmapData, "PrefabLightmapData", engine::Behaviour) {
    using P = PrefabLightmapData;
    // ScriptHidden only keeps a field from scripts; it is still saved. Adding Transient would drop
    // the bake's data from templates.
    type.Field("m_RendererInfo", &P::m_RendererInfo, engine::FieldFlags::ScriptHidden)
        .Field("m_Lightmaps", &P::m_Lightmaps, engine::FieldFlags::ScriptHidden)
        .Field("autoSet", &P::autoSet);
}

TV_REFLECT(Paint, "Paint", engine::Behaviour) {
    // The two shaders and the texture need accessors because the saved form is an AssetRef, not
    // the member itself. The setters replace the member outright, so an empty shader reference
    // clears a shader set earlier. Keys such as _brushTexure are part of the saved form and must
    // keep their exact spelling.
    type.Property(
            "_paintBrushShader", [](const Paint& self) { return ShaderName(self._paintBrushShader); },
            [](Paint& self, const engine::AssetRef& ref) { self._paintBrushShader = ShaderNamed(ref); })
        .Property(
            "_clearBrushShader", [](const Paint& self) { return ShaderName(self._clearBrushShader); },
            [](Paint& self, const engine::AssetRef& ref) { self._clearBrushShader = ShaderNamed(ref); })
        .Property(
            "_brushTexure", [](const Paint& self) { return self._brushTexure.ref(); },
            [](Paint& self, const engine::AssetRef& ref) { self._brushTexure.SetRef(ref); })
        .Field("camera", &Paint::camera)
        .Field("_paintCanvas", &Paint::_paintCanvas)
        .Field("_brushColor", &Paint::_brushColor)
        .Field("_brushSize", &Paint::_brushSize)
        .Field("_brushLerpSize", &Paint::_brushLerpSize)
        .Field("_textureWidth", &Paint::_textureWidth)
        .Field("_textureHeight", &Paint::_textureHeight);
}

TV_REFLECT(PaintDragInput, "PaintDragInput", engine::Behaviour) {
    type.Field("paint", &PaintDragInput::paint)
        .Field("strokeColors", &PaintDragInput::strokeColors)
        .Field("clearOnStart", &PaintDragInput::clearOnStart);
}

TV_REFLECT(MirrorView, "MirrorView", engine::Behaviour) {
    // mirrorCamera is left out because MirrorView::Start looks it up on its own node, so a saved
    // value would be overwritten.
    type.Field("mirrorPlane", &MirrorView::mirrorPlane)
        .Field("mainCamera", &MirrorView::mainCamera)
        .Field("estimateViewFrustum", &MirrorView::estimateViewFrustum)
        .Field("setNearClipPlane", &MirrorView::setNearClipPlane)
        .Field("nearClipDistanceOffset", &MirrorView::nearClipDistanceOffset);
}

// A description above takes effect through its line here, so a new component needs both.
void RegisterEffectsKitTypes(engine::TypeRegistry& registry) {
    registry.Register<Paint>();
    registry.Register<PaintDragInput>();
    registry.Register<MirrorView>();
    registry.Register<RapidBlurEffect>();
    registry.Register<MotionBlurEffects>();
    registry.Register<SpeedLine>();
    registry.Register<ShadowMapCamera>();
    registry.Register<ProjectCamera>();
    registry.Register<TvColorFlash>();
    registry.Register<UVAnim>();
    // The nested record gets its own entry, beside the component that holds it.
    registry.Register<PrefabLightmapData::RendererInfo>();
    registry.Register<PrefabLightmapData>();
    registry.Register<ShowFps>();
}
