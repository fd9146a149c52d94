#pragma once

#include <memory>
#include <string>

#include <glm/mat4x4.hpp>

namespace engine {
class Camera;
class Material;
class RenderTexture;
}  // namespace engine

namespace effects_detail {

// The set-up both projecting cameras share: makes the square target once (named `name`), makes it
// the camera's target and gives the world-to-image matrix of the camera, in the device's convention
// for rendering into a texture. The camera's aspect follows the square target from here on.
glm::mat4 AimIntoTarget(engine::Camera& camera, std::unique_ptr<engine::RenderTexture>& target,
                        const std::string& name, int size);

// "ShadowMatrix" and "_ShadowTex" on the receiving material.
void FeedReceiver(engine::Material& material, const glm::mat4& matVP, engine::RenderTexture* target);

}  // namespace effects_detail
