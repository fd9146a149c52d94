// Rim flashes and scrolling textures on renderers' own materials, through the real frame loop.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "effects/TvColorFlash.h"
#include "effects/UVAnim.h"
#include "engine/assets/Texture2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderPrograms.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "tests/engine/render/RenderFixture.h"

namespace {

using engine::Color;

// Flash and scroll components are driven here by Runtime::Step, so their Start and per-frame work
// run in frame order, and the outcome is read back from the renderer's material(). The material
// set as shared is checked separately, because effects have to leave it as it was. Flasher
// prepares a started flash for the value tests. The picture tests at the end build their own
// scenes, collect frames in a FrameStrip and compare the strip with a golden image before checking
// single pixels. The rim colour below differs from the white, red and gold used for flashes, so a
// return to it can be recognised.
const Color kOwnRim(0.1f, 0.2f, 0.3f, 1.0f);

class MaterialEffectsTest : public engine::test::RenderFixture {
  protected:
    // Builds a hero whose flash has already started. maxCycle is set before the zero-length Step,
    // which runs Start without advancing time. A second call replaces `shared` and frees the
    // previous material, so the node from the previous call must be destroyed first.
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
    // Reads the renderer's own copy, where the flash writes; `shared` would still give 0.2 in the
    // middle of a flash.
    float Width() { return renderer->material()->GetFloat("_RimWidth"); }

    // Owned by the fixture because the renderer is given just a raw pointer to it.
    std::unique_ptr<engine::Material> shared;
    engine::SkinnedMeshRenderer* renderer = nullptr;
};

TEST_F(MaterialEffectsTest, TheEffectShadersAllBuild) {
    for (const char* name :
         {"Effects/RimLight", "Effects/SpeedLine", "Hidden/RapidBlur", "Hidden/MotionBlur"}) {
        const engine::Shader* shader = engine::Shader::Find(name);
        // Stops the test on a missing shader, since the loop below dereferences it.
        ASSERT_NE(shader, nullptr) << name;
        for (int pass = 0; pass < shader->passCount(); ++pass) {
            EXPECT_TRUE(engine::ShaderPrograms::Builds(shader, pass)) << name << " pass " << pass;
        }
    }
}

TEST_F(MaterialEffectsTest, FlashesAlternateEveryDeltaAndEndOnTheOwnValues) {
    const struct {
        int maxCycle;
        // Number of width changes expected: one flash makes two, from 0.2 to 0.7 and back to 0.2.
        int halfFlashes;
    } cases[] = {{1, 2}, {2, 4}, {std::numeric_limits<int>::max(), 4}};  // a limit no count reaches
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxCycle);
        TvColorFlash* flash = Flasher(c.maxCycle);
        flash->addFlash();
        flash->addFlash();  // the same frame: dropped when one flash is the limit
        int shown = 0;
        float last = Width();
        // 40 frames of 0.02 s make 0.8 s, enough for two whole flashes to finish, so the checks
        // below see the resting state.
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
        // The renderer still points at `shared`, which the next Flasher call replaces, so the node
        // goes first.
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
    // Reading again without a Step in between shows that the setter leaves the running half alone.
    EXPECT_EQ(renderer->material()->GetColor("_RimColor"), Color(1, 1, 1, 1));
    // The second addFlash and a limit of 2 are what provide another flash half to reach within
    // these 0.12 s.
    for (int i = 0; i < 6; ++i) {
        engine::Runtime::Step(0.02);  // the own half, then the next flash half
    }
    EXPECT_EQ(renderer->material()->GetColor("_RimColor"), Color(1, 0, 0, 1));
}

TEST_F(MaterialEffectsTest, ScriptsRequestAFlashByMessage) {
    TvColorFlash* flash = Flasher(1);
    EXPECT_TRUE(flash->node()->SendMessage("addFlash"));
    // The message just files the request; the wide rim of 0.7 is looked for after a frame has run.
    engine::Runtime::Step(0.02);
    EXPECT_FLOAT_EQ(Width(), 0.7f);
    EXPECT_FALSE(flash->node()->SendMessage("addflash")) << "names are exact";
}

