// The sample character's templates as tvpack packs them, dressed without drawing: what Combine
// makes of parts imported from glTF.
#include <gtest/gtest.h>

#include "character/GCharacter.h"
#include "character/GCharacterPart.h"
#include "engine/assets/AssetBundle.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "engine/serialize/Instantiate.h"
#include "tests/character/SampleCharacter.h"
#include "tests/engine/runtime/EngineFixture.h"
#include "tests/shell/DataTempDir.h"

namespace {

using engine::Node;
using P = GCharacterPart;

// Packs and loads the sample bundle anew for each test and keeps one initialised character from
// it. A fatal failure in SetUp makes gtest skip the test body, so tests may use bundle and
// character without checking them.
class PackedCharacterTest : public engine::test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        bundle = character_test::PackSampleCharacter(temp.path());
        ASSERT_NE(bundle, nullptr);
        Node* girl = engine::Instantiate(*Template("Character"), nullptr, false);
        ASSERT_NE(girl, nullptr);
        character = girl->GetComponent<GCharacter>();
        ASSERT_NE(character, nullptr);
        character->Init();
    }

    void TearDown() override {
        // The bundles go while the engine is still up and their files still exist: temp is a
        // member, so its directory outlives TearDown.
        engine::AssetBundle::UnloadAllAssetBundles(true);
        EngineFixture::TearDown();
    }

    Node* Template(const char* name) { return character_test::TemplateOf(*bundle, name); }

    TvFramework::testing::DataTempDir temp;
    engine::AssetBundle* bundle = nullptr;
    GCharacter* character = nullptr;
};

// The tunic's belt is a second primitive with a material of its own.
TEST_F(PackedCharacterTest, APartOfTwoSubMeshesCombinesBothOnceWithTheirOwnMaterialsAndBones) {
    Node* tunic = Template("Tunic");
    ASSERT_NE(tunic, nullptr);
    ASSERT_NE(tunic->transform()->Find("TunicMesh"), nullptr);
    const auto* part =
        tunic->transform()->Find("TunicMesh")->node()->GetComponent<engine::SkinnedMeshRenderer>();
    ASSERT_NE(part, nullptr);
    const engine::Mesh& cloth = *part->sharedMesh();
    ASSERT_EQ(cloth.subMeshCount(), 2);
    ASSERT_EQ(part->sharedMaterials().size(), 2u);
    // With two different materials, a swapped or repeated entry in the combined list cannot go
    // unnoticed.
    ASSERT_NE(part->sharedMaterials()[0], part->sharedMaterials()[1]);
    const engine::SkinnedMeshRenderer& body = *character->rootSMR.Get();
    const engine::Mesh& bare = *body.sharedMesh();
    // The mesh and the materials are taken before Combine, because afterwards the renderer answers
    // with the combined ones. The list is a copy for the same reason.
    const std::vector<engine::Material*> bodyMaterials = body.sharedMaterials();

    character->AddPart("Tunic", P::DRESS, 0, tunic);
    character->Combine();

    const engine::Mesh& combined = *body.sharedMesh();
    ASSERT_EQ(combined.subMeshCount(), bare.subMeshCount() + 2);
    // Each vertex once: the belt's sub-mesh shares the cloth's vertices, as in the part.
    ASSERT_EQ(combined.vertexCount(), bare.vertexCount() + cloth.vertexCount());
    // The expected order is the body's materials first, then the part's in sub-mesh order,
    // matching the sub-meshes appended after the body's.
    std::vector<engine::Material*> materials = bodyMaterials;
    materials.push_back(part->sharedMaterials()[0]);
    materials.push_back(part->sharedMaterials()[1]);
    EXPECT_EQ(body.sharedMaterials(), materials);
    for (int sub = 0; sub < 2; ++sub) {
        std::vector<std::uint32_t> want = cloth.GetIndices(sub);
        for (std::uint32_t& index : want) {
            // The part's vertices follow the body's, so its indices move up by the body's vertex
            // count: with 100 body vertices, index 7 becomes 107.
            index += static_cast<std::uint32_t>(bare.vertexCount());
        }
        EXPECT_EQ(combined.GetIndices(bare.subMeshCount() + sub), want) << "sub-mesh " << sub;
    }
    // Every weighted bone of a tunic vertex is, in the combined mesh, the skeleton's bone of the
    // part's bone's name, with the part's bind pose.
    std::string problem;
    ASSERT_TRUE(combined.Validate(problem)) << problem;
    // One bind pose per bone, which lets the loop below use the same index for both lists.
    ASSERT_EQ(combined.bindposes().size(), body.bones().size());
    for (int v = 0; v < cloth.vertexCount(); ++v) {
        const engine::BoneWeight& was = cloth.boneWeights()[static_cast<size_t>(v)];
        const engine::BoneWeight& now = combined.boneWeights()[static_cast<size_t>(bare.vertexCount() + v)];
        for (int i = 0; i < 4; ++i) {
            // A slot without weight does not move the vertex, so its bone index is free to differ.
            if (was.weight[i] == 0.0f) {
                continue;
            }
            // Bones are compared by name, since the part refers to the template's own nodes and
            // the body to the character's. The slot order within a vertex has to survive the merge
            // as well.
            ASSERT_EQ(body.bones()[now.boneIndex[i]]->name(), part->bones()[was.boneIndex[i]]->name())
                << "vertex " << v;
            ASSERT_EQ(combined.bindposes()[now.boneIndex[i]], cloth.bindposes()[was.boneIndex[i]]);
        }
    }
}

}  // namespace
