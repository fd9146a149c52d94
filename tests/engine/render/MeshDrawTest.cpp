/*
 * Draws small scenes through the runtime and checks the pixels, the number of renderers drawn, or
 * both. A test builds a camera and nodes with meshes and materials, calls Runtime::Step to draw a
 * frame, then reads the screen and compares it with a golden picture or looks at single pixels.
 * Changes to the scene show only after the next step. Meshes and materials made here are handed to
 * AssetRegistry, so tests keep plain pointers to them and delete nothing.
 */
#include <gtest/gtest.h>

#include "engine/assets/Texture2D.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Projector.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneDraw.h"
#include "engine/render/Shader.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "tests/engine/render/RenderFixture.h"

namespace engine::test {
namespace {

class MeshDrawTest : public RenderFixture {
  protected:
    // Clearing to one fixed colour gives the golden pictures and the background checks a known
    // value wherever nothing is drawn.
    Camera* MakeCamera(glm::vec3 position, glm::vec3 euler) {
        Node* node = Node::Create("Camera");
        node->transform()->SetPosition(position);
        node->transform()->SetEulerAngles(euler);
        auto* camera = node->AddComponent<Camera>();
        camera->SetClearFlags(CameraClearFlags::SolidColor);
        camera->SetBackgroundColor(Color(0.1f, 0.1f, 0.15f, 1.0f));
        return camera;
    }
    // Only sets the node up; nothing is drawn until the next step. The node is returned so that a
    // test can still scale it, change its layer or reach its renderer before then.
    Node* Draw(Mesh* mesh, Material* material, glm::vec3 position, glm::vec3 euler = glm::vec3(0)) {
        Node* node = Node::Create("Cube");
        node->transform()->SetPosition(position);
        node->transform()->SetEulerAngles(euler);
        node->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
        node->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
        return node;
    }
    // Makes a new material on each call. Renderers refer to a material as shared, so two cubes of
    // different colours need one each.
    static Material* Lit(const Color& color) {
        Material* material = AssetRegistry::Adopt(std::make_unique<Material>(Shader::Find("Simple/Lit")));
        material->SetMainColor(color);
        return material;
    }
};

TEST_F(MeshDrawTest, PerspectiveCubeWithDepth) {
    MakeCamera({0, 1.5f, -4}, {20, 0, 0});
    Mesh* cube = CubeMesh(0.5f);
    // The near cube draws first (front to back); the big one behind it fails the depth test
    // where the near one covers it.
    Draw(cube, Lit(Color(1.0f, 0.3f, 0.2f, 1.0f)), {0.3f, 0.3f, -1.0f}, {0, 30, 0});
    Node* far = Draw(cube, Lit(Color(0.3f, 0.6f, 1.0f, 1.0f)), {-0.3f, 0.5f, 1.0f}, {0, 45, 0});
    // The mesh reaches 0.5 from its centre, so doubled it is a cube 2 units wide.
    far->transform()->SetLocalScale({2, 2, 2});
    Runtime::Step(1.0 / 30.0);
    // The count is of renderers drawn, not of what stays visible: the far cube counts although it
    // is partly covered.
    EXPECT_EQ(SceneDraw::lastDrawnCount(), 2);
    EXPECT_TRUE(MatchesGolden("perspective-cube-depth", kSize, kSize, Screen()));
}

TEST_F(MeshDrawTest, CullingMaskAndFrustumLeaveRenderersOut) {
    Camera* camera = MakeCamera({0, 0, -5}, {0, 0, 0});
    Mesh* cube = CubeMesh(0.5f);
    Draw(cube, Lit(Color::white()), {0, 0, 0});
    Draw(cube, Lit(Color::white()), {0, 0, -10});  // behind the camera
    Draw(cube, Lit(Color::white()), {30, 0, 0});   // far to the side
    Node* other = Draw(cube, Lit(Color::white()), {0.5f, 0, 0});
    other->SetLayer(5);
    Runtime::Step(1.0 / 30.0);
    // The frustum leaves out two of the four cubes. The one on layer 5 still counts, because the
    // default mask lets its layer through.
    EXPECT_EQ(SceneDraw::lastDrawnCount(), 2);
    // Clears only the bit of layer 5, so the cube at the origin remains. The count is per frame:
    // the next step gives 1, not 2 + 1.
    camera->SetCullingMask(~(1 << 5));
    Runtime::Step(1.0 / 30.0);
    EXPECT_EQ(SceneDraw::lastDrawnCount(), 1);
}

TEST_F(MeshDrawTest, SkinnedMeshWithOneBoneTurned) {
    // A bar from y = 0 to 2 facing the camera; the lower half follows bone 0 at the origin, the
    // upper half bone 1 at y = 1, which is turned 90 degrees about z.
    Mesh* bar = AssetRegistry::Adopt(std::make_unique<Mesh>("bar"));
    std::vector<glm::vec3> vertices;
    std::vector<BoneWeight> weights;
    std::vector<std::uint32_t> triangles;
    for (int segment = 0; segment < 2; ++segment) {
        // Taken before the corners are added, so it is the index of the segment's first vertex, 0
        // and then 4. The segments share no vertices at y = 1, which lets each follow its own bone
        // completely.
        const auto base = static_cast<std::uint32_t>(vertices.size());
        const float y0 = static_cast<float>(segment);
        for (const glm::vec2 corner :
             {glm::vec2(-0.2f, 0), glm::vec2(-0.2f, 1), glm::vec2(0.2f, 1), glm::vec2(0.2f, 0)}) {
            vertices.emplace_back(corner.x, y0 + corner.y, 0.0f);
            BoneWeight weight;
            // The segment number is the bone index, and the first slot carries the whole weight.
            // The other three slots weigh nothing, so their index 0 has no effect.
            weight.boneIndex = glm::u16vec4(static_cast<std::uint16_t>(segment), 0, 0, 0);
            weight.weight = glm::vec4(1, 0, 0, 0);
            weights.push_back(weight);
        }
        // Bottom left, top left, top right runs clockwise as seen from the camera at -z, which
        // makes that side the front.
        triangles.insert(triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    bar->SetVertices(std::move(vertices));
    bar->SetBoneWeights(std::move(weights));
    // A bind pose is the inverse of the bone's resting place. Bone 1 rests at y = 1, so the vertex
    // {0, 2, 0} becomes {0, 1, 0} in its space; the turn by 90 degrees takes it to {-1, 0, 0}, and
    // the bone's position puts it at {-1, 1, 0}.
    bar->SetBindposes({glm::mat4(1.0f), glm::inverse(glm::translate(glm::mat4(1.0f), glm::vec3(0, 1, 0)))});
    bar->SetTriangles(triangles, 0);
    bar->RecalculateBounds();
    std::string problem;
    ASSERT_TRUE(bar->Validate(problem)) << problem;

    Camera* camera = MakeCamera({0, 1, -5}, {0, 0, 0});
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(1.5f);
    Node* body = Node::Create("Body");
    Node* root = Node::Create("Root");
    root->transform()->SetParent(body->transform());
    Node* upper = Node::Create("Upper");
    upper->transform()->SetParent(root->transform());
    // Matches the second bind pose, so before the turn the skeleton leaves each vertex where the
    // mesh has it.
    upper->transform()->SetLocalPosition({0, 1, 0});
    auto* skinned = body->AddComponent<SkinnedMeshRenderer>();
    skinned->SetSharedMesh(bar);
    // The order must follow the bone indices in the weights: 0 is the root, 1 the upper bone.
    skinned->SetBones({root->transform(), upper->transform()});
    skinned->SetRootBone(root->transform());
    Material* material = AssetRegistry::Adopt(std::make_unique<Material>(Shader::Find("Unlit/Color")));
    material->SetMainColor(Color(1.0f, 0.8f, 0.2f, 1.0f));
    skinned->SetSharedMaterial(material);

    upper->transform()->SetLocalEulerAngles({0, 0, 90});
    Runtime::Step(1.0 / 30.0);
    const auto pixels = Screen();
    EXPECT_TRUE(MatchesGolden("skinned-bone-turned", kSize, kSize, pixels));
    // Where the upper half stood before the turn is background now.
    const Color32 background = pixels[static_cast<size_t>(kSize * 53 + 32)];
    // The background's red is 0.1, about 26 of 255, while the bar's is 1.
    EXPECT_LT(background.r, 40);
    // Rows count from the bottom, so row 16 lies on the half that follows the unturned bone.
    EXPECT_GT(pixels[static_cast<size_t>(kSize * 16 + 32)].r, 200) << "the lower half stays";
}

// The first draw with a lightmap uploads it and the fallback white of the unset _MainTex while
// it binds the pass's textures: neither upload may displace a texture bound for sampling.
TEST_F(MeshDrawTest, TexturesUploadedWhileADrawBindsItsTexturesStayWhereTheyWereBound) {
    Mesh* quad = QuadMesh(1.0f);
    Texture2D* lightmap = Texture2D::Create(2, 2, "lightmap");
    // One colour throughout, so neither filtering nor the exact uv changes the value that is
    // sampled.
    for (int i = 0; i < 4; ++i) {
        lightmap->SetPixel32(i % 2, i / 2, Color32(200, 100, 50, 255));
    }
    lightmap->Apply();
    RenderSettings::SetLightmaps({lightmap});
    MakeCamera({0, 0, -5}, {0, 0, 0})->SetOrthographic(true);
    Node* node =
        Draw(quad, AssetRegistry::Adopt(std::make_unique<Material>(Shader::Find("Simple/Lit"))), {0, 0, 0});
    // Picks the first entry of the list given to SetLightmaps.
    node->GetComponent<MeshRenderer>()->SetLightmapIndex(0);
    Runtime::Step(1.0 / 30.0);
    // Nothing else tints the quad, so its centre must show the lightmap's own colour exactly;
    // another texture in its place would change it.
    EXPECT_EQ(Screen()[32 * kSize + 32], Color32(200, 100, 50, 255));
}

TEST_F(MeshDrawTest, ProjectorDarkensWhatItsFrustumReaches) {
    Camera* camera = MakeCamera({0, 0, -5}, {0, 0, 0});
    camera->SetOrthographic(true);
    // The view is 4 units high, the wall 3 and the projector's square 1. The samples at 12 and 52
    // therefore fall on the wall but outside the square.
    camera->SetOrthographicSize(2.0f);
    Material* white = AssetRegistry::Adopt(std::make_unique<Material>(Shader::Find("Unlit/Color")));
    Mesh* cube = CubeMesh(1.5f);
    Node* wall = Draw(cube, white, {0, 0, 0});
    // Looking at the wall from in front, covering a 1 x 1 square at its centre.
    Node* node = Node::Create("Projector");
    node->transform()->SetPosition({0, 0, -4});
    auto* projector = node->AddComponent<Projector>();
    projector->SetOrthographic(true);
    projector->SetOrthographicSize(0.5f);
    // The wall's near face is at z = -1.5, which is 2.5 in front of the projector and well within
    // this distance.
    projector->SetFarClipPlane(10.0f);
    Material* shade = AssetRegistry::Adopt(std::make_unique<Material>(Shader::Find("Projector/Multiply")));
    Texture2D* grey = Texture2D::Create(1, 1);
    // The shader multiplies: the wall's 255 times 128 / 255 gives the 128 expected in the square.
    grey->SetPixel32(0, 0, Color32(128, 128, 128, 255));
    grey->Apply();
    shade->SetTexture("_ShadowTex", grey);
    projector->SetMaterial(shade);
    Runtime::Step(1.0 / 30.0);
    auto pixels = Screen();
    // Captures pixels by reference, so after the second step it reads the new picture assigned to
    // the same variable.
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y * kSize + x)]; };
    EXPECT_NEAR(at(32, 32).r, 128, 2) << "inside the projector's square";
    EXPECT_EQ(at(12, 32).r, 255) << "outside it the wall keeps its colour";
    EXPECT_EQ(at(32, 52).g, 255);
    // On an ignored layer the wall is left alone.
    wall->SetLayer(3);
    // A set bit means the layer is skipped, the reverse of a camera's culling mask, where a set
    // bit means it is drawn.
    projector->SetIgnoreLayers(1 << 3);
    Runtime::Step(1.0 / 30.0);
    pixels = Screen();
    EXPECT_EQ(at(32, 32).r, 255);
}

}  // namespace
}  // namespace engine::test