TEST_F(MaterialEffectsTest, AMaterialWithoutARimSwitchesTheFlashOff) {
    engine::Material plain(engine::Shader::Find("Unlit/Color"), "plain");
    engine::Node* node = engine::Node::Create("Plain");
    node->AddComponent<engine::SkinnedMeshRenderer>()->SetSharedMaterial(&plain);
    auto* flash = node->AddComponent<TvColorFlash>();
    // Start finds no rim properties on this material and disables the component, which a
    // zero-length frame is enough to show.
    engine::Runtime::Step(0.0);
    EXPECT_FALSE(flash->enabled());
}

TEST_F(MaterialEffectsTest, UVAnimMovesPerFrameNotPerSecond) {
    // Both rates simulate one second. At 0.01 a frame, 60 frames give 0.6 and 30 give 0.3; a speed
    // per second would give 0.01 for both.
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
        // `material` lives on this iteration's stack, so the node using it has to go before the
        // scope ends.
        engine::Object::DestroyImmediate(node);
    }
}

TEST_F(MaterialEffectsTest, UVAnimWithAMaterialIndexOutOfRangeStaysIdle) {
    // The node has no renderer, so index 3 can match no material. Had the animation run, one frame
    // would have moved the offset to 0.5.
    auto* anim = engine::Node::Create("Bare")->AddComponent<UVAnim>();
    anim->matIndex = 3;
    anim->xSpeed = 0.5f;
    engine::Runtime::Step(0.1);
    EXPECT_EQ(anim->offset, glm::vec2(0.0f));
}

}  // namespace

namespace {

// Frames side by side, each the fixture's square screen, bottom row first.
class FrameStrip {
    // Must equal the fixture's kSize, because the tests index the joined pixels with kSize.
    static constexpr int kFrame = 64;

  public:
    void Add(const std::vector<engine::Color32>& frame) {
        // pixels() cuts 64 rows of 64 out of each frame, so a frame must hold 4096 pixels.
        EXPECT_EQ(frame.size(), static_cast<size_t>(kFrame * kFrame));
        frames_.push_back(frame);
    }
    int width() const { return static_cast<int>(frames_.size()) * kFrame; }
    // Joins row y of each frame before moving on to row y + 1. Pixel (x, y) of frame f therefore
    // sits at y * width() + f * 64 + x; with two frames, row 1 of the second starts at 128 + 64 =
    // 192.
    std::vector<engine::Color32> pixels() const {
        std::vector<engine::Color32> out;
        for (int y = 0; y < kFrame; ++y) {
            for (const auto& frame : frames_) {
                out.insert(out.end(), frame.begin() + y * kFrame, frame.begin() + (y + 1) * kFrame);
            }
        }
        return out;
    }

