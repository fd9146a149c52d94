// The camera effects through the real post-process path: built-in shaders, Graphics.Blit and the
// render texture pool on a headless GL context.
#include <gtest/gtest.h>

#include <vector>

#include "effects/MotionBlurEffects.h"
#include "effects/RapidBlurEffect.h"
#include "effects/SpeedLine.h"
#include "engine/assets/Texture2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/RenderTexturePool.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Screen.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "tests/engine/render/RenderFixture.h"

namespace {

using engine::Color32;
using engine::RenderTexture;

// Runs the blur, motion blur and speed line components and checks their pixels, pool use and
// timing. Picture supplies a small image with known pixels, OnCamera puts an effect on a new
// camera node, and most image checks call OnRenderImage directly, then read the destination back
// and compare it with a golden image or with the source. Checks that depend on time or on the
// whole frame go through Runtime::Step instead. The render texture pool is shared by the blurs, so
// its counts are only meaningful when it starts empty.
constexpr int kImage = 32;

class ScreenEffectsTest : public engine::test::RenderFixture {
  protected:
    // A white square in the middle of a dark blue picture: hard edges a blur must soften.
    static RenderTexture* Picture() {
        engine::Texture2D* texture = engine::Texture2D::Create(kImage, kImage, "square");
        for (int y = 0; y < kImage; ++y) {
            for (int x = 0; x < kImage; ++x) {
                const bool inside = x >= 10 && x < 22 && y >= 10 && y < 22;
                texture->SetPixel32(x, y, inside ? Color32(255, 255, 255, 255) : Color32(20, 30, 90, 255));
            }
        }
        // Point filtering on a blit of equal size copies the pixels unmixed, so softness in a
        // result comes from the effect and not from this copy.
        texture->filterMode = engine::FilterMode::Point;
        texture->Apply();
        RenderTexture* picture = RenderTexture::Create(kImage, kImage, 0, "picture");
        engine::Graphics::Blit(texture, picture);
        return picture;
    }
    template <typename T>
    static T* OnCamera() {
        // The camera is added before the effect, on the same node. A call makes a new node, and
        // the effect's camera can be reached through node().
        return engine::Node::Create("Camera")->AddComponent<engine::Camera>()->node()->AddComponent<T>();
    }
};

TEST_F(ScreenEffectsTest, BlurWorksAt512PixelsHighWithFourPooledPassesAllGivenBack) {
    // The expected rate is the screen height over 512, and the working size is the source size
    // over that rate: 1920 / 512 = 3.75, then 1080 / 3.75 = 288 and 1920 / 3.75 = 512. The
    // source's own height plays no part in the rate, as the 2048 x 100 row shows.
    struct Case {
        int screenHeight;
        float rate;
        int sourceWidth, sourceHeight;
        int workingWidth, workingHeight;
    };
    const Case cases[] = {
        {1920, 3.75f, 1080, 1920, 288, 512},
        // Under 512 pixels high the rate would enlarge the picture; a source larger than the
        // screen, enlarged by it, would ask for gigabytes. The blur works at the source's size.
        {128, 0.25f, 200, 300, 200, 300},
        {1024, 2.0f, 2048, 100, 1024, 50},
    };
    for (const Case& c : cases) {
        // The resolution must be set before the effect is added, because the rate is expected to
        // be ready right after that, with no frame stepped.
        engine::Screen::SetResolution(c.screenHeight / 2, c.screenHeight);
        auto* blur = OnCamera<RapidBlurEffect>();
        ASSERT_TRUE(blur->isActiveAndEnabled());
        EXPECT_FLOAT_EQ(blur->rate, c.rate);
        RenderTexture* source = RenderTexture::Create(c.sourceWidth, c.sourceHeight, 0, "screen");
        RenderTexture* destination = RenderTexture::Create(c.sourceWidth, c.sourceHeight, 0, "out");
        blur->OnRenderImage(source, destination);
        EXPECT_EQ(engine::RenderTexturePool::takenCount(), 0);
        // Both working targets wait in the pool: taking two of that size makes none.
        ASSERT_EQ(engine::RenderTexturePool::freeCount(), 2) << "screen height " << c.screenHeight;
        // The free count reaches 0 only if the pooled targets match the requested size; with
        // another size the two would stay free and new ones would be made.
        RenderTexture* a = RenderTexture::GetTemporary(c.workingWidth, c.workingHeight, 0);
        RenderTexture* b = RenderTexture::GetTemporary(c.workingWidth, c.workingHeight, 0);
        EXPECT_EQ(engine::RenderTexturePool::freeCount(), 0) << "screen height " << c.screenHeight;
        RenderTexture::ReleaseTemporary(a);
        RenderTexture::ReleaseTemporary(b);
        // Empties the pool so that the next row again counts just its own two targets.
        engine::RenderTexturePool::Clear();
    }
}

TEST_F(ScreenEffectsTest, BlurredAndPlainCopiedPictures) {
    auto* blur = OnCamera<RapidBlurEffect>();
    blur->rate = 2.0f;  // a 16 x 16 working image
    RenderTexture* source = Picture();
    RenderTexture* destination = RenderTexture::Create(kImage, kImage, 0, "out");
    blur->OnRenderImage(source, destination);
    const std::vector<Color32> blurred = engine::test::ReadTarget(destination);
    EXPECT_TRUE(engine::test::MatchesGolden("effects-blurred", kImage, kImage, blurred));
    // Softened: the square's corner is darker than white and its surroundings lighter than blue.
    EXPECT_LT(blurred[10 * kImage + 10].r, 250);
    EXPECT_GT(blurred[8 * kImage + 8].r, 30);

    blur->BlurSize = 0.0f;
    blur->OnRenderImage(source, destination);
    const std::vector<Color32> copied = engine::test::ReadTarget(destination);
    EXPECT_TRUE(engine::test::MatchesGolden("effects-plain-copy", kImage, kImage, copied));
    EXPECT_EQ(copied, engine::test::ReadTarget(source)) << "BlurSize 0 is an exact copy";
}

TEST_F(ScreenEffectsTest, NoTemporaryIsLeftTakenAfterABlurFrame) {
    auto* blur = OnCamera<RapidBlurEffect>();
    blur->node()->GetComponent<engine::Camera>()->SetBackgroundColor(engine::Color(0.3f, 0.5f, 0.1f, 1.0f));
    engine::Runtime::Step(1.0 / 30.0);
    EXPECT_EQ(engine::RenderTexturePool::takenCount(), 0);
    // The background's green of 0.5 is about 128 of 255. The tolerance of 3 leaves room for
    // rounding over the passes.
    const Color32 middle = Screen()[32 * kSize + 32];
    EXPECT_NEAR(middle.g, 128, 3) << "a flat picture stays flat through the blur";
}

TEST_F(ScreenEffectsTest, AnimSetBlurSizeReachesItsTargetAndASecondCallReplacesTheFirst) {
    auto* blur = OnCamera<RapidBlurEffect>();
    blur->AnimSetBlurSize(0.0f, 1.0f, 0.5f);
    EXPECT_FLOAT_EQ(blur->BlurSize, 0.0f);
    // Four steps of 0.125 s add up to exactly 0.5 s, so the last one lands on the animation's end
    // with no rounding error.
    for (int i = 0; i < 4; ++i) {
        engine::Runtime::Step(0.125);
    }
    EXPECT_FLOAT_EQ(blur->BlurSize, 1.0f);
    engine::Runtime::Step(0.125);
    EXPECT_FLOAT_EQ(blur->BlurSize, 1.0f) << "stays there";

    blur->AnimSetBlurSize(2.0f, 0.0f, 1.0f);
    engine::Runtime::Step(0.25);
    // This call comes 0.25 s into a one-second animation towards 0. Were that one still running,
    // the step after it would pull BlurSize away from 1.5.
    blur->AnimSetBlurSize(1.0f, 1.5f, 0.0f);
    EXPECT_FLOAT_EQ(blur->BlurSize, 1.5f) << "time 0 jumps at once";
    engine::Runtime::Step(0.25);
    EXPECT_FLOAT_EQ(blur->BlurSize, 1.5f) << "the first animation no longer runs";
}

TEST_F(ScreenEffectsTest, DisablingDropsTheMaterialAndABlurStillWorksAfter) {
    auto* blur = OnCamera<RapidBlurEffect>();
    blur->rate = 2.0f;
    RenderTexture* source = Picture();
    RenderTexture* destination = RenderTexture::Create(kImage, kImage, 0, "out");
    blur->OnRenderImage(source, destination);
    const std::vector<Color32> first = engine::test::ReadTarget(destination);
    blur->SetEnabled(false);
    blur->SetEnabled(true);
    // Set again so that both pictures use a 16 x 16 working image, whether or not enabling works
    // the rate out anew from the screen height.
    blur->rate = 2.0f;
    blur->OnRenderImage(source, destination);
    EXPECT_EQ(engine::test::ReadTarget(destination), first);
}

TEST_F(ScreenEffectsTest, MotionBlurRunsOnlyWhileStarted) {
    auto* motion = OnCamera<MotionBlurEffects>();
    // One frame of zero length lets the component start up before its initial state is checked.
    engine::Runtime::Step(0.0);
    EXPECT_FALSE(motion->startBlur);
    RenderTexture* source = Picture();
    RenderTexture* destination = RenderTexture::Create(kImage, kImage, 0, "out");
    motion->OnRenderImage(source, destination);
    EXPECT_EQ(engine::test::ReadTarget(destination), engine::test::ReadTarget(source))
        << "not started: a copy";

    motion->startBlur = true;
    motion->Intensity = 0.5f;
    motion->OnRenderImage(source, destination);
    const std::vector<Color32> streaked = engine::test::ReadTarget(destination);
    EXPECT_TRUE(engine::test::MatchesGolden("effects-motion-blur", kImage, kImage, streaked));
    // Zoomed towards the centre: the square's middle stays white, its edges smear outwards.
    EXPECT_EQ(streaked[16 * kImage + 16], Color32(255, 255, 255, 255));
    // Pixel (7, 16) is three pixels left of the square's edge at x = 10. Its red is 20 in the
    // source, so more than 30 means the white was smeared this far.
    EXPECT_GT(streaked[16 * kImage + 7].r, 30);
}

TEST_F(ScreenEffectsTest, SpeedLineFlipsOnTheFirstFramePastMaxDT) {
    auto* line = engine::Node::Create("Lines")->AddComponent<SpeedLine>();
    engine::Transform* transform = line->transform();
    transform->SetLocalScale({2.0f, 1.0f, 1.0f});
    // The rows fit a limit of 0.1 and a timer that restarts at zero after a flip. 0.04 + 0.04 +
    // 0.04 = 0.12 passes the limit and flips; the next 0.1 only reaches it; 0.01 more makes 0.11
    // and flips back. Carrying the spare 0.02 over would have flipped on the fourth frame already.
    const struct {
        double delta;
        float scaleX;
    } frames[] = {{0.04, 2.0f}, {0.04, 2.0f}, {0.04, -2.0f}, {0.1, -2.0f}, {0.01, 2.0f}};
    for (const auto& frame : frames) {
        engine::Runtime::Step(frame.delta);
        EXPECT_FLOAT_EQ(transform->localScale().x, frame.scaleX) << "after " << frame.delta;
    }
}

}  // namespace
