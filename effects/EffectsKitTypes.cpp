#include "effects/EffectsKitTypes.h"

#include "effects/MotionBlurEffects.h"
#include "effects/PrefabLightmapData.h"
#include "effects/ProjectCamera.h"
#include "effects/RapidBlurEffect.h"
#include "effects/ShadowMapCamera.h"
#include "effects/ShowFps.h"
#include "effects/SpeedLine.h"
#include "effects/TvColorFlash.h"
#include "effects/UVAnim.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ObjectFields.h"

TV_REFLECT(ShowFps, "ShowFps", engine::Behaviour) {
    type.Field("f_UpdateInterval", &ShowFps::f_UpdateInterval);
}

TV_REFLECT(RapidBlurEffect, "RapidBlurEffect", engine::Behaviour) {
    type.Field("BlurSize", &RapidBlurEffect::BlurSize);
}

// The shader stays the built-in one unless a script sets it.
TV_REFLECT(MotionBlurEffects, "MotionBlurEffects", engine::Behaviour) {
    using M = MotionBlurEffects;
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

TV_REFLECT(PrefabLightmapData, "PrefabLightmapData", engine::Behaviour) {
    type.Field("autoSet", &PrefabLightmapData::autoSet);
}

void RegisterEffectsKitTypes(engine::TypeRegistry& registry) {
    registry.Register<RapidBlurEffect>();
    registry.Register<MotionBlurEffects>();
    registry.Register<SpeedLine>();
    registry.Register<ShadowMapCamera>();
    registry.Register<ProjectCamera>();
    registry.Register<TvColorFlash>();
    registry.Register<UVAnim>();
    registry.Register<PrefabLightmapData>();
    registry.Register<ShowFps>();
}
