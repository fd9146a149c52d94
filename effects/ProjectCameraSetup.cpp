/*
 * Holds the two steps of setting up a projecting camera. AimIntoTarget points the owner's camera
 * at a render target and works out its world-to-clip matrix; FeedReceiver then writes both into a
 * receiving material. Each logs a warning naming the owner when its camera or material is absent.
 */
#include "effects/ProjectCameraSetup.h"

#include "engine/core/Log.h"
#include "engine/math/Matrix.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/scene/Node.h"

namespace effects_detail {

namespace {

void Warn(const engine::Behaviour& owner, const std::string& problem) {
    engine::Log::Warning(std::string(owner.TypeName()) + " on \"" + owner.node()->name() + "\": " + problem);
}

}  // namespace

bool AimIntoTarget(engine::Behaviour& owner, const std::string& name,
                   std::unique_ptr<engine::RenderTexture>& target, engine::WeakRef<engine::Camera>& camera,
                   glm::mat4& matVP) {
    auto* own = owner.GetComponent<engine::Camera>();
    // Stored before the check, so on failure the caller's reference is null while target and matVP
    // stay untouched.
    camera = own;
    if (own == nullptr) {
        Warn(owner, "no camera on the node");
        return false;
    }
    // A target the caller already holds is reused; the caller keeps ownership throughout.
    if (target == nullptr) {
        // No depth buffer: the image holds what the receivers compare against, the camera's own
        // depth test is not needed for the blob-like casters it is made for.
        target = std::make_unique<engine::RenderTexture>(kProjectTextureSize, kProjectTextureSize, 0, name);
        target->Create();
    }
    own->SetTargetTexture(target.get());
    // Matrices apply from right to left: world to camera space first, then the projection.
    matVP = engine::GetGPUProjectionMatrix(own->projectionMatrix(), true) * own->worldToCameraMatrix();
    return true;
}

void FeedReceiver(const engine::Behaviour& owner, engine::Material* material, const char* missing,
                  const glm::mat4& matVP, engine::RenderTexture* target) {
    if (material == nullptr) {
        Warn(owner, missing);
        return;
    }
    // Function statics, so the ids are looked up once and shared by every owner.
    static const int matrixId = engine::Shader::PropertyToID("ShadowMatrix");
    static const int textureId = engine::Shader::PropertyToID("_ShadowTex");
    material->SetMatrix(matrixId, matVP);
    material->SetTexture(textureId, target);
}

}  // namespace effects_detail
