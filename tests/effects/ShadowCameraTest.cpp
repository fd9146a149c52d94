// Projected shadows through the real frame loop: a shadow camera draws its casters' depths into its
// target, and a projector's material or a receiving renderer's material darkens what lies behind them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "effects/ProjectCamera.h"
#include "effects/ShadowMapCamera.h"
#include "engine/math/Matrix.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Projector.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderPrograms.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "tests/engine/render/RenderFixture.h"

namespace {

using engine::Color;
using engine::Color32;
using engine::Material;
using engine::Node;

// Sets up a small scene in which a box throws a shadow on a floor, and checks both ways of drawing
// it: a projector over the floor, fed by ShadowMapCamera, and a receiving material on the floor
// itself, fed by ProjectCamera. The caster layer keeps the two views apart: the shadow camera sees
// nothing but that layer and the eye sees everything except it. BuildStage must run before
// AddProjector or ExpectShadowed, which use the nodes it stores. ShadowMapCamera is set up within
// the SetProjector call, while ProjectCamera waits for the first Runtime::Step.
constexpr int kCasterLayer = 8;

class ShadowCameraTest : public engine::test::RenderFixture {
  protected:
    // The registry takes ownership of the material, so the raw pointer returned can be shared
    // between renderers and projectors without being freed here.
    static Material* MaterialOf(const char* shader, const Color& color = Color::white()) {
        auto* material =
            engine::AssetRegistry::Adopt(std::make_unique<Material>(engine::Shader::Find(shader)));
        material->SetMainColor(color);
        return material;
    }
    static Node* Box(const char* name, Material* material, glm::vec3 position, glm::vec3 scale,
                     int layer = 0) {
        Node* node = Node::Create(name);
        node->transform()->SetPosition(position);
        node->transform()->SetLocalScale(scale);
        // The mesh reaches 0.5 from its centre, so the scale is the box's full size: the floor,
        // 0.1 thick and centred at -0.05, has its top exactly at y = 0.
        node->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::test::CubeMesh(0.5f));
        node->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
        node->SetLayer(layer);
        return node;
    }

