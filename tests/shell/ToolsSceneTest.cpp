/*
 * Exercises the Tools helpers that act on scene nodes, renderers, materials, animators, text
 * assets and debug lines. The scene fixture builds a small tree whose renderers all start on one
 * shared material, so a pointer comparison shows whether a helper gave a renderer its own copy,
 * assigned another material or left it alone. One node is inactive, which separates helpers that
 * skip inactive nodes from those that reach them. The debug line test instead switches the
 * simulated platform and collects what arrives at a sink it installs.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/RuntimeAnimatorController.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "shell/Tools.h"
#include "tests/engine/runtime/EngineFixture.h"
#include "tests/shell/UtilTestSupport.h"

namespace {

using engine::Color;
using engine::Material;
using engine::MeshRenderer;
using engine::Node;
using engine::SkinnedMeshRenderer;

// root
// ├── body (skinned)
// │   └── hidden (inactive; skinned and mesh)
// └── prop (mesh)
class SceneToolsTest : public engine::test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        root = Node::Create("root");
        body = Node::Create("body");
        hidden = Node::Create("hidden");
        prop = Node::Create("prop");
        body->transform()->SetParent(root->transform());
        hidden->transform()->SetParent(body->transform());
        prop->transform()->SetParent(root->transform());
        // The node is switched off but still gets both kinds of renderer below, so a helper
        // limited to active nodes has something to miss.
        hidden->SetActive(false);
        bodySkin = body->AddComponent<SkinnedMeshRenderer>();
        hiddenSkin = hidden->AddComponent<SkinnedMeshRenderer>();
        hiddenMesh = hidden->AddComponent<MeshRenderer>();
        propMesh = prop->AddComponent<MeshRenderer>();
        // All four renderers point at the same Material object, so a shader or colour written
        // straight into it would show on each of them.
        for (engine::Renderer* r :
             std::vector<engine::Renderer*>{bodySkin, hiddenSkin, hiddenMesh, propMesh}) {
            r->SetSharedMaterial(&shared);
        }
    }
    engine::Shader* lit = engine::Shader::Register("Test/ToolsLit", {engine::ShaderColor("_Color")});
    engine::Shader* unlit = engine::Shader::Register("Test/ToolsUnlit", {engine::ShaderColor("_Color")});
    // Built from lit, so it has to stay declared after it: members are initialised in declaration
    // order.
    Material shared{lit, "shared"};
    Node* root = nullptr;
    Node* body = nullptr;
    Node* hidden = nullptr;
    Node* prop = nullptr;
    SkinnedMeshRenderer* bodySkin = nullptr;
    SkinnedMeshRenderer* hiddenSkin = nullptr;
    MeshRenderer* hiddenMesh = nullptr;
    MeshRenderer* propMesh = nullptr;
};

TEST_F(SceneToolsTest, SetShaderInChildrenChangesOwnCopiesOnActiveNodes) {
    Tools::setShaderInChildren(root->transform(), unlit);
    EXPECT_EQ(bodySkin->sharedMaterial()->shader(), unlit);
    EXPECT_EQ(propMesh->sharedMaterial()->shader(), unlit);
    // A different pointer together with the new shader means the renderer got its own instance.
    EXPECT_NE(bodySkin->sharedMaterial(), &shared);
    EXPECT_EQ(shared.shader(), lit);  // the shared material is not touched
    EXPECT_EQ(hiddenSkin->sharedMaterial(), &shared);
    EXPECT_EQ(hiddenMesh->sharedMaterial(), &shared);

    // A null shader and a null root both do nothing, so body keeps the shader from the first call.
    Tools::setShaderInChildren(root->transform(), nullptr);
    Tools::setShaderInChildren(nullptr, unlit);
    EXPECT_EQ(bodySkin->sharedMaterial()->shader(), unlit);
}

TEST_F(SceneToolsTest, ResetMatNeedsBoth) {
    Tools::resetMat(&shared, nullptr);
    EXPECT_EQ(shared.shader(), lit);
    Tools::resetMat(nullptr, unlit);
    // With both arguments given, the passed material itself changes; no copy is made as in
    // setShaderInChildren.
    Tools::resetMat(&shared, unlit);
    EXPECT_EQ(shared.shader(), unlit);
}

TEST_F(SceneToolsTest, SkinnedMaterialGoesToActiveSkinnedRenderersOnly) {
    Material other(unlit, "other");
    Tools::setSkinnedMeshRendererMatieralInChildren(root, &other);
    // The material is assigned by pointer, not copied. prop is active but has a plain
    // MeshRenderer, so it keeps the shared material.
    EXPECT_EQ(bodySkin->sharedMaterial(), &other);
    EXPECT_EQ(hiddenSkin->sharedMaterial(), &shared);
    EXPECT_EQ(propMesh->sharedMaterial(), &shared);
    // Null leaves the current material in place instead of clearing it.
    Tools::setSkinnedMeshRendererMatieralInChildren(root, nullptr);
    EXPECT_EQ(bodySkin->sharedMaterial(), &other);
}

TEST_F(SceneToolsTest, SetLayerReachesEveryDescendantEvenInactive) {
    // The walk starts with body itself and goes down to hidden; root above it and prop beside it
    // stay on layer 0.
    Tools::setLayerInChildren(body->transform(), 5);
    EXPECT_EQ(body->layer(), 5);
    EXPECT_EQ(hidden->layer(), 5);
    EXPECT_EQ(root->layer(), 0);
    EXPECT_EQ(prop->layer(), 0);
}

TEST_F(SceneToolsTest, MaterialColourOfTheFirstActiveRenderer) {
    const int colorId = engine::Shader::PropertyToID("_Color");
    shared.SetColor(colorId, Color(0.5f, 0.5f, 0.5f, 1));
    Tools::ChangeMaterialColor(root->transform(), colorId, 1, 0, 0, 1);
    // The first renderer below root is body's; its own copy changed, the shared one did not.
    EXPECT_EQ(bodySkin->sharedMaterial()->GetColor(colorId), Color(1, 0, 0, 1));
    EXPECT_EQ(shared.GetColor(colorId), Color(0.5f, 0.5f, 0.5f, 1));
    // Reading from root lands on the renderer that was just written, hence red; prop has its own
    // renderer, which still shows the shared grey.
    EXPECT_EQ(Tools::GetMaterialColor(root->transform(), colorId), Color(1, 0, 0, 1));
    EXPECT_EQ(Tools::GetMaterialColor(prop->transform(), colorId), Color(0.5f, 0.5f, 0.5f, 1));
}

TEST_F(SceneToolsTest, MaterialColourWithoutARendererWarns) {
    const int colorId = engine::Shader::PropertyToID("_Color");
    Node* bare = Node::Create("bare");
    bare->transform()->SetParent(root->transform());
    Node* under = Node::Create("under");
    under->transform()->SetParent(hidden->transform());  // only inactive renderers around
    engine::ScopedLogCapture log;
    Tools::ChangeMaterialColor(bare->transform(), colorId, 1, 1, 1, 1);
    EXPECT_EQ(Tools::GetMaterialColor(bare->transform(), colorId), Color(0, 0, 0, 0));
    // hidden has two renderers of its own, but they do not count while it is inactive, even when
    // the search starts there. With the write and the read on bare this makes three failed
    // lookups, one warning each.
    EXPECT_EQ(Tools::GetMaterialColor(hidden->transform(), colorId), Color(0, 0, 0, 0));
    EXPECT_EQ(log->Count("can't find render in transform."), 3u);
}

TEST_F(SceneToolsTest, PositionsLocalAndWorld) {
    root->transform()->SetLocalPosition({10, 0, 0});
    // The parent sits at x = 10, so local (1, 2, 3) is world (11, 2, 3), and world (0, 0, 0) is
    // later stored as local (-10, 0, 0).
    Tools::SetLocalPosition(body, 1, 2, 3);
    EXPECT_EQ(Tools::GetLocalPosition(body), glm::vec3(1, 2, 3));
    EXPECT_EQ(Tools::GetPosition(body), glm::vec3(11, 2, 3));
    Tools::SetPosition(body, 0, 0, 0);
    EXPECT_EQ(Tools::GetLocalPosition(body), glm::vec3(-10, 0, 0));
    Tools::SetLocalScale(body, 2, 2, 2);
    EXPECT_EQ(body->transform()->localScale(), glm::vec3(2, 2, 2));
    EXPECT_EQ(Tools::GetPosition(nullptr), glm::vec3(0));
    Tools::SetPosition(nullptr, 1, 1, 1);  // nothing to move
}

TEST_F(SceneToolsTest, AnimationClipLengthByName) {
    engine::RuntimeAnimatorController controller("hero");
    // Two clips are named "run", with lengths 0.5 and 9; the lookup must answer 0.5, the one added
    // first.
    engine::AnimationClip idle("idle", 1.25f), run("run", 0.5f), runAgain("run", 9.0f);
    controller.AddClip(&idle);
    controller.AddClip(&run);
    controller.AddClip(&runAgain);
    auto* animator = body->AddComponent<engine::Animator>();
    // The result -1 means no clip was found: a missing controller, an unknown or empty name and a
    // null animator all give it.
    EXPECT_FLOAT_EQ(Tools::GetAnimClipLenght(animator, "idle"), -1.0f);  // no controller yet
    animator->SetRuntimeAnimatorController(&controller);

    const std::vector<std::pair<std::string, float>> cases = {
        {"idle", 1.25f}, {"run", 0.5f}, {"walk", -1.0f}, {"", -1.0f}};
    for (const auto& [name, length] : cases) {
        EXPECT_FLOAT_EQ(Tools::GetAnimClipLenght(animator, name), length) << name;
    }
    EXPECT_FLOAT_EQ(Tools::GetAnimClipLenght(nullptr, "idle"), -1.0f);
}

TEST(ToolsAssets, StringFromTextAssetsOnly) {
    engine::TextAsset text("config", std::string_view("{\"a\":1}"));
    engine::Shader* shader = engine::Shader::Register("Test/ToolsAsset");
    Material material(shader);
    EXPECT_EQ(Tools::getStringFromAsset(&text), "{\"a\":1}");
    // Another kind of asset and null both give nullopt, which stays distinct from the empty string
    // of an empty text asset.
    EXPECT_EQ(Tools::getStringFromAsset(&material), std::nullopt);
    EXPECT_EQ(Tools::getStringFromAsset(nullptr), std::nullopt);
}

class DebugLineTest : public utiltest::PlatformFixture {};

TEST_F(DebugLineTest, LinesReachTheSinkOnlyInTheEditor) {
    std::vector<std::pair<glm::vec3, glm::vec3>> lines;
    Tools::SetDebugLineSink([&](const glm::vec3& a, const glm::vec3& b) { lines.emplace_back(a, b); });
    UsePlatform(engine::PlatformKind::Android);
    Tools::DrawLine(0, 0, 0, 1, 1, 1);
    // The sink was already installed for this draw, so it is the platform that held the line back.
    EXPECT_TRUE(lines.empty());
    UsePlatform(engine::PlatformKind::MacEditor);
    Tools::DrawLine(0, 0, 0, 1, 1, 1);
    Tools::DrawRay(1, 2, 3, 0, 0, 5);
    // The sink refers to the local vector, so it is removed before the test can end, and before
    // the ASSERT, which would return early on failure.
    Tools::SetDebugLineSink({});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].first, glm::vec3(1, 2, 3));
    // A ray is an origin and a direction: (1, 2, 3) plus (0, 0, 5) ends at (1, 2, 8).
    EXPECT_EQ(lines[1].second, glm::vec3(1, 2, 8));
}

}  // namespace
