/*
 * Describes the cutscene and camera types to the engine's reflection, so that their authored
 * fields can be reached by name. Each TV_REFLECT block pairs one type's field names with the
 * members behind them, and RegisterCinematicsTypes at the end adds all these types to the registry
 * it is given. A new type needs both parts, the block and the line there. Plain records have void
 * as their base, components have engine::Behaviour.
 */
#include "cinematics/CinematicsTypes.h"

#include "cinematics/CameraSwitcher.h"
#include "cinematics/Cutscene.h"
#include "cinematics/CutsceneAction.h"
#include "cinematics/CutsceneTarget.h"
#include "cinematics/FollowCurve.h"
#include "cinematics/ShareCamera.h"
#include "cinematics/TvCameraController.h"
#include "cinematics/TvGameCamera.h"
#include "engine/reflect/Reflect.h"
#include "engine/scene/ObjectFields.h"

// What an author sets; run-time state (playing flags, the clock, the loaded motion) is not saved.
// Action types past the named ones are authored codes that do nothing: a cutscene holding one
// loads and plays its other actions.
TV_REFLECT(CutsceneAction, "CutsceneAction", void) {
    using A = CutsceneActionType;
    // AnyInteger lets a code such as 42 through. CutsceneAction::Play then marks that action as
    // playing and trims its param, but no case of its switch matches.
    type.Enum<A>("CutsceneActionType", {{"PlayCurve", A::PlayCurve},
                                        {"PlayAnimator", A::PlayAnimator},
                                        {"PlayAnimation", A::PlayAnimation},
                                        {"SendMsg", A::SendMsg},
                                        {"HideTarget", A::HideTarget},
                                        {"ShowTarget", A::ShowTarget},
                                        {"ShowTalk", A::ShowTalk},
                                        {"TimeScale", A::TimeScale},
                                        {"SetSubAnim", A::SetSubAnim},
                                        {"PlaySound", A::PlaySound}},
                 engine::EnumValues::AnyInteger)
        .Field("name", &CutsceneAction::name)
        .Field("actionType", &CutsceneAction::actionType)
        .Field("param", &CutsceneAction::param)
        .Field("startTime", &CutsceneAction::startTime)
        .Field("target", &CutsceneAction::target);
}

TV_REFLECT(Cutscene, "Cutscene", engine::Behaviour) {
    // The clock, the playing flag and m_LastTimeScale need no entry, since Play sets all three
    // when a run begins.
    type.Field("totalTime", &Cutscene::totalTime)
        .Field("playOnStart", &Cutscene::playOnStart)
        .Field("playEndDestroy", &Cutscene::playEndDestroy)
        .Field("sendMsg", &Cutscene::sendMsg)
        .Field("actions", &Cutscene::actions)
        .Field("sortList", &Cutscene::sortList);
}

TV_REFLECT(FollowCurve, "FollowCurve", engine::Behaviour) {
    // Only the list of motions is authored. The members of the loaded motion (curve, time,
    // animCurve and the rest) are overwritten from one entry by FollowCurve::Play.
    type.Field("curveConfigs", &FollowCurve::curveConfigs);
}

// The marker has no fields, yet it still needs a block for its name and base class.
TV_REFLECT(CutsceneTarget, "CutsceneTarget", engine::Behaviour) {}

TV_REFLECT(CameraSwitcher, "CameraSwitcher", engine::Behaviour) {
    type.Field("targetName", &CameraSwitcher::targetName)
        .Field("points", &CameraSwitcher::points)
        .Field("interval", &CameraSwitcher::interval)
        .Field("stability", &CameraSwitcher::stability)
        .Field("rotationSpeed", &CameraSwitcher::rotationSpeed)
        .Field("minDistance", &CameraSwitcher::minDistance)
        .Field("fovCurve", &CameraSwitcher::fovCurve)
        .Field("autoChange", &CameraSwitcher::autoChange)
        .Field("target", &CameraSwitcher::target);
}

TV_REFLECT(CameraPosCfg, "CameraPosCfg", void) {
    type.Field("name", &CameraPosCfg::name)
        .Field("offset", &CameraPosCfg::offset)
        .Field("euler", &CameraPosCfg::euler)
        .Field("t", &CameraPosCfg::t)
        .Field("blurValue", &CameraPosCfg::blurValue)
        .Field("blurTime", &CameraPosCfg::blurTime);
}

TV_REFLECT(TvGameCamera, "TvGameCamera", engine::Behaviour) {
    type.Field("cameraConfigs", &TvGameCamera::cameraConfigs)
        .Field("target", &TvGameCamera::target)
        .Field("startFollow", &TvGameCamera::startFollow)
        .Field("editIndex", &TvGameCamera::editIndex)
        .Field("refresh", &TvGameCamera::refresh);
}

TV_REFLECT(TvCameraController, "TvCameraController", engine::Behaviour) {
    type.Field("speed", &TvCameraController::speed);
}

TV_REFLECT(ShareCamera, "ShareCamera", engine::Behaviour) {
    // The camera is reached as a plain member, but the two marks are asset handles, so a getter
    // and a setter exchange the handle's AssetRef instead. What is stored is therefore a reference
    // to the texture, not its pixels.
    type.Field("camera", &ShareCamera::camera)
        .Property(
            "markTexture", [](const ShareCamera& c) { return c.markTexture.ref(); },
            [](ShareCamera& c, const engine::AssetRef& ref) { c.markTexture.SetRef(ref); })
        .Property(
            "markTexture2", [](const ShareCamera& c) { return c.markTexture2.ref(); },
            [](ShareCamera& c, const engine::AssetRef& ref) { c.markTexture2.SetRef(ref); });
}

void RegisterCinematicsTypes(engine::TypeRegistry& registry) {
    // CutsceneAction and CameraPosCfg are records held by value; the others are components that
    // sit on nodes.
    registry.Register<CutsceneAction>();
    registry.Register<Cutscene>();
    registry.Register<FollowCurve>();
    registry.Register<CutsceneTarget>();
    registry.Register<ShareCamera>();
    registry.Register<CameraSwitcher>();
    registry.Register<CameraPosCfg>();
    registry.Register<TvGameCamera>();
    registry.Register<TvCameraController>();
}