    // A grey floor seen from the front and above, a red box standing on it with its depth-only
    // double on the caster layer, and a shadow camera looking straight down on them.
    void BuildStage(const char* floorShader) {
        Node* eyeNode = Node::Create("Eye");
        eyeNode->transform()->SetPosition({0.0f, 3.0f, -4.0f});
        eyeNode->transform()->LookAt(glm::vec3(0.5f, 0.4f, 0.0f));
        auto* camera = eyeNode->AddComponent<engine::Camera>();
        this->eye = camera;
        camera->SetClearFlags(engine::CameraClearFlags::SolidColor);
        camera->SetBackgroundColor(Color(0.1f, 0.1f, 0.15f, 1.0f));
        // Leaves the depth-only double out of the visible picture. Without this it would be drawn
        // in the same place as the crate.
        camera->SetCullingMask(~(1 << kCasterLayer));

        floor = Box("Floor", MaterialOf(floorShader, Color(0.8f, 0.8f, 0.8f, 1.0f)), {0.0f, -0.05f, 0.0f},
                    {6.0f, 0.1f, 6.0f});
        // The crate spans y from 0.5 to 1.5, leaving a gap of half a unit above the floor. The
        // double must keep the same position and scale, or the shadow would not fit the box that
        // is seen.
        Box("Crate", MaterialOf("Simple/Lit", Color(0.9f, 0.2f, 0.1f, 1.0f)), {0.0f, 1.0f, 0.0f},
            {1.0f, 1.0f, 1.0f});
        Box("CrateDepth", MaterialOf("Effects/ShadowCaster"), {0.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f},
            kCasterLayer);

        // Off vertical, so the shadow falls to the right of the box and shows from the eye.
        light = Node::Create("ShadowCamera");
        light->transform()->SetPosition({-2.4f, 6.0f, 0.0f});
        // The view direction is (3, -6, 0), so a shadow moves half a unit right for each unit it
        // falls. On the floor it covers x from -0.5 + 0.25 = -0.25 to 0.5 + 0.75 = 1.25, and z
        // from -0.5 to 0.5. World z as the up vector is at right angles to that direction, so the
        // image's vertical axis follows z.
        light->transform()->LookAt(glm::vec3(0.6f, 0.0f, 0.0f), glm::vec3(0.0f, 0.0f, 1.0f));
        auto* shadowCamera = light->AddComponent<engine::Camera>();
        shadowCamera->SetOrthographic(true);
        shadowCamera->SetOrthographicSize(3.0f);
        shadowCamera->SetNearClipPlane(0.5f);
        // The floor at the view's centre is about 6.7 units away, well within this range.
        shadowCamera->SetFarClipPlane(10.0f);
        shadowCamera->SetDepth(-1.0f);  // before the eye, which samples its image
        shadowCamera->SetClearFlags(engine::CameraClearFlags::SolidColor);
        // Texels that no caster covers keep this white.
        shadowCamera->SetBackgroundColor(Color::white());
        shadowCamera->SetCullingMask(1 << kCasterLayer);
    }
    // Sits on the shadow camera's node with the same size and clip planes, so the projected volume
    // matches the camera's view. A change to one must be made to the other. Ignoring the caster
    // layer keeps the projector's material off the depth-only double.
    engine::Projector* AddProjector() {
        auto* projector = light->AddComponent<engine::Projector>();
        projector->SetOrthographic(true);
        projector->SetOrthographicSize(3.0f);
        projector->SetNearClipPlane(0.5f);
        projector->SetFarClipPlane(10.0f);
        projector->SetIgnoreLayers(1 << kCasterLayer);
        projector->SetMaterial(MaterialOf("Effects/ShadowProjector"));
        return projector;
    }
    // The floor behind the box (from the shadow camera) darkens, the floor beside it and the box's
    // own top, which the shadow camera sees, stay lit.
    void ExpectShadowed(const std::vector<Color32>& screen) const {
        // Finds the pixel that shows a world point. The row is taken straight from the screen
        // point's y, so the picture's rows must run in that same direction, and the point must lie
        // inside the eye's view because the index is not range-checked.
        auto at = [&](glm::vec3 world) {
            const glm::vec3 p = eye->WorldToScreenPoint(world);
            return screen[static_cast<size_t>(static_cast<int>(p.y) * kSize + static_cast<int>(p.x))];
        };
        // With the shadow covering x from -0.25 to 1.25 and z from -0.5 to 0.5, (1, 0) is inside
        // it, z = -0.8 is beside it and x = 1.6 is beyond it.
        const Color32 shadowed = at({1.0f, 0.0f, 0.0f});
        const Color32 lit = at({1.0f, 0.0f, -0.8f});
        EXPECT_LT(shadowed.g + 60, lit.g);
        EXPECT_GT(shadowed.g, 40) << "a shadow, not black";
        // Exact equality works because both points lie on the same flat face with one colour.
        EXPECT_EQ(at({1.6f, 0.0f, 0.0f}), lit) << "past the shadow's far end";
        // The crate's top coincides with the top of its double in the depth image, so this would
        // catch a surface that shadows itself.
        EXPECT_GT(at({0.0f, 1.5f, 0.0f}).r, 200) << "the box's top is not behind anything";
    }

    // Null until BuildStage fills them in.
    engine::Camera* eye = nullptr;
    Node* floor = nullptr;
    Node* light = nullptr;
};

TEST_F(ShadowCameraTest, TheShadowShadersAllBuild) {
    for (const char* name : {"Effects/ShadowCaster", "Effects/ShadowReceiver", "Effects/ShadowProjector"}) {
        const engine::Shader* shader = engine::Shader::Find(name);
        // Stops the test here, because the pass loop reads through the pointer.
        ASSERT_NE(shader, nullptr) << name;
        for (int pass = 0; pass < shader->passCount(); ++pass) {
            EXPECT_TRUE(engine::ShaderPrograms::Builds(shader, pass)) << name << " pass " << pass;
        }
    }
}

