/*
 * Makes the render library known to the engine in one call: its component classes go into the
 * given TypeRegistry, and its mesh, material and shader decoders go into AssetDecoders. Each
 * decoder receives an asset's name and raw bytes and hands the error string on to the codec it
 * wraps.
 */
#include "engine/render/RenderTypes.h"

#include "engine/assets/AssetDecoders.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialCodec.h"
#include "engine/render/MeshCodec.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Projector.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderAsset.h"
#include "engine/scene/ObjectFields.h"

// The reflection bodies live in other source files, Renderer's in Renderer.cpp for one; these
// declarations let the Register calls below refer to them.
TV_REFLECT_DECLARE(engine::Renderer);
TV_REFLECT_DECLARE(engine::MeshRenderer);
TV_REFLECT_DECLARE(engine::MeshFilter);
TV_REFLECT_DECLARE(engine::SkinnedMeshRenderer);
TV_REFLECT_DECLARE(engine::Projector);

namespace engine {

// The type list of the render library: its reflected classes, bases first, and its decoders.
void RegisterRenderTypes(TypeRegistry& registry) {
    registry.Register<Renderer>();
    registry.Register<MeshRenderer>();
    registry.Register<MeshFilter>();
    registry.Register<SkinnedMeshRenderer>();
    registry.Register<Projector>();
    AssetDecoders::Register(
        AssetType::Mesh,
        [](const std::string& name, std::vector<std::uint8_t> bytes,
           std::string& error) -> std::unique_ptr<Asset> { return MeshCodec::Decode(name, bytes, error); });
    AssetDecoders::Register(AssetType::Material,
                            [](const std::string& name, std::vector<std::uint8_t> bytes,
                               std::string& error) -> std::unique_ptr<Asset> {
                                // The material codec takes text. The view borrows bytes and
                                // carries their length, so no terminator is needed, but bytes ends
                                // with this call and the decoded material must not keep the view.
                                const std::string_view text(reinterpret_cast<const char*>(bytes.data()),
                                                            bytes.size());
                                return MaterialCodec::Decode(name, text, error);
                            });
    AssetDecoders::Register(AssetType::Shader,
                            [](const std::string& name, std::vector<std::uint8_t> bytes, std::string& error) {
                                return ShaderAsset::Decode(name, bytes, error);
                            });
}

}  // namespace engine
