/*
 * Follows references in node templates from JSON to live objects. A template holds two kinds: ids
 * that point to nodes within the same tree, which must lead into the copy after Instantiate, and
 * asset names, which stay plain names until a getter first asks for the asset. The tests read the
 * names through the Ref getters, then supply the assets through a resolver or a loaded bundle and
 * read them again through the ordinary getters. The resolver is global and its lambdas refer to
 * locals, so each test that sets one clears it before it ends.
 */
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/animation/RuntimeAnimatorController.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleWriter.h"
#include "engine/assets/AssetLookup.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/MeshCodec.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Projector.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/serialize/Instantiate.h"
#include "engine/serialize/NodeJson.h"
#include "tests/engine/runtime/EngineFixture.h"

namespace engine {
namespace {

// A character: a skeleton of two bones and a body drawn by a skinned renderer that names them,
// a prop with a static mesh, and an animator.
constexpr const char* kCharacter = R"({"format": 1, "root": {
  "id": 1, "name": "hero",
  "components": [
    {"type": "Animator", "fields": {"runtimeAnimatorController": "hero.controller", "speed": 2}}
  ],
  "children": [
    {"id": 2, "name": "hips", "children": [{"id": 3, "name": "spine"}]},
    {"name": "body", "components": [
      {"type": "SkinnedMeshRenderer", "fields": {
        "sharedMesh": "models/hero.gltf/body", "sharedMaterials": ["skin.mat", null],
        "bones": [{"ref": 2}, {"ref": 3}], "rootBone": {"ref": 2}, "enabled": false}}
    ]},
    {"name": "prop", "components": [
      {"type": "MeshFilter", "fields": {"sharedMesh": "cube"}},
      {"type": "MeshRenderer"}
    ]}
  ]}})";

// Adds the type registry to the engine fixture, because the templates name their components by
// type.
class RendererTemplateTest : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Called for its effect alone; the result is not needed. It comes before the test body, so
        // the registry is in place when the first template is read.
        TypeRegistry::Global();
    }
};

TEST_F(RendererTemplateTest, TemplateLoadsAndInstantiatesWithBonesPointingIntoTheCopy) {
    NodeTreeLoad load = LoadNodeTree(kCharacter, "hero.json");
    ASSERT_TRUE(load) << load.error;
    // The template tree stays alive in load beside the copy, so a bone that still pointed into the
    // template would be a valid but different pointer and the comparison below would catch it.
    Node* copy = Instantiate(*load.root, nullptr, false);
    ASSERT_NE(copy, nullptr);

    auto* skinned = copy->transform()->Find("body")->node()->GetComponent<SkinnedMeshRenderer>();
    ASSERT_NE(skinned, nullptr);
    Transform* hips = copy->transform()->Find("hips");
    Transform* spine = copy->transform()->Find("hips/spine");
    // The refs 2 and 3 in the JSON are the ids of hips and spine. Order counts as well, since a
    // skinned mesh addresses its bones by index.
    EXPECT_EQ(skinned->bones(), (std::vector<Transform*>{hips, spine}));
    EXPECT_EQ(skinned->rootBone(), hips);
    EXPECT_EQ(skinned->sharedMeshRef().name, "models/hero.gltf/body");
    EXPECT_FALSE(skinned->enabled());
    const auto materials = skinned->sharedMaterialRefs();
    // The null in the list keeps its place: two slots, the second empty. Dropping it would shift
    // the materials that follow to other slots.
    ASSERT_EQ(materials.size(), 2u);
    EXPECT_EQ(materials[0].name, "skin.mat");
    EXPECT_TRUE(materials[1].IsEmpty());

    auto* animator = copy->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->runtimeAnimatorControllerRef().name, "hero.controller");
    EXPECT_FLOAT_EQ(animator->speed(), 2.0f);

    // Saved and read again, the copy says the same.
    const std::string saved = SaveNodeTree(*copy);
    // The reload starts from the saved text alone, so what the copy failed to write would be
    // missing here.
    NodeTreeLoad again = LoadNodeTree(saved, "saved.json");
    ASSERT_TRUE(again) << again.error;
    auto* reloaded = again.root->transform()->Find("body")->node()->GetComponent<SkinnedMeshRenderer>();
    EXPECT_EQ(reloaded->bones(), (std::vector<Transform*>{again.root->transform()->Find("hips"),
                                                          again.root->transform()->Find("hips/spine")}));
    // Saving the reloaded tree must give the same text character for character, which also covers
    // fields that are not compared one by one above.
    EXPECT_EQ(SaveNodeTree(*again.root), saved);
}

