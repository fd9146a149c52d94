/*
 * Packs glTF models with tvpack, loads the resulting bundle back and checks the meshes, skeletons,
 * clips, controllers and templates that come out. Most tests copy or alter the bar model inside a
 * temporary source tree, call Build, then take assets from the "models" bundle and instantiate
 * them; one packs the sample game instead. Failing input goes the same way, but stops at the error
 * text of Build. Several expected values depend on the import mirroring the x axis, which also
 * turns triangle winding round.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/Skeleton.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/NodeTemplateAsset.h"
#include "engine/assets/Texture2D.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "engine/serialize/Instantiate.h"
#include "tests/shell/DataTempDir.h"
#include "tests/tools/tvpack/PackedBundle.h"
#include "tools/tvpack/PackBuilder.h"

namespace {

namespace fs = std::filesystem;
using TvFramework::testing::DataTempDir;
using TvFramework::testing::ReadFileBytes;
using TvFramework::testing::ReadFileText;
using TvFramework::testing::WriteFile;

const fs::path kModels = fs::path(TV_TEST_SOURCE_DIR) / "tests/content/models";
const fs::path kCrate = fs::path(TV_TEST_SOURCE_DIR) / "content/sample/bundles/scene3d/models/crate.gltf";

// Gives each test its own source tree and output directory, and clears the engine's global state
// on both sides of it. A test first places files under Models(), then calls Build, then
// LoadModelsBundle, because each step reads what the one before wrote.
class GltfImportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Runtime::Reset();
        // Called for its effect alone; the returned registry is not needed here.
        engine::TypeRegistry::Global();
    }
    void TearDown() override {
        // The tests hold bundles and assets by plain pointer and release none of them, so
        // everything loaded is let go here, before the next test loads another bundle called
        // "models".
        engine::AssetBundle::UnloadAllAssetBundles(true);
        engine::Runtime::Reset();
    }

    // The last folder name is the bundle's name, the "models" that LoadModelsBundle asks for.
    fs::path Models() const { return temp.path() / "src/bundles/models"; }

    // The plain copy_file calls throw when the target exists, so call this at most once per test,
    // and before PackBarVariant if both are used.
    void CopyModels() {
        fs::create_directories(Models());
        for (const char* file : {"bar.gltf", "bar.bin", "bar.glb"}) {
            fs::copy_file(kModels / file, Models() / file);
        }
        fs::copy_file(kCrate, Models() / "crate.gltf");
    }

    // Packs the whole source tree again on every call and into the same output directory, so a
    // test can change a file and simply build once more.
    tvpack::BuildResult Build() {
        tvpack::BuildOptions options;
        options.srcDir = temp.path() / "src";
        options.outDir = temp.path() / "out";
        return tvpack::BuildPack(std::move(options));
    }

    // A variant of the bar model, beside its buffer, packed and loaded back; null when it failed.
    engine::AssetBundle* PackBarVariant(const std::string& file, const nlohmann::json& doc) {
        fs::create_directories(Models());
        // Overwriting lets this run when the buffer is already there, where a plain copy would
        // throw.
        fs::copy_file(kModels / "bar.bin", Models() / "bar.bin", fs::copy_options::overwrite_existing);
        WriteFile(Models() / file, doc.dump());
        const auto result = Build();
        EXPECT_TRUE(result.ok) << result.error;
        // A failed build is recorded by the EXPECT above, and null then makes the caller's
        // ASSERT_NE stop the test before it uses the bundle.
        return result.ok ? LoadModelsBundle() : nullptr;
    }

    engine::AssetBundle* LoadModelsBundle() {
        return tvpack::testing::LoadBundleFromPack(temp.path() / "out/data.tavrekosh", "models");
    }

    // A member, so it outlives TearDown: the bundles are unloaded before the directory holding
    // their pack goes away.
    DataTempDir temp;
};

// Follows the bar from file to moving bones: the names in the bundle, the instantiated node tree,
// the mesh with its skin data, and finally the pose after the clip has played.
TEST_F(GltfImportTest, ASkinnedModelBecomesATemplateWithItsMeshSkeletonClipAndController) {
    CopyModels();
    const auto result = Build();
    ASSERT_TRUE(result.ok) << result.error;
    engine::AssetBundle* bundle = LoadModelsBundle();
    ASSERT_NE(bundle, nullptr);
    const auto names = bundle->GetAllAssetNames();
    // Parts are named after the whole model file, extension included, so bar.gltf and bar.glb can
    // lie in one folder without their parts colliding.
    for (const char* name : {"bar.gltf", "bar.gltf/bar.mesh", "bar.gltf/rig.skeleton", "bar.gltf/bend.clip",
                             "bar.gltf/bar.controller", "bar.glb", "crate.gltf/crate.mesh"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    }
    EXPECT_EQ(std::find(names.begin(), names.end(), "bar.bin"), names.end())
        << "the buffer goes in the model";

    auto* model = bundle->LoadAsset<engine::NodeTemplateAsset>("bar.gltf", engine::AssetType::Template);
    ASSERT_NE(model, nullptr);
    engine::Node* bar = engine::Instantiate(*model->Prototype(), nullptr, false);
    engine::Transform* lower = bar->transform()->Find("Lower");
    engine::Transform* upper = bar->transform()->Find("Lower/Upper");
    ASSERT_NE(upper, nullptr);
    auto* skinned = bar->transform()->Find("Bar")->node()->GetComponent<engine::SkinnedMeshRenderer>();
    ASSERT_NE(skinned, nullptr);
    // The bones must be the transforms of this copy, in the order of the skin's joints; pointers
    // into the prototype would fail here and would leave the copy's mesh unmoved.
    EXPECT_EQ(skinned->bones(), (std::vector<engine::Transform*>{lower, upper}));
    EXPECT_EQ(skinned->rootBone(), lower);

    engine::Mesh* mesh = skinned->sharedMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertexCount(), 20);
    ASSERT_EQ(mesh->bindposes().size(), 2u);
    // Matrices are indexed by column, so [1][3] is the translation of the second bone's bind pose.
    // Upper rests one unit up, and the inverse of that is a move of -1 in y.
    EXPECT_EQ(glm::vec3(mesh->bindposes()[1][3]), glm::vec3(0, -1, 0));
    EXPECT_FLOAT_EQ(mesh->boneWeights()[8].weight.x, 0.5f);  // the middle ring is shared
    // The last vertex, at the far end of the bar, gives its full weight to its second influence.
    EXPECT_FLOAT_EQ(mesh->boneWeights()[19].weight.y, 1.0f);

    // The clip turns Upper 90 degrees about z in glTF's space, from +y towards -x; in the
    // engine's mirrored space towards +x.
    auto* animator = bar->GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    // 61 steps of 1/60 come to about 1.017 seconds, just beyond the one-second clip. Stopping at
    // exactly 60 would leave the end pose to the rounding of the summed steps.
    for (int frame = 0; frame < 61; ++frame) {
        engine::Runtime::Step(1.0 / 60.0);
    }
    EXPECT_EQ(animator->currentStateName(), "bend");
    const glm::vec3 up = upper->up();
    EXPECT_NEAR(up.x, 1.0f, 1e-3f) << up.x << ", " << up.y;
    EXPECT_NEAR(up.y, 0.0f, 1e-3f);
    // Playing from time 0 has to pose the bones at once: the next check reads Upper without
    // another Step.
    animator->Play("bend", 0, 0.0f);
    EXPECT_NEAR(upper->up().y, 1.0f, 1e-5f);
}

// glTF has no animation events; a clip's come from its animation's extras and fire in play.
TEST_F(GltfImportTest, AnimationEventsInExtrasBecomeTheClipsEvents) {
    // The model is edited as parsed JSON rather than as text, so the test does not depend on how
    // the file is laid out.
    nlohmann::json doc = nlohmann::json::parse(ReadFileText(kModels / "bar.gltf"));
    // The later event is listed first on purpose, at 0.75 before 0.25, to show that the import
    // puts events in order of time.
    doc["animations"][0]["extras"] = {
        {"author", "kept out of the clip"},
        {"events",
         {{{"time", 0.75}, {"functionName", "OnBend"}, {"stringParameter", "late"}},
          {{"time", 0.25},
           {"functionName", "OnBend"},
           {"stringParameter", "early"},
           {"floatParameter", 1.5},
           {"intParameter", -3}}}}};
    engine::AssetBundle* bundle = PackBarVariant("bar.gltf", doc);
    ASSERT_NE(bundle, nullptr);
    auto* clip =
        bundle->LoadAsset<engine::AnimationClip>("bar.gltf/bend.clip", engine::AssetType::AnimationClip);
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(clip->events().size(), 2u);
    // Index 0 is the event at 0.25, although it came second in the extras.
    const engine::AnimationEvent& early = clip->events()[0];
    EXPECT_FLOAT_EQ(early.time, 0.25f);
    EXPECT_EQ(early.functionName, "OnBend");
    EXPECT_EQ(early.stringParameter, "early");
    EXPECT_FLOAT_EQ(early.floatParameter, 1.5f);
    EXPECT_EQ(early.intParameter, -3);
    EXPECT_EQ(clip->events()[1].stringParameter, "late");
    // The late event gives no intParameter, so it gets 0 and not the -3 of its neighbour.
    EXPECT_EQ(clip->events()[1].intParameter, 0);
}

// Mirroring one axis reverses the winding of each triangle, so an import that mirrored positions
// and normals but kept the index order would show its faces from behind. The test derives normals
// from the imported winding and compares them with the imported ones.
TEST_F(GltfImportTest, ImportedTrianglesFaceTheWayTheirNormalsPoint) {
    CopyModels();
    ASSERT_TRUE(Build().ok);
    engine::AssetBundle* bundle = LoadModelsBundle();
    ASSERT_NE(bundle, nullptr);
    auto* crate = bundle->LoadAsset<engine::Mesh>("crate.gltf/crate.mesh", engine::AssetType::Mesh);
    ASSERT_NE(crate, nullptr);
    // Six faces with four corners each: corners are not shared between faces, since each face
    // needs its own normals and texture coordinates.
    EXPECT_EQ(crate->vertexCount(), 24);
    EXPECT_EQ(crate->uv().size(), 24u);
    const std::vector<glm::vec3> imported = crate->normals();
    // A second mesh is used because recalculating on the crate itself would overwrite the normals
    // under test.
    engine::Mesh check("check");
    check.SetVertices(crate->vertices());
    check.SetIndexBuffer(crate->indices(), crate->subMeshes());
    check.RecalculateNormals();
    for (std::size_t i = 0; i < imported.size(); ++i) {
        // A dot product above 0.99 allows about 8 degrees of difference; reversed winding would
        // give a value near -1.
        EXPECT_GT(glm::dot(imported[i], check.normals()[i]), 0.99f) << "vertex " << i;
        // Outward: a unit cube's normal points the way its face lies from the centre.
        EXPECT_GT(glm::dot(imported[i], crate->vertices()[i]), 0.0f) << "vertex " << i;
    }
    // The face at glTF's +x lies at the engine's -x.
    EXPECT_EQ(crate->bounds().size(), glm::vec3(1.0f));
}

// Packs the sample game's real content, so changing its Scene3D template, crate model or texture
// size can break this test without any change to the importer.
TEST_F(GltfImportTest, TheSampleGamesCrateLoadsWithItsMeshMaterialAndTexture) {
    tvpack::BuildOptions options;
    options.srcDir = fs::path(TV_TEST_SOURCE_DIR) / "content/sample";
    options.outDir = temp.path() / "out";
    options.bindingLuaDir = tvpack::DefaultBindingLuaDir();
    engine::AssetBundle* bundle = tvpack::testing::PackAndLoadBundle(std::move(options), "scene3d");
    ASSERT_NE(bundle, nullptr);
    auto* scene = bundle->LoadAsset<engine::NodeTemplateAsset>("Scene3D", engine::AssetType::Template);
    ASSERT_NE(scene, nullptr);
    engine::Node* root = engine::Instantiate(*scene->Prototype(), nullptr, false);
    engine::Node* crate = root->transform()->Find("Crate")->node();
    engine::Mesh* mesh = crate->GetComponent<engine::MeshFilter>()->sharedMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertexCount(), 24);
    const auto materials = crate->GetComponent<engine::MeshRenderer>()->sharedMaterials();
    ASSERT_EQ(materials.size(), 1u);
    ASSERT_NE(materials[0], nullptr);
    // The cast yields null both when no texture was resolved and when it is of another kind, and
    // the next line refuses either.
    auto* texture = dynamic_cast<engine::Texture2D*>(materials[0]->mainTexture());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 64);
    EXPECT_NE(root->transform()->Find("Camera")->node()->GetComponent<engine::Camera>(), nullptr);
}

// A template written by hand that dresses the imported bar: its own skinned renderer on the
// model's bones, an animator with a hand-written controller.
constexpr const char* kDressed = R"({"format": 1, "root": {"id": 1, "name": "Dressed",
  "components": [{"type": "Animator", "fields": {"runtimeAnimatorController": "dressed.controller"}}],
  "children": [
    {"id": 2, "name": "Lower", "children": [{"id": 3, "name": "Upper"}]},
    {"name": "Skin", "components": [{"type": "SkinnedMeshRenderer", "fields": {
      "sharedMesh": "bar.gltf/bar.mesh", "sharedMaterials": ["skin.mat"],
      "bones": [{"ref": 2}, {"ref": BONE}], "rootBone": {"ref": 2}}}]}]}})";

// First packs a valid set of hand-written files that refer to parts of the imported bar, then
// spoils one file at a time and expects an error naming that file.
TEST_F(GltfImportTest, HandWrittenTemplatesWithRenderersAndControllersPackAndLoad) {
    CopyModels();
    // Fills in the id of the second bone: "3" is the Upper node of the template, while "9" belongs
    // to no node and makes the broken case below.
    auto dressed = [](const char* bone) {
        std::string text = kDressed;
        // The search is case-sensitive, so it passes over the "bones" key and hits the BONE
        // placeholder; 4 is the placeholder's length.
        text.replace(text.find("BONE"), 4, bone);
        return text;
    };
    WriteFile(Models() / "Dressed.json", dressed("3"));
    // No missing.png exists in the tree, yet the build below must succeed: an absent texture does
    // not stop a material from being packed.
    WriteFile(Models() / "skin.mat", R"({"format": "tv-material", "version": 1, "shader": "Simple/Lit",
        "properties": {"_MainTex": {"texture": "missing.png"}}})");
    // The clip is named by its path inside the bundle, "bar.gltf/bend.clip", a part that exists
    // only once the model has been imported.
    WriteFile(Models() / "dressed.controller", R"({"format": "tv-animator-controller", "version": 1,
        "states": [{"name": "bend", "clip": "bar.gltf/bend.clip", "loop": false}]})");
    const auto result = Build();
    ASSERT_TRUE(result.ok) << result.error;
    engine::AssetBundle* bundle = LoadModelsBundle();
    ASSERT_NE(bundle, nullptr);
    auto* model = bundle->LoadAsset<engine::NodeTemplateAsset>("Dressed", engine::AssetType::Template);
    ASSERT_NE(model, nullptr);
    engine::Node* copy = engine::Instantiate(*model->Prototype(), nullptr, false);
    auto* skin = copy->transform()->Find("Skin")->node()->GetComponent<engine::SkinnedMeshRenderer>();
    // The id in the template must resolve to the copy's own Lower/Upper, not to the prototype's
    // node.
    EXPECT_EQ(skin->bones()[1], copy->transform()->Find("Lower/Upper"));
    ASSERT_NE(skin->sharedMesh(), nullptr);
    ASSERT_EQ(skin->sharedMaterials().size(), 1u);
    EXPECT_NE(skin->sharedMaterials()[0], nullptr);
    // Half a second lies inside the one-second clip, so the state is still running when its name
    // is read.
    engine::Runtime::Step(0.5);
    EXPECT_EQ(copy->GetComponent<engine::Animator>()->currentStateName(), "bend");

    struct Case {
        const char* file;
        std::string text;
        const char* message;
    };
    const Case broken[] = {
        {"Dressed.json", dressed("9"), "bones"},
        {"skin.mat", R"({"format": "tv-material", "version": 1})", "\"shader\" must name a shader"},
        {"dressed.controller", R"({"format": "tv-animator-controller", "version": 1, "states": [{}]})",
         "needs a non-empty \"name\""},
    };
    // Each round restores the good text at the end, so the next build has exactly one broken file
    // and its error can only come from that one.
    for (const Case& c : broken) {
        const std::string good = ReadFileText(Models() / c.file);
        WriteFile(Models() / c.file, c.text);
        const auto failed = Build();
        EXPECT_FALSE(failed.ok) << c.file;
        // The message must name both the file and the problem, so that an author with many assets
        // can find the one to mend.
        EXPECT_NE(failed.error.find(c.file), std::string::npos) << failed.error;
        EXPECT_NE(failed.error.find(c.message), std::string::npos) << failed.error;
        WriteFile(Models() / c.file, good);
    }
}

// A sparse accessor keeps its base data and overrides a few listed elements. The test checks two
// replaced vertices and one that must stay as it was.
TEST_F(GltfImportTest, SparseAccessorsReplaceTheElementsTheyName) {
    nlohmann::json doc = nlohmann::json::parse(ReadFileText(kModels / "bar.gltf"));
    // Vertices 0 and 1 (the first two of the index buffer) take the positions of vertices 8 and 9.
    doc["accessors"][0]["sparse"] = {{"count", 2},
                                     {"indices", {{"bufferView", 3}, {"componentType", 5123}}},
                                     {"values", {{"bufferView", 0}, {"byteOffset", 96}}}};
    // The variant has a file name of its own, which is why its mesh is looked up as
    // "sparse.gltf/bar.mesh". The byte offset 96 above is 8 vertices of 12 bytes each, so the
    // values start at vertex 8; component type 5123 is glTF's unsigned short.
    engine::AssetBundle* bundle = PackBarVariant("sparse.gltf", doc);
    ASSERT_NE(bundle, nullptr);
    auto* mesh = bundle->LoadAsset<engine::Mesh>("sparse.gltf/bar.mesh", engine::AssetType::Mesh);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertices()[0], glm::vec3(0.25f, 1.0f, 0.25f));  // mirrored x
    EXPECT_EQ(mesh->vertices()[1], glm::vec3(-0.25f, 1.0f, 0.25f));
    // Vertex 2 is not in the sparse list, so it is still one unit below vertex 10, its counterpart
    // two rings of four further on.
    EXPECT_EQ(mesh->vertices()[2], mesh->vertices()[10] - glm::vec3(0, 1, 0));
}

// Each case spoils a copy of the bar and names what the error must say.
TEST_F(GltfImportTest, InvalidModelsAreErrorsNamingTheFileAndTheProblem) {
    using Json = nlohmann::json;
    // Stays unchanged throughout; each spoiled document is made from a copy of it.
    const Json good = Json::parse(ReadFileText(kModels / "bar.gltf"));
    struct Case {
        const char* what;
        // A function rather than a string, so a case's text is built only when its turn comes.
        std::function<std::string()> text;
        const char* message;
    };
    // Turns a change into a function that applies it to a fresh copy, so changes never add up from
    // case to case. The change is captured by value because the argument is a temporary that would
    // be gone by the time the function runs; the good document outlives the cases, so a reference
    // to it will do.
    auto spoil = [&good](const std::function<void(Json&)>& change) {
        return [&good, change] {
            Json doc = good;
            change(doc);
            return doc.dump();
        };
    };
    const Case cases[] = {
        {"not JSON", [] { return std::string("{\"asset\": "); }, "is not valid glTF JSON"},
        {"nested too deep", [] { return std::string(100000, '[') + std::string(100000, ']'); }, "nest"},
        {"no version", spoil([](Json& d) { d.erase("asset"); }), "is not valid glTF 2.0"},
        {"accessor past its view", spoil([](Json& d) { d["accessors"][0]["count"] = 1000; }),
         "reaches past the end of buffer view"},
        {"index past the vertices", spoil([](Json& d) {
             // Cutting the positions to 4 leaves the index buffer pointing beyond them. The other
             // attributes are dropped as well, since they would still have 20 elements and could
             // be refused first for the mismatch.
             d["accessors"][0]["count"] = 4;
             d["meshes"][0]["primitives"][0]["attributes"] = {{"POSITION", 0}};
         }),
         "is past its 4 vertices"},
        {"buffer outside the folder", spoil([](Json& d) { d["buffers"][0]["uri"] = "../../outside.bin"; }),
         "../../outside.bin"},
        {"node cycle", spoil([](Json& d) { d["nodes"][2]["children"] = Json::array({1}); }),
         "its own ancestor"},
        {"two parents", spoil([](Json& d) { d["nodes"][0]["children"] = Json::array({2}); }),
         "more than one parent"},
        {"joint out of range", spoil([](Json& d) {
             // Joint entries are node indices, and the model has no node 9.
             d["skins"][0]["joints"] = Json::array({1, 9});
         }),
         "does not exist"},
        {"required extension", spoil([](Json& d) {
             d["extensionsUsed"] = {"KHR_draco_mesh_compression"};
             d["extensionsRequired"] = {"KHR_draco_mesh_compression"};
         }),
         "requires the extension KHR_draco_mesh_compression"},
        {"unknown interpolation",
         spoil([](Json& d) { d["animations"][0]["samplers"][0]["interpolation"] = "BOUNCY"; }),
         "unknown interpolation 'BOUNCY'"},
        {"events not a list", spoil([](Json& d) {
             d["animations"][0]["extras"] = {{"events", 5}};
         }),
         "extras.events is not an array"},
        {"event without a function", spoil([](Json& d) {
             d["animations"][0]["extras"]["events"] = Json::array({{{"time", 0.5}}});
         }),
         "extras.events[0] needs a number \"time\" and a non-empty string \"functionName\""},
        // bend lasts one second: an event after it could never fire.
        {"event past the clip", spoil([](Json& d) {
             // The time of 1.5 is valid in itself and fails only against the clip's length of 1.
             d["animations"][0]["extras"]["events"] = Json::array({{{"time", 1.5}, {"functionName", "F"}}});
         }),
         "outside the clip"},
        {"events of a clip without length", spoil([](Json& d) {
             // With no channels nothing gives the clip a duration, so even an event at time 0 has
             // to be refused.
             d["animations"][0]["channels"] = Json::array();
             d["animations"][0]["extras"]["events"] = Json::array({{{"time", 0}, {"functionName", "F"}}});
         }),
         "the clip has no length"},
        {"event key misspelt", spoil([](Json& d) {
             // The event is otherwise complete, so only the check for unknown keys can refuse it;
             // ignoring the key would silently lose the parameter.
             d["animations"][0]["extras"]["events"] =
                 Json::array({{{"time", 0.5}, {"functionName", "F"}, {"stringParam", "x"}}});
         }),
         "unknown key 'stringParam'"},
        {"event integer too wide", spoil([](Json& d) {
             // 1 << 40 is 1,099,511,627,776, far above the 32-bit limit of 2,147,483,647. The LL
             // suffix matters, because shifting a 32-bit int that far is undefined.
             d["animations"][0]["extras"]["events"] =
                 Json::array({{{"time", 0.5}, {"functionName", "F"}, {"intParameter", 1LL << 40}}});
         }),
         "not a 32-bit integer"},
        // A bone's rest pose past a float's range would put the bones below it, and every
        // vertex they skin, nowhere.
        {"bone pose beyond a float", spoil([](Json& d) {
             // 1e39 is an ordinary double, so the JSON parses, but a float ends near 3.4e38 and
             // cannot hold it.
             d["nodes"][2]["translation"] = {0, 1e39, 0};
         }),
         "has a localPosition that is not a finite number"},
        {"vertex position NaN", spoil([](Json& d) {
             // One vertex (0, NaN, 0) in a buffer of its own.
             d["buffers"].push_back(
                 {{"byteLength", 12}, {"uri", "data:application/octet-stream;base64,AAAAAAAAwH8AAAAA"}});
             // Buffer 1 is the one just added, which relies on the bar having a single buffer of
             // its own.
             d["bufferViews"].push_back({{"buffer", 1}, {"byteLength", 12}});
             // The view's index is taken from the current size, so the case keeps working if the
             // bar gains buffer views. Component type 5126 is glTF's float, and three of them fill
             // the 12 bytes.
             d["accessors"].push_back({{"bufferView", d["bufferViews"].size() - 1},
                                       {"componentType", 5126},
                                       {"count", 1},
                                       {"type", "VEC3"}});
             d["meshes"][0]["primitives"][0]["attributes"]["POSITION"] = d["accessors"].size() - 1;
         }),
         "POSITION of vertex 0 is not a finite number"},
    };
    fs::create_directories(Models());
    // With the real buffer in place, a failure comes from the spoiled model and not from a missing
    // bar.bin.
    fs::copy_file(kModels / "bar.bin", Models() / "bar.bin");
    // The file that "../../outside.bin" leads to from the models folder really exists, so that
    // case must fail for leaving the folder rather than for a file not found.
    WriteFile(temp.path() / "src/outside.bin", "outside");
    for (const Case& c : cases) {
        // Every case overwrites the same file, so the tree never holds more than one broken model.
        WriteFile(Models() / "broken.gltf", c.text());
        const auto result = Build();
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_NE(result.error.find("broken.gltf"), std::string::npos) << c.what << ": " << result.error;
        EXPECT_NE(result.error.find(c.message), std::string::npos) << c.what << ": " << result.error;
    }
    // A binary file cut short.
    fs::remove(Models() / "broken.gltf");
    const auto glb = ReadFileBytes(kModels / "bar.glb");
    // Keeps the first 200 bytes, fewer than the total length a GLB header declares. The
    // broken.gltf of the last case was removed above, so that the error can only be about this
    // file.
    WriteFile(Models() / "cut.glb", std::string(glb.begin(), glb.begin() + 200));
    const auto result = Build();
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("cut.glb"), std::string::npos) << result.error;
}

}  // namespace
