// Rim flashes and scrolling textures on renderers' own materials, through the real frame loop.
#include <gtest/gtest.h>

#include <memory>

#include "effects/TvColorFlash.h"
#include "effects/UVAnim.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderPrograms.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "tests/engine/render/RenderFixture.h"

namespace {

using engine::Color;

const Color kOwnRim(0.1f, 0.2f, 0.3f, 1.0f);

class MaterialEffectsTest : public engine::test::RenderFixture {
  protected:
    TvColorFlash* Flasher(int maxCycle) {
        shared = std::make_unique<engine::Material>(engine::Shader::Find("Effects/RimLight"), "rim");
        shared->SetColor("_RimColor", kOwnRim);
        shared->SetFloat("_RimWidth", 0.2f);
        engine::Node* node = engine::Node::Create("Hero");
        renderer = node->AddComponent<engine::SkinnedMeshRenderer>();
        renderer->SetSharedMaterial(shared.get());
        auto* flash = node->AddComponent<TvColorFlash>();
        flash->maxCycle = maxCycle;
        engine::Runtime::Step(0.0);  // Start reads the material's own values
        return flash;
    }
    float Width() { return renderer->material()->GetFloat("_RimWidth"); }

    std::unique_ptr<engine::Material> shared;
    engine::SkinnedMeshRenderer* renderer = nullptr;
};

TEST_F(MaterialEffectsTest, TheEffectShadersAllBuild) {
    for (const char* name :
         {"Effects/RimLight", "Effects/SpeedLine", "Hidden/RapidBlur", "Hidden/MotionBlur"}) {
        const engine::Shader* shader = engine::Shader::Find(name);
        ASSERT_NE(shader, nullptr) << name;
        for (int pass = 0; pass < shader->passCount(); ++pass) {
            EXPECT_TRUE(engine::ShaderPrograms::Builds(shader, pass)) << name << " pass " << pass;
        }
    }
}

TEST_F(MaterialEffectsTest, FlashesAlternateEveryDeltaAndEndOnTheOwnValues) {
    const struct {
        int maxCycle;
        int halfFlashes;
    } cases[] = {{1, 2}, {2, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxCycle);
        TvColorFlash* flash = Flasher(c.maxCycle);
        flash->addFlash();
        flash->addFlash();  // the same frame: dropped when one flash is the limit
        int shown = 0;
        float last = Width();
        for (int frame = 0; frame < 40; ++frame) {
            engine::Runtime::Step(0.02);
            if (Width() != last) {
                ++shown;
                last = Width();
            }
        }
        EXPECT_EQ(shown, c.halfFlashes);
        EXPECT_FLOAT_EQ(Width(), 0.2f);
        EXPECT_EQ(renderer->material()->GetColor("_RimColor"), kOwnRim);
        EXPECT_FLOAT_EQ(shared->GetFloat("_RimWidth"), 0.2f) << "the shared material is never touched";
        engine::Object::DestroyImmediate(flash->node());
    }
}

TEST_F(MaterialEffectsTest, AFlashColourSetDuringAFlashShowsFromTheNextFlashHalf) {
    TvColorFlash* flash = Flasher(2);
    flash->addFlash();
    flash->addFlash();
    engine::Runtime::Step(0.02);
    EXPECT_EQ(renderer->material()->GetColor("_RimColor"), Color(1, 1, 1, 1));
    flash->setFlashColor(Color(1, 0, 0, 1));
    EXPECT_EQ(renderer->material()->GetColor("_RimColor"), Color(1, 1, 1, 1));
    for (int i = 0; i < 6; ++i) {
        engine::Runtime::Step(0.02);  // the own half, then the next flash half
    }
    EXPECT_EQ(renderer->material()->GetColor("_RimColor"), Color(1, 0, 0, 1));
}

TEST_F(MaterialEffectsTest, AMaterialWithoutARimSwitchesTheFlashOff) {
    engine::Material plain(engine::Shader::Find("Unlit/Color"), "plain");
    engine::Node* node = engine::Node::Create("Plain");
    node->AddComponent<engine::SkinnedMeshRenderer>()->SetSharedMaterial(&plain);
    auto* flash = node->AddComponent<TvColorFlash>();
    engine::Runtime::Step(0.0);
    EXPECT_FALSE(flash->enabled());
}

TEST_F(MaterialEffectsTest, UVAnimMovesPerFrameNotPerSecond) {
    for (int rate : {60, 30}) {
        SCOPED_TRACE(rate);
        engine::Material material(engine::Shader::Find("Unlit/Texture"), "belt");
        engine::Node* node = engine::Node::Create("Belt");
        auto* renderer = node->AddComponent<engine::MeshRenderer>();
        renderer->SetSharedMaterial(&material);
        auto* anim = node->AddComponent<UVAnim>();
        anim->xSpeed = 0.01f;
        for (int frame = 0; frame < rate; ++frame) {
            engine::Runtime::Step(1.0 / rate);
        }
        const int id = engine::Shader::PropertyToID("_MainTex");
        EXPECT_NEAR(renderer->material()->GetTextureOffset(id).x, 0.01f * rate, 1e-4f);
        EXPECT_EQ(material.GetTextureOffset(id).x, 0.0f);
        engine::Object::DestroyImmediate(node);
    }
}

TEST_F(MaterialEffectsTest, UVAnimWithAMaterialIndexOutOfRangeStaysIdle) {
    auto* anim = engine::Node::Create("Bare")->AddComponent<UVAnim>();
    anim->matIndex = 3;
    anim->xSpeed = 0.5f;
    engine::Runtime::Step(0.1);
    EXPECT_EQ(anim->offset, glm::vec2(0.0f));
}

}  // namespace
