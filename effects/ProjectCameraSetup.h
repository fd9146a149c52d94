#pragma once

#include <memory>
#include <string>

#include <glm/mat4x4.hpp>

#include "engine/scene/WeakRef.h"

namespace engine {
class Behaviour;
class Camera;
class Material;
class RenderTexture;
}  // namespace engine

namespace effects_detail {

// Both cameras' targets: square, power of two, 8 bits per channel.
constexpr int kProjectTextureSize = 1024;

// The set-up both projecting cameras share, up to the receiving material: the camera on the
// owner's node, the square target made once (named `name`) and made the camera's target, and
// the world-to-image matrix, in the device's convention for rendering into a texture (the
// camera's aspect follows the square target from here on). False, with a warning, without a
// camera.
bool AimIntoTarget(engine::Behaviour& owner, const std::string& name,
                   std::unique_ptr<engine::RenderTexture>& target, engine::WeakRef<engine::Camera>& camera,
                   glm::mat4& matVP);

// "ShadowMatrix" and "_ShadowTex" on the receiving material; a warning naming what is missing when
// there is none.
void FeedReceiver(const engine::Behaviour& owner, engine::Material* material, const char* missing,
                  const glm::mat4& matVP, engine::RenderTexture* target);

}  // namespace effects_detail