TEST_F(ShadowCameraTest, SetProjectorHandsTheProjectorsMaterialTheImageAndAMatrixCentredOnTheView) {
    BuildStage("Simple/Lit");
    engine::Projector* projector = AddProjector();
    auto* shadow = light->AddComponent<ShadowMapCamera>();
    shadow->SetProjector(projector);
    EXPECT_TRUE(shadow->isRender);
    EXPECT_EQ(shadow->proj.Get(), projector);

    // No frame has been stepped yet: the target, the camera's link to it and the material's values
    // all come from the SetProjector call.
    engine::RenderTexture* target = shadow->shadowTexture();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->width(), 1024);
    EXPECT_EQ(target->height(), 1024);
    EXPECT_EQ(target->depth(), 0);
    EXPECT_TRUE(target->isPowerOfTwo());
    EXPECT_EQ(target->name(), "shadowTexture" + std::to_string(shadow->instanceId()));
    auto* camera = light->GetComponent<engine::Camera>();
    EXPECT_EQ(camera->targetTexture(), target);
    EXPECT_EQ(shadow->cameraShadow.Get(), camera);

    Material* material = projector->material();
    EXPECT_EQ(material->GetTexture("_ShadowTex"), target);
    EXPECT_EQ(material->GetMatrix("ShadowMatrix"), shadow->matVP);
    const engine::Transform* t = light->transform();
    // The matrix maps the view to -1..1, with its centre at 0. The view is orthographic, so the
    // distance of 4 does not affect x and y.
    const glm::vec3 centre = engine::MultiplyPoint(shadow->matVP, t->position() + t->forward() * 4.0f);
    EXPECT_NEAR(centre.x, 0.0f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-5f);
    // The orthographic size of 3 is half the view's height. That 3 units to the right also give
    // exactly 1 shows that the view is as wide as it is high, like its square target.
    const glm::vec3 corner = engine::MultiplyPoint(
        shadow->matVP, t->position() + t->forward() * 4.0f + t->right() * 3.0f + t->up() * 3.0f);
    EXPECT_NEAR(corner.x, 1.0f, 1e-5f) << "the view's edge is the image's edge";
    EXPECT_NEAR(corner.y, 1.0f, 1e-5f);
}

TEST_F(ShadowCameraTest, DetachingLeavesTheLastMaterialAsItWasAndANewProjectorReusesTheImage) {
    BuildStage("Simple/Lit");
    engine::Projector* first = AddProjector();
    auto* shadow = light->AddComponent<ShadowMapCamera>();
    shadow->SetProjector(first);
    const glm::mat4 before = first->material()->GetMatrix("ShadowMatrix");
    engine::RenderTexture* target = shadow->shadowTexture();

    // Moved before detaching on purpose: if detaching wrote the matrix once more, it would differ
    // from the one saved above.
    light->transform()->SetPosition({3.0f, 6.0f, 0.0f});
    shadow->SetProjector(nullptr);
    EXPECT_FALSE(shadow->isRender);
    EXPECT_EQ(shadow->proj.Get(), nullptr);
    EXPECT_EQ(first->material()->GetMatrix("ShadowMatrix"), before);
    EXPECT_EQ(first->material()->GetTexture("_ShadowTex"), target);

    // This projector's node has no camera and stands elsewhere, so the matrix it receives must
    // come from the shadow component's own camera.
    Node* other = Node::Create("Other");
    auto* second = other->AddComponent<engine::Projector>();
    second->SetMaterial(MaterialOf("Effects/ShadowProjector"));
    shadow->SetProjector(second);
    EXPECT_EQ(shadow->shadowTexture(), target);
    EXPECT_NE(second->material()->GetMatrix("ShadowMatrix"), before)
        << "the moved camera's matrix, taken now";
    EXPECT_EQ(first->material()->GetMatrix("ShadowMatrix"), before);
}

