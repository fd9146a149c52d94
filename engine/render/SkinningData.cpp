#include "engine/render/SkinningData.h"

#include <memory>

#include "engine/core/Time.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/ObjectLists.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "engine/scene/WeakRef.h"

namespace engine {

namespace {

SideTable<SkinnedMeshRenderer, SkinningData>& Entries() {
    static SideTable<SkinnedMeshRenderer, SkinningData> entries;
    return entries;
}

}  // namespace

void SkinningData::Update(const std::vector<glm::mat4>& boneMatrices, int frame) {
    frame_ = frame;
    const int bones = static_cast<int>(boneMatrices.size());
    if (bones == 0) {
        return;
    }
    // Column c of bone b at texel (c, b): a mat4's columns are contiguous, so each matrix is a row.
    if (!texture_.valid() || texture_.height() != bones) {
        texture_.Create(4, bones, gl::PixelFormat::RGBA32F, boneMatrices.data());
    } else {
        texture_.Update(0, 0, 4, bones, boneMatrices.data());
    }
}

void SkinningData::Prune() {
    Entries().Prune();
}

void SkinningData::Clear() {
    Entries().Clear();
}

RendererGeometry RendererGeometry::Of(const Renderer& renderer) {
    RendererGeometry geometry;
    const Transform* transform = renderer.transform();
    if (transform == nullptr) {
        return geometry;
    }
    geometry.objectToWorld = transform->localToWorldMatrix();
    geometry.boundsToWorld = geometry.objectToWorld;
    if (const auto* skinned = dynamic_cast<const SkinnedMeshRenderer*>(&renderer)) {
        const Mesh* mesh = skinned->sharedMesh();
        geometry.mesh = mesh;
        if (const Transform* root = skinned->rootBone()) {
            geometry.boundsToWorld = root->localToWorldMatrix();
        }
        if (mesh == nullptr || mesh->bindposes().empty() ||
            mesh->boneWeights().size() != mesh->vertices().size()) {
            return geometry;
        }
        SkinningData& data = Entries().For(*skinned);
        const int frame = Time::frameCount();
        if (data.frame() != frame || data.boneTexture() == nullptr) {
            // Bone b moves its vertices from the bind pose (mesh space) to where the bone is now.
            // A bone that is gone (or missing from the list) holds them at the renderer.
            const auto bones = skinned->bones();
            const auto& bindposes = mesh->bindposes();
            std::vector<glm::mat4> matrices(bindposes.size(), geometry.objectToWorld);
            for (std::size_t b = 0; b < bindposes.size(); ++b) {
                if (b < bones.size() && bones[b] != nullptr) {
                    matrices[b] = bones[b]->localToWorldMatrix() * bindposes[b];
                }
            }
            data.Update(matrices, frame);
        }
        geometry.skinning = &data;
        // The bones already place the vertices in the world.
        geometry.objectToWorld = glm::mat4(1.0f);
        return geometry;
    }
    if (const MeshFilter* filter = renderer.GetComponent<MeshFilter>()) {
        geometry.mesh = filter->sharedMesh();
    }
    return geometry;
}

}  // namespace engine
