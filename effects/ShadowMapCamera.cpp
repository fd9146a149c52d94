/*
 * Links one camera's rendered image to a projector's material. SetProjector stores the projector
 * and runs StartPro, which prepares the camera, target and matrix first and feeds the material
 * only when that succeeded.
 */
#include "effects/ShadowMapCamera.h"

#include <string>

#include "effects/ProjectCameraSetup.h"
#include "engine/render/Material.h"
#include "engine/render/Projector.h"
#include "engine/render/RenderTexture.h"

ShadowMapCamera::ShadowMapCamera() = default;
ShadowMapCamera::~ShadowMapCamera() = default;

void ShadowMapCamera::SetProjector(engine::Projector* p) {
    if (p == nullptr) {
        isRender = false;
        proj.Reset();
        return;
    }
    isRender = true;
    // Stored before StartPro, which reads the projector back from this reference.
    proj = p;
    StartPro();
}

void ShadowMapCamera::StartPro() {
    if (!effects_detail::AimIntoTarget(*this, "shadowTexture" + std::to_string(instanceId()), shadowTexture_,
                                       cameraShadow, matVP)) {
        return;
    }
    engine::Projector* projector = proj.Get();
    effects_detail::FeedReceiver(*this, projector != nullptr ? projector->material() : nullptr,
                                 "the projector has no material", matVP, shadowTexture_.get());
}