TEST_F(ShadowCameraTest, AMissingCameraOrMaterialFailsTheSetUpForThatCall) {
    Node* bare = Node::Create("NoCamera");
    auto* projector = bare->AddComponent<engine::Projector>();
    projector->SetMaterial(MaterialOf("Effects/ShadowProjector"));
    auto* shadow = bare->AddComponent<ShadowMapCamera>();
    // With no camera on the node the call gives up before making a texture, and the projector's
    // material is left without one.
    shadow->SetProjector(projector);
    EXPECT_EQ(shadow->shadowTexture(), nullptr);
    EXPECT_EQ(projector->material()->GetTexture("_ShadowTex"), nullptr);

    Node* noMaterial = Node::Create("NoMaterial");
    noMaterial->AddComponent<engine::Camera>();
    auto* withoutMaterial = noMaterial->AddComponent<ShadowMapCamera>();
    withoutMaterial->SetProjector(noMaterial->AddComponent<engine::Projector>());
    EXPECT_NE(withoutMaterial->shadowTexture(), nullptr) << "the camera is set up, the material is missing";

    // testRender is left unset. The camera is added after the component but before the first step,
    // which is when the set-up looks for it.
    auto* project = Node::Create("NoReceiver")->AddComponent<ProjectCamera>();
    project->node()->AddComponent<engine::Camera>();
    engine::Runtime::Step(0.0);
    EXPECT_NE(project->projectTexture(), nullptr);
}

TEST_F(ShadowCameraTest, AProjectedShadowDarkensTheFloorBehindTheBox) {
    BuildStage("Simple/Lit");
    auto* shadow = light->AddComponent<ShadowMapCamera>();
    shadow->SetProjector(AddProjector());
    // One frame is enough: the shadow camera's lower depth puts its image before the eye's in the
    // same step.
    engine::Runtime::Step(1.0 / 30.0);
    const std::vector<Color32> screen = Screen();
    EXPECT_TRUE(engine::test::MatchesGolden("effects-projected-shadow", kSize, kSize, screen));
    ExpectShadowed(screen);
}

TEST_F(ShadowCameraTest, AProjectCameraFeedsItsRendererOnceBeforeTheFirstFrame) {
    BuildStage("Effects/ShadowReceiver");
    auto* project = light->AddComponent<ProjectCamera>();
    auto* receiver = floor->GetComponent<engine::MeshRenderer>();
    project->testRender = receiver;
    // Read before the first step, so that it can be compared with the renderer's own material
    // afterwards.
    Material* shared = receiver->sharedMaterial();
    engine::Runtime::Step(1.0 / 30.0);

    const std::vector<Color32> screen = Screen();
    EXPECT_TRUE(engine::test::MatchesGolden("effects-shadow-receiver", kSize, kSize, screen));
    ExpectShadowed(screen);
    Material* own = receiver->material();
    EXPECT_NE(own, shared);
    EXPECT_EQ(own->GetTexture("_ShadowTex"), project->projectTexture());
    EXPECT_EQ(shared->GetTexture("_ShadowTex"), nullptr) << "the shared material is never touched";
    EXPECT_EQ(project->projectTexture()->name(), "projectTexture" + std::to_string(project->instanceId()));

    const glm::mat4 first = own->GetMatrix("ShadowMatrix");
    EXPECT_EQ(first, project->matVP);
    // Moving the camera would change a matrix worked out per frame. The stored one must stay as it
    // was after the first step.
    light->transform()->SetPosition({2.0f, 6.0f, 0.0f});
    engine::Runtime::Step(1.0 / 30.0);
    EXPECT_EQ(own->GetMatrix("ShadowMatrix"), first) << "set up once";
    // A direct call switches isRender back on, even after the set-up at the first frame is done.
    project->isRender = false;
    project->SetProjector();
    EXPECT_TRUE(project->isRender);
}

}  // namespace
