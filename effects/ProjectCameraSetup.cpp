#include "effects/ProjectCameraSetup.h"

#include "engine/math/Matrix.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"

namespace effects_detail {

glm::mat4 AimIntoTarget(engine::Camera& camera, std::unique_ptr<engine::RenderTexture>& target,
                        const std::string& name, int size) {
    if (target == nullptr) {
        // No depth buffer: the image holds what the receivers compare against, the camera's own
        // depth test is not needed for the blob-like casters it is made for.
        target = std::make_unique<engine::RenderTexture>(size, size, 0, name);
        target->Create();
    }
    camera.SetTargetTexture(target.get());
    return engine::GetGPUProjectionMatrix(camera.projectionMatrix(), true) * camera.worldToCameraMatrix();
}

void FeedReceiver(engine::Material& material, const glm::mat4& matVP, engine::RenderTexture* target) {
    static const int matrixId = engine::Shader::PropertyToID("ShadowMatrix");
    static const int textureId = engine::Shader::PropertyToID("_ShadowTex");
    material.SetMatrix(matrixId, matVP);
    material.SetTexture(textureId, target);
}

}  // namespace effects_detail