  private:
    std::vector<std::vector<engine::Color32>> frames_;
};

// An orthographic view keeps the object's size on screen independent of its distance, so fixed
// pixel positions can be checked.
engine::Camera* FrontCamera(float orthographicSize) {
    engine::Node* node = engine::Node::Create("Camera");
    node->transform()->SetPosition({0.0f, 0.0f, -4.0f});
    auto* camera = node->AddComponent<engine::Camera>();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(orthographicSize);
    camera->SetClearFlags(engine::CameraClearFlags::SolidColor);
    camera->SetBackgroundColor(Color(0.08f, 0.08f, 0.12f, 1.0f));
    return camera;
}

using MaterialEffectsPictures = MaterialEffectsTest;

TEST_F(MaterialEffectsPictures, ARimFlashLightsTheEdgeAndGoesBack) {
    FrontCamera(1.2f);
    engine::Material* material = engine::AssetRegistry::Adopt(
        std::make_unique<engine::Material>(engine::Shader::Find("Effects/RimLight")));
    material->SetMainColor(Color(0.3f, 0.5f, 0.9f, 1.0f));
    material->SetColor("_RimColor", kOwnRim);
    material->SetFloat("_RimWidth", 0.2f);
    engine::Node* hero = engine::Node::Create("Hero");
    auto* body = hero->AddComponent<engine::SkinnedMeshRenderer>();
    body->SetSharedMesh(engine::test::SphereMesh(1.0f));
    body->SetSharedMaterial(material);
    auto* flash = hero->AddComponent<TvColorFlash>();
    flash->destColor = Color(1.0f, 0.85f, 0.3f, 1.0f);

    FrameStrip strip;
    // Start reads the own rim in this frame, which also gives the reference picture, so it comes
    // before the flash request.
    engine::Runtime::Step(0.05);
    strip.Add(Screen());
    flash->addFlash();
    engine::Runtime::Step(0.05);  // the flash half: gold and wide
    strip.Add(Screen());
    engine::Runtime::Step(0.05);  // 0.01 s of it left
    engine::Runtime::Step(0.05);  // the own half again
    strip.Add(Screen());
    const std::vector<engine::Color32> pixels = strip.pixels();
    EXPECT_TRUE(engine::test::MatchesGolden("effects-rim-flash", strip.width(), kSize, pixels));
    const auto at = [&](int frame, int x, int y) {
        return pixels[static_cast<size_t>(y * strip.width() + frame * kSize + x)];
    };
    // Column 8 of the middle row lies close to the sphere's left edge. Adding 80 promotes the byte
    // to int, so the sum cannot wrap past 255.
    EXPECT_GT(at(1, 32 - 24, 32).r, at(0, 32 - 24, 32).r + 80) << "the edge glows gold";
    EXPECT_EQ(at(1, 32, 32), at(0, 32, 32)) << "the middle, facing the eye, is not part of the rim";
    EXPECT_EQ(at(2, 32 - 24, 32), at(0, 32 - 24, 32)) << "the sequence ends on the own rim";
}

TEST_F(MaterialEffectsPictures, UVAnimScrollsTheTextureSideways) {
    FrontCamera(1.0f);
    // Eight columns, alternately red and white, repeating.
    engine::Texture2D* stripes = engine::Texture2D::Create(8, 8, "stripes");
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Bands are two texels wide: 0 and 1 red, 2 and 3 white, and so on. A shift of one
            // texel to the left then looks different from one to the right, which single-texel
            // bands could not show.
            stripes->SetPixel32(
                x, y, x % 4 < 2 ? engine::Color32(220, 40, 40, 255) : engine::Color32(240, 240, 240, 255));
        }
    }
    stripes->filterMode = engine::FilterMode::Point;
    // By the second picture the offset is 3 * 0.0625 = 0.1875, so the right side samples beyond u
    // = 1 and has to wrap.
    stripes->wrapMode = engine::TextureWrapMode::Repeat;
    stripes->Apply();
    engine::Material* belt = engine::AssetRegistry::Adopt(
        std::make_unique<engine::Material>(engine::Shader::Find("Unlit/Texture")));
    belt->SetMainTexture(stripes);
    engine::Node* node = engine::Node::Create("Belt");
    node->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::test::QuadMesh(1.0f));
    node->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(belt);
    auto* anim = node->AddComponent<UVAnim>();
    anim->xSpeed = 0.0625f;  // half a column a frame

    FrameStrip strip;
    engine::Runtime::Step(1.0 / 60.0);  // Start, then the first step
    strip.Add(Screen());
    engine::Runtime::Step(1.0 / 60.0);
    engine::Runtime::Step(1.0 / 60.0);
    strip.Add(Screen());
    const std::vector<engine::Color32> pixels = strip.pixels();
    EXPECT_TRUE(engine::test::MatchesGolden("effects-scrolled-texture", strip.width(), kSize, pixels));
    // Two frames later the texture is a whole column (8 pixels of the 64) further along.
    for (int x = 0; x + 8 < kSize; ++x) {
        EXPECT_EQ(pixels[static_cast<size_t>(32 * strip.width() + kSize + x)],
                  pixels[static_cast<size_t>(32 * strip.width() + x + 8)])
            << "x " << x;
    }
}

}  // namespace
