#include "engine/render/RenderTypes.h"

#include "engine/assets/AssetDecoders.h"
#include "engine/render/Material.h"
#include "engine/render/MeshCodec.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ObjectFields.h"

using engine::MeshFilter;
using engine::MeshRenderer;
using engine::Renderer;
using engine::SkinnedMeshRenderer;

// Templates name materials and meshes by asset name; the renderers look them up on first use.
TV_REFLECT(Renderer, "Renderer", engine::Component) {
    type.Property("enabled", &Renderer::enabled, &Renderer::SetEnabled)
        .Property("sharedMaterials", &Renderer::sharedMaterialRefs, &Renderer::SetSharedMaterialRefs);
}

TV_REFLECT(MeshRenderer, "MeshRenderer", Renderer) {}

TV_REFLECT(MeshFilter, "MeshFilter", engine::Component) {
    type.Property("sharedMesh", &MeshFilter::sharedMeshRef, &MeshFilter::SetSharedMeshRef);
}

// Bones and the root bone are node references: instantiating a template points them at the
// copies of the bones inside the new tree.
TV_REFLECT(SkinnedMeshRenderer, "SkinnedMeshRenderer", Renderer) {
    type.Property("sharedMesh", &SkinnedMeshRenderer::sharedMeshRef, &SkinnedMeshRenderer::SetSharedMeshRef)
        .Property("bones", &SkinnedMeshRenderer::bones, &SkinnedMeshRenderer::SetBones)
        .Property("rootBone", &SkinnedMeshRenderer::rootBone, &SkinnedMeshRenderer::SetRootBone);
}

namespace engine {

void RegisterRenderTypes(TypeRegistry& registry) {
    registry.Register<Renderer>();
    registry.Register<MeshRenderer>();
    registry.Register<MeshFilter>();
    registry.Register<SkinnedMeshRenderer>();
    AssetDecoders::Register(
        AssetType::Mesh,
        [](const std::string& name, std::vector<std::uint8_t> bytes,
           std::string& error) -> std::unique_ptr<Asset> { return MeshCodec::Decode(name, bytes, error); });
}

}  // namespace engine
