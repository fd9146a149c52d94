/*
 * Sets the projector up once in Start: the first helper fills the target, the camera reference and
 * the matrix, and the second hands the image and matrix to the receiver's material, so their order
 * is fixed.
 */
#include "effects/ProjectCamera.h"

#include <string>

#include "effects/ProjectCameraSetup.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"

ProjectCamera::ProjectCamera() = default;
ProjectCamera::~ProjectCamera() = default;

void ProjectCamera::Start() {
    if (!effects_detail::AimIntoTarget(*this, "projectTexture" + std::to_string(instanceId()),
                                       projectTexture_, cameraShadow, matVP)) {
        return;
    }
    // A missing renderer is passed on as a null material, which FeedReceiver reports.
    engine::Renderer* renderer = testRender.Get();
    effects_detail::FeedReceiver(*this, renderer != nullptr ? renderer->material() : nullptr,
                                 "no receiving renderer with a material", matVP, projectTexture_.get());
}
