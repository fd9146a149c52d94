#include "effects/ProjectCamera.h"

#include <string>

#include "effects/ProjectCameraSetup.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

ProjectCamera::ProjectCamera() = default;
ProjectCamera::~ProjectCamera() = default;

void ProjectCamera::Start() {
    auto* camera = GetComponent<engine::Camera>();
    cameraShadow = camera;
    if (camera == nullptr) {
        engine::Log::Warning("ProjectCamera on \"" + node()->name() + "\": no camera on the node");
        return;
    }
    matVP = effects_detail::AimIntoTarget(*camera, projectTexture_,
                                          "projectTexture" + std::to_string(instanceId()), kTextureSize);
    engine::Renderer* renderer = testRender.Get();
    engine::Material* material = renderer != nullptr ? renderer->material() : nullptr;
    if (material == nullptr) {
        engine::Log::Warning("ProjectCamera on \"" + node()->name() +
                             "\": no receiving renderer with a material");
        return;
    }
    effects_detail::FeedReceiver(*material, matVP, projectTexture_.get());
}
