#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/math/Glm.h"

namespace engine {

class Transform;

// One bone: its place in the hierarchy, its rest pose relative to its parent, and its bind
// pose (the inverse of its world matrix at bind time, in the space of the meshes bound to it).
struct SkeletonBone {
    std::string name;
    // Another bone's index, or -1 for a root.
    int parent = -1;
    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};
    glm::mat4 bindpose{1.0f};
};

// The bone hierarchy of a skinned model as imported: what a skinned mesh's bone indices name,
// in that order (which need not put parents first).
class Skeleton final : public Asset {
  public:
    explicit Skeleton(std::string name = {});

    const std::vector<SkeletonBone>& bones() const { return bones_; }
    void SetBones(std::vector<SkeletonBone> bones) { bones_ = std::move(bones); }
    int boneCount() const { return static_cast<int>(bones_.size()); }
    // The first bone of the name, or -1.
    int FindBone(std::string_view name) const;
    // "Hips/Spine/Chest": the bone's path from its root, as clip curves name bones relative
    // to the node above the roots.
    std::string PathOf(int bone) const;

    // Builds one node per bone, in the rest pose, the roots under `parent`; the transforms in
    // bone order (the order a skinned mesh renderer's bones take).
    std::vector<Transform*> Instantiate(Transform* parent) const;

    // Names non-empty, parents in range, no bone its own ancestor. False with the first problem.
    bool Validate(std::string& error) const;

  private:
    std::vector<SkeletonBone> bones_;
};

}  // namespace engine
