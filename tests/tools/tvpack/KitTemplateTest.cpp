// A template of the kit's pieces packed by tvpack and loaded back as the player loads it: a curve
// with its control points, a trigger box on a moving body, a skinned body with bones, an animator
// with its controller, and an animation curve field.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cinematics/curves/Curve.h"
#include "engine/animation/Animator.h"
#include "engine/assets/Asset.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/NodeTemplateAsset.h"
#include "engine/math/AnimationCurve.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Node.h"
#include "engine/serialize/NodeJson.h"
#include "tests/shell/DataTempDir.h"
#include "tests/tools/tvpack/PackedBundle.h"
#include "tools/tvpack/PackBuilder.h"

namespace kit_template_test {

// A component that holds a curve, as the kit's tweens and cameras do.
class Ease : public engine::Behaviour {
    // The macro goes first in the class body, and the class is then made known in two more steps:
    // TV_REFLECT below lists its fields, and the test registers it by type at run time.
    ENGINE_COMPONENT(Ease)

  public:
    engine::AnimationCurve curve;
};

}  // namespace kit_template_test

// Ties the JSON spelling to the C++ member: "Ease" is what a component's "type" says and "curve"
// is the key under its "fields". Renaming either string here without changing kStage breaks the
// template.
TV_REFLECT(kit_template_test::Ease, "Ease", engine::Behaviour) {
    type.Field("curve", &kit_template_test::Ease::curve);
}

namespace kit_template_test {
namespace {

namespace fs = std::filesystem;

// Ids are local to this text and serve only as targets for "ref": id 2 is hips and id 3 is spine,
// so nodes nobody points at carry none. The infinite tangent is written as a string because JSON
// has no number for infinity.
constexpr const char* kStage = R"({"format": 1, "root": {
  "id": 1, "name": "Stage",
  "components": [
    {"type": "Animator", "fields": {"runtimeAnimatorController": "hero.controller"}},
    {"type": "Ease", "fields": {"curve": {"keys": [{"time": 0, "value": 0, "outTangent": "Infinity"},
                                                  {"time": 1, "value": 1}], "postWrapMode": "Loop"}}}
  ],
  "children": [
    {"id": 2, "name": "hips", "children": [{"id": 3, "name": "spine"}]},
    {"name": "body", "components": [
      {"type": "SkinnedMeshRenderer", "fields": {"sharedMesh": "hero/body", "bones": [{"ref": 2}, {"ref": 3}],
                                                 "rootBone": {"ref": 2}}}]},
    {"name": "hand", "components": [
      {"type": "BoxCollider", "fields": {"center": [0, 0.5, 0], "size": [1, 2, 1], "isTrigger": true}},
      {"type": "Rigidbody", "fields": {"isKinematic": true}}]},
    {"name": "path", "components": [{"type": "Curve"}],
     "children": [{"name": "a", "transform": {"localPosition": [0, 0, 0]}},
                  {"name": "b", "transform": {"localPosition": [4, 0, 0]}}]}
  ]}})";

// Follows one template through text, pack, bundle, prototype and copy. The lookups by path start
// at the copy's root, so a reference that still pointed into the prototype would compare unequal.
TEST(KitTemplate, PacksAndLoadsWithItsReferencesRemappedIntoTheCopy) {
    // Must come before the pack is built, since the packer refuses a component whose type it does
    // not know.
    engine::TypeRegistry::Global().Register<Ease>();
    TvFramework::testing::DataTempDir temp;
    TvFramework::testing::WriteFile(temp.path() / "src/bundles/stage/Stage.json", kStage);
    tvpack::BuildOptions options;
    options.srcDir = temp.path() / "src";
    options.outDir = temp.path() / "out";
    engine::AssetBundle* bundle = tvpack::testing::PackAndLoadBundle(std::move(options), "stage");
    ASSERT_NE(bundle, nullptr);
    auto* stage = bundle->LoadAsset<engine::NodeTemplateAsset>("Stage", engine::AssetType::Template);
    ASSERT_NE(stage, nullptr);
    engine::Node* copy = stage->Instantiate();
    ASSERT_NE(copy, nullptr);
    engine::Transform* root = copy->transform();

    auto* skinned = root->Find("body")->node()->GetComponent<engine::SkinnedMeshRenderer>();
    ASSERT_NE(skinned, nullptr);
    // Order matters as well as identity: refs 2 and 3 have to arrive as hips, then hips/spine.
    EXPECT_EQ(skinned->bones(),
              (std::vector<engine::Transform*>{root->Find("hips"), root->Find("hips/spine")}));
    EXPECT_EQ(skinned->rootBone(), root->Find("hips"));
    // The bundle holds no controller asset, so what is checked is the name kept in the reference,
    // not a loaded controller.
    EXPECT_EQ(copy->GetComponent<engine::Animator>()->runtimeAnimatorControllerRef().name, "hero.controller");

    auto* box = root->Find("hand")->node()->GetComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isTrigger());
    EXPECT_EQ(box->size(), glm::vec3(1, 2, 1));
    // The template never links these two; the collider has to find the body on its own node.
    EXPECT_EQ(box->attachedRigidbody(), root->Find("hand")->node()->GetComponent<engine::Rigidbody>());

    const engine::AnimationCurve& curve = copy->GetComponent<Ease>()->curve;
    ASSERT_EQ(curve.length(), 2);
    EXPECT_EQ(curve.postWrapMode, engine::CurveWrapMode::Loop);
    // Halfway between the keys (0, 0) and (1, 1) a straight line would give 0.5. The infinite out
    // tangent holds the first key's value until the second, hence 0.
    EXPECT_EQ(curve.Evaluate(0.5f), 0.0f) << "the infinite tangent survived the packer: a step";

    auto* path = root->Find("path")->node()->GetComponent<Curve>();
    ASSERT_NE(path, nullptr);
    // The component has no fields in the template. Its control points are the children a and b, at
    // x = 0 and x = 4, so the position at 1.0 is b's.
    path->UpdatePoints();
    EXPECT_EQ(path->GetPosition(1.0f, false), glm::vec3(4, 0, 0));

    // What the player loaded saves back to what the packer was given.
    const std::string saved = engine::SaveNodeTree(*stage->Prototype());
    // The saved text has to load again and save to the same text, which shows that nothing is lost
    // or reordered on a second pass.
    engine::NodeTreeLoad again = engine::LoadNodeTree(saved, "saved.json");
    ASSERT_TRUE(again) << again.error;
    EXPECT_EQ(engine::SaveNodeTree(*again.root), saved);
    // Comes last because the pointers taken above belong to what the bundle loaded; none may be
    // used after this.
    engine::AssetBundle::UnloadAllAssetBundles(true);
    engine::AssetRegistry::Collect();
}

}  // namespace
}  // namespace kit_template_test
