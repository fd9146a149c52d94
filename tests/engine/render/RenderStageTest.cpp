/*
 * Checks how cameras, image effects and Gui boxes combine into one frame by reading real pixels
 * back. A test sets up its cameras, runs Runtime::Step and then compares the screen with a golden
 * picture or single pixels with colours worked out by hand. The camera that renders on demand
 * takes another path: it draws without a step, and its texture is read through the active render
 * target. Colours are mostly pure channels, so a wrong order or a wrong clear shows as a plainly
 * different pixel.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Gui.h"
#include "engine/render/Material.h"
#include "engine/render/RenderImageEffect.h"
#include "engine/render/RenderStage.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/RenderTexturePool.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderParser.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "tests/engine/render/RenderFixture.h"

namespace engine::test {
namespace {

class RenderStageTest : public RenderFixture {
  protected:
    // Each call makes a node of its own for the camera, so a test can take the camera away by
    // destroying its node. The clear mode is set to a solid colour because the background is what
    // the tests look for.
    Camera* AddCamera(const char* name, float depth, const Color& background) {
        auto* camera = Node::Create(name)->AddComponent<Camera>();
        camera->SetClearFlags(CameraClearFlags::SolidColor);
        camera->SetBackgroundColor(background);
        camera->SetDepth(depth);
        return camera;
    }
    // Rows run from the bottom, so (50, 10) is index 10 * 64 + 50 = 690. x and y must lie in
    // 0..63; the index is not checked.
    static Color32 At(const std::vector<Color32>& pixels, int x, int y) {
        return pixels[static_cast<size_t>(y * kSize + x)];
    }
};

TEST_F(RenderStageTest, ClearColourOfTheCamera) {
    AddCamera("Camera", 0, Color(0.2f, 0.4f, 0.8f, 1.0f));
    Runtime::Step(1.0 / 30.0);
    EXPECT_TRUE(MatchesGolden("clear-colour", kSize, kSize, Screen()));
}

TEST_F(RenderStageTest, CamerasDrawInDepthOrderIntoTheirViewports) {
    // The deeper camera draws last: its right half covers the first camera's clear.
    Camera* right = AddCamera("Right", 5, Color(1, 0, 0, 1));
    // The rect is in fractions of the screen: x from 0.5 with width 0.5 covers columns 32..63 of
    // 64, so x = 50 is inside and x = 10 is not. This camera is added first, so drawing in
    // creation order would let blue cover it.
    right->SetRect(Rect(0.5f, 0.0f, 0.5f, 1.0f));
    AddCamera("Full", 1, Color(0, 0, 1, 1));
    Runtime::Step(1.0 / 30.0);
    const auto pixels = Screen();
    EXPECT_EQ(At(pixels, 10, 10), Color32(0, 0, 255, 255));
    EXPECT_EQ(At(pixels, 50, 10), Color32(255, 0, 0, 255));
    EXPECT_EQ(At(pixels, 50, 60), Color32(255, 0, 0, 255));
}

TEST_F(RenderStageTest, DepthOnlyAndNothingKeepTheColourBelow) {
    AddCamera("Base", 0, Color(0, 1, 0, 1));
    for (CameraClearFlags flags : {CameraClearFlags::Depth, CameraClearFlags::Nothing}) {
        Camera* over = AddCamera("Over", 1, Color(1, 0, 0, 1));
        over->SetClearFlags(flags);
        Runtime::Step(1.0 / 30.0);
        // Red here would mean that the upper camera cleared the colour although its flags say not
        // to.
        EXPECT_EQ(At(Screen(), 32, 32), Color32(0, 255, 0, 255)) << static_cast<int>(flags);
        // The camera has to go before the next round, or two upper cameras would draw and the
        // result would no longer belong to one flag.
        Object::DestroyImmediate(over->node());
    }
}

TEST_F(RenderStageTest, TheScreenTurnsBlackWhenTheLastScreenCameraGoes) {
    Camera* camera = AddCamera("Camera", 0, Color(1, 0, 0, 1));
    Runtime::Step(1.0 / 30.0);
    // Red must be there first; otherwise the black at the end could come from a screen that was
    // never drawn.
    ASSERT_EQ(At(Screen(), 32, 32), Color32(255, 0, 0, 255));
    // A camera drawing into a texture leaves the screen to no one.
    AddCamera("Offscreen", 0, Color(0, 1, 0, 1))->SetTargetTexture(RenderTexture::Create(8, 8, 24, "target"));
    Object::DestroyImmediate(camera->node());
    Runtime::Step(1.0 / 30.0);
    EXPECT_EQ(At(Screen(), 32, 32), Color32(0, 0, 0, 255));
}

TEST_F(RenderStageTest, TargetTextureAndRenderOnDemand) {
    RenderTexture* target = RenderTexture::Create(16, 8, 24, "target");
    Camera* camera = AddCamera("Offscreen", 0, Color(1, 1, 0, 1));
    camera->SetTargetTexture(target);
    // Disabled and without a Runtime::Step, the camera can draw only through the explicit Render
    // call.
    camera->SetEnabled(false);
    camera->Render();
    ASSERT_TRUE(target->IsCreated());
    // ReadPixels takes its pixels from the active render target, so the target is made active
    // before the read.
    RenderTexture::SetActive(target);
    Texture2D readBack(16, 8);
    ASSERT_TRUE(readBack.ReadPixels(0, 0, 16, 8, 0, 0));
    // (15, 7) is the last pixel of the 16 by 8 texture, so the clear has to reach the far corner.
    EXPECT_EQ(readBack.GetPixel32(15, 7), Color32(255, 255, 0, 255));
    // The active target is shared state; left set, it would redirect later reads to this texture.
    RenderTexture::SetActive(nullptr);
}

TEST_F(RenderStageTest, GuiBoxesDrawOverEverythingWithTopLeftOrigin) {
    AddCamera("Camera", 0, Color(0, 0, 0, 1));
    Gui::SetBackgroundColor(Color(1, 1, 1, 1));
    Gui::Box(Rect(0, 0, 32, 16));  // the top-left quarter's upper half
    Runtime::Step(1.0 / 30.0);
    const auto pixels = Screen();
    // Gui's y runs down from the top, so a height of 16 covers rows 48..63 counted from the
    // bottom. Row 60 is inside; row 4 would be white instead if the origin were at the bottom.
    EXPECT_EQ(At(pixels, 4, kSize - 4), Color32(255, 255, 255, 255));
    EXPECT_EQ(At(pixels, 4, 4), Color32(0, 0, 0, 255));
    EXPECT_EQ(Gui::pendingCount(), 0) << "drawn once, then forgotten";
}

// Inverts the picture, or halves it, with a Blit through its own material.
class ToneEffect final : public Behaviour, public IRenderImageEffect {
    ENGINE_COMPONENT(ToneEffect)
  public:
    // The source is recorded before the checks, so the test can count the calls and compare the
    // textures even when a check fails.
    void OnRenderImage(RenderTexture* source, RenderTexture* destination) override {
        seen.push_back(source);
        ASSERT_NE(source, nullptr);
        EXPECT_TRUE(source->IsCreated());
        Graphics::Blit(source, destination, material.get());
    }
    // Finds the shader by name, so a shader of the test's own must be defined before this call,
    // and this call must come before the frame that draws.
    void Use(const char* shader) { material = std::make_unique<Material>(Shader::Find(shader)); }
    std::unique_ptr<Material> material;
    std::vector<RenderTexture*> seen;
};

TEST_F(RenderStageTest, PostProcessEffectsChainThroughTemporariesInComponentOrder) {
    Shader::Definition invert;
    std::string error;
    ASSERT_TRUE(ParseShaderFile(R"({"name": "Test/Invert", "passes": [{"vertex": "v", "fragment": "f"}]}
--- v
in vec3 a_Position;
in vec2 a_TexCoord0;
out vec2 v_uv;
void main() { v_uv = a_TexCoord0; gl_Position = tv_MatrixMVP * vec4(a_Position, 1.0); }
--- f
uniform sampler2D _MainTex;
in vec2 v_uv;
out vec4 fragColor;
void main() { vec4 c = texture(_MainTex, v_uv); fragColor = vec4(1.0 - c.rgb, 1.0); }
)",
                                "invert.shader", invert, error))
        << error;
    Shader::Define(std::move(invert));
    Camera* camera = AddCamera("Camera", 0, Color(0.2f, 0.4f, 0.8f, 1.0f));
    // Component order is the order of the chain: the inverting effect is added first and the copy
    // then reads its result.
    auto* first = camera->node()->AddComponent<ToneEffect>();
    first->Use("Test/Invert");
    auto* second = camera->node()->AddComponent<ToneEffect>();
    second->Use("Hidden/BlitCopy");
    Runtime::Step(1.0 / 30.0);
    // Inverted once (the copy keeps it): 1 - (0.2, 0.4, 0.8).
    const Color32 c = At(Screen(), 32, 32);
    // With 8-bit channels 1 - 0.2 gives 0.8 * 255 = 204, 0.6 gives 153 and 0.2 gives 51; the
    // tolerance of 1 allows for rounding on the way through the textures.
    EXPECT_NEAR(c.r, 204, 1);
    EXPECT_NEAR(c.g, 153, 1);
    EXPECT_NEAR(c.b, 51, 1);
    ASSERT_EQ(first->seen.size(), 1u);
    ASSERT_EQ(second->seen.size(), 1u);
    EXPECT_NE(first->seen[0], second->seen[0]) << "each effect reads the one before it";
    EXPECT_EQ(RenderTexturePool::takenCount(), 0) << "every temporary went back";
    // A disabled effect is left out of the chain.
    first->SetEnabled(false);
    Runtime::Step(1.0 / 30.0);
    // Only the copy is left, so red is the camera's own 0.2 * 255 = 51 and no longer 204.
    EXPECT_NEAR(At(Screen(), 32, 32).r, 51, 1);
}

}  // namespace
}  // namespace engine::test