TEST_F(RendererTemplateTest, NamedAssetsResolveFromLoadedBundlesOnFirstUse) {
    RuntimeAnimatorController controller("hero");
    // 1.5 is the parameter's default value. Nothing sets Speed on the animator, so reading 1.5
    // from it shows that the controller was found.
    controller.AddParameter({"Speed", 0, AnimatorControllerParameterType::Float, 1.5f});
    // Answers for one name and one type and returns null for the rest. It holds the controller by
    // reference, so it must not stay installed longer than the controller lives.
    AssetLookup::SetResolver([&](const AssetRef& ref, AssetType type) -> Asset* {
        if (type == AssetType::AnimatorController && ref.name == "hero.controller") {
            return &controller;
        }
        return nullptr;
    });
    NodeTreeLoad load = LoadNodeTree(kCharacter, "hero.json");
    ASSERT_TRUE(load) << load.error;
    // The template was loaded with the name only; GetFloat is the first use that needs the
    // controller and so brings about the lookup.
    EXPECT_FLOAT_EQ(load.root->GetComponent<Animator>()->GetFloat("Speed"), 1.5f);
    // From here on the resolver can't answer, so the cube below has to come from the loaded
    // bundle.
    AssetLookup::SetResolver(nullptr);

    Mesh cube("cube");
    cube.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    const std::vector<std::uint32_t> tris = {0, 2, 1};
    cube.SetTriangles(tris, 0);
    AssetBundleWriter writer("meshes");
    // The bundle stores the mesh as cube.mesh while the template asks for cube; the lookup has to
    // bring the two together.
    ASSERT_TRUE(writer.AddMesh("cube.mesh", MeshCodec::Encode(cube)));
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(writer.Write(bytes, error)) << error;
    AssetBundle* bundle = AssetBundle::LoadFromMemory(bytes);
    ASSERT_NE(bundle, nullptr);

    auto* filter = load.root->transform()->Find("prop")->node()->GetComponent<MeshFilter>();
    // First use of the mesh. The filter was loaded before the bundle existed, so it can't have
    // found the mesh any earlier.
    Mesh* mesh = filter->sharedMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertices(), cube.vertices());
    // The indices are compared in order, since 0, 2, 1 and 0, 1, 2 are the same triangle facing
    // opposite ways.
    EXPECT_EQ(mesh->triangles(), tris);
    // Passing true destroys the assets loaded from the bundle too, which is what the filter has to
    // notice.
    bundle->Unload(true);
    EXPECT_EQ(filter->sharedMesh(), nullptr);  // gone with its bundle, not dangling
}

// A blob shadow is authored whole: the projector names its material like a renderer does, and the
// name survives instantiation and saving before anything resolves it.
TEST_F(RendererTemplateTest, ProjectorMaterialIsNamedInTemplatesAndResolvedOnFirstUse) {
    NodeTreeLoad load = LoadNodeTree(R"({"format": 1, "root": {"name": "blob", "components": [
      {"type": "Projector", "fields": {"orthographic": true, "material": "shadow.mat"}}]}})",
                                     "blob.json");
    ASSERT_TRUE(load) << load.error;
    // No resolver is installed yet, so the copy can get the material only as a name.
    Node* copy = Instantiate(*load.root, nullptr, false);
    auto* projector = copy->GetComponent<Projector>();
    ASSERT_NE(projector, nullptr);
    EXPECT_EQ(projector->materialRef().name, "shadow.mat");
    EXPECT_NE(SaveNodeTree(*copy).find(R"("material": "shadow.mat")"), std::string::npos);

    // The material needs no shader: the test compares its address and draws nothing.
    Material shadow(nullptr, "shadow.mat");
    AssetLookup::SetResolver([&](const AssetRef& ref, AssetType type) -> Asset* {
        return type == AssetType::Material && ref.name == "shadow.mat" ? &shadow : nullptr;
    });
    EXPECT_EQ(projector->material(), &shadow);
    // The lambda refers to the local material, so it is removed before that goes out of scope.
    AssetLookup::SetResolver(nullptr);
    projector->SetMaterial(nullptr);
    EXPECT_EQ(projector->material(), nullptr);
    // The name must go along with the material; if it stayed, a later use could look up shadow.mat
    // again and undo the null.
    EXPECT_TRUE(projector->materialRef().IsEmpty());
}

}  // namespace
}  // namespace engine
