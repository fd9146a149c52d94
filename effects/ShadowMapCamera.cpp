#include "effects/ShadowMapCamera.h"

#include <string>

#include "effects/ProjectCameraSetup.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Projector.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Node.h"

ShadowMapCamera::ShadowMapCamera() = default;
ShadowMapCamera::~ShadowMapCamera() = default;

void ShadowMapCamera::SetProjector(engine::Projector* p) {
    if (p == nullptr) {
        isRender = false;
        proj.Reset();
        return;
    }
    isRender = true;
    proj = p;
    StartPro();
}

void ShadowMapCamera::StartPro() {
    auto* camera = GetComponent<engine::Camera>();
    cameraShadow = camera;
    if (camera == nullptr) {
        engine::Log::Warning("ShadowMapCamera on \"" + node()->name() + "\": no camera on the node");
        return;
    }
    matVP = effects_detail::AimIntoTarget(*camera, shadowTexture_,
                                          "shadowTexture" + std::to_string(instanceId()), kTextureSize);
    engine::Projector* projector = proj.Get();
    engine::Material* material = projector != nullptr ? projector->material() : nullptr;
    if (material == nullptr) {
        engine::Log::Warning("ShadowMapCamera on \"" + node()->name() + "\": the projector has no material");
        return;
    }
    effects_detail::FeedReceiver(*material, matVP, shadowTexture_.get());
}
