/*
 * Draws small known textures through Graphics::Blit and checks the pixels, either read back one by
 * one or compared with a golden image. A Blit to null goes to the screen, which Screen() reads. A
 * Blit to a RenderTexture leaves it active, and ReadPixels then reads from it. The pool test
 * follows temporary targets as they are taken, returned and freed after idle frames.
 */
#include <gtest/gtest.h>

#include "engine/assets/ImageCodec.h"
#include "engine/assets/Texture2D.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/RenderTexturePool.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderParser.h"
#include "tests/engine/render/RenderFixture.h"

namespace engine::test {
namespace {

using BlitTest = RenderFixture;

// Bottom half blue, top half red; a green pixel at the bottom-left corner.
Texture2D* Marked(int width, int height) {
    Texture2D* texture = Texture2D::Create(width, height, "marked");
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            texture->SetPixel32(x, y, y < height / 2 ? Color32(0, 0, 255, 255) : Color32(255, 0, 0, 255));
        }
    }
    // Set after the loop, which would otherwise paint it blue. As the one green corner it shows a
    // flip in either direction.
    texture->SetPixel32(0, 0, Color32(0, 255, 0, 255));
    // Point sampling returns texels unblended, so tests can compare exact colours.
    texture->filterMode = FilterMode::Point;
    texture->Apply();
    return texture;
}

Texture2D* Checker() {
    Texture2D* texture = Texture2D::Create(4, 4, "checker");
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            texture->SetPixel32(x, y,
                                (x + y) % 2 == 0 ? Color32(240, 200, 40, 255) : Color32(30, 60, 120, 255));
        }
    }
    texture->filterMode = FilterMode::Point;
    texture->Apply();
    return texture;
}

TEST_F(BlitTest, UnlitTexturedQuadWithTilingAndOffset) {
    Material material(Shader::Find("Unlit/Texture"), "quad");
    // With the offset below, u runs from 0.125 to 2.125: two repeats across, shifted by half of
    // one of the four texels.
    material.SetTextureScale(Shader::PropertyToID("_MainTex"), {2.0f, 1.0f});
    material.SetTextureOffset(Shader::PropertyToID("_MainTex"), {0.125f, 0.0f});
    // The source becomes the material's main texture.
    Graphics::Blit(Checker(), nullptr, &material);
    EXPECT_NE(material.mainTexture(), nullptr);
    EXPECT_TRUE(MatchesGolden("unlit-textured-quad", kSize, kSize, Screen()));
}

TEST_F(BlitTest, RenderTargetReadsBackTheRightWayUp) {
    RenderTexture* target = RenderTexture::Create(8, 8, 0, "readback");
    Graphics::Blit(Marked(8, 8), target);
    EXPECT_EQ(RenderTexture::active(), target);
    Texture2D readBack(8, 8);
    // Takes no source argument: it reads target because the Blit above left it active.
    ASSERT_TRUE(readBack.ReadPixels(0, 0, 8, 8, 0, 0));
    readBack.Apply();
    EXPECT_EQ(readBack.GetPixel32(0, 0), Color32(0, 255, 0, 255)) << "row 0 is the bottom row";
    EXPECT_EQ(readBack.GetPixel32(5, 1), Color32(0, 0, 255, 255));
    EXPECT_EQ(readBack.GetPixel32(5, 7), Color32(255, 0, 0, 255));
    // And the PNG of it has red on top, as anyone looking at it expects.
    DecodedImage png;
    std::string error;
    ASSERT_TRUE(ImageCodec::Decode(readBack.EncodeToPNG(), png, error)) << error;
    // Index 59 is column 3 of row 7, so the decoded image counts its rows from the bottom as the
    // texture does.
    EXPECT_EQ(png.pixels[7 * 8 + 3], Color32(255, 0, 0, 255));
    // A block read into an offset lands there and stops at the texture's edge.
    Texture2D small(4, 4);
    // Only 2 by 2 pixels of the 8 by 8 block fit from (2, 2) on, and the first of them is the
    // green source pixel (0, 0).
    ASSERT_TRUE(small.ReadPixels(0, 0, 8, 8, 2, 2));
    EXPECT_EQ(small.GetPixel32(2, 2), Color32(0, 255, 0, 255));
    EXPECT_EQ(small.GetPixel32(0, 0), Color32(0, 0, 0, 0)) << "outside the block: untouched";
}

TEST_F(BlitTest, TwoPassBlitRunsEveryPassOrOne) {
    // The second pass multiplies: Zero drops its own colour and SrcColor scales what is already in
    // the target by 0.5. Its result therefore depends on the first pass having run before it.
    const char* source = R"({"name": "Test/TwoPass",
  "properties": [{"name": "_MainTex", "type": "texture"}],
  "passes": [{"name": "Invert", "vertex": "v", "fragment": "invert"},
             {"name": "Halve", "vertex": "v", "fragment": "halve", "blend": ["Zero", "SrcColor"]}]}
--- v
in vec3 a_Position;
in vec2 a_TexCoord0;
out vec2 v_uv;
void main() { v_uv = a_TexCoord0; gl_Position = tv_MatrixMVP * vec4(a_Position, 1.0); }
--- invert
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
in vec2 v_uv;
out vec4 fragColor;
// The texel size reaches the shader: sample one texel right, which for the marked texture's
// left column moves off the green corner.
void main() { fragColor = vec4(1.0) - texture(_MainTex, v_uv + vec2(_MainTex_TexelSize.x, 0.0)); fragColor.a = 1.0; }
--- halve
out vec4 fragColor;
void main() { fragColor = vec4(0.5, 0.5, 0.5, 1.0); }
)";
    Shader::Definition definition;
    std::string error;
    ASSERT_TRUE(ParseShaderFile(source, "two-pass.shader", definition, error)) << error;
    Material material(Shader::Define(std::move(definition)), "two-pass");
    Texture2D* marked = Marked(8, 8);
    RenderTexture* both = RenderTexture::Create(8, 8, 0);
    Graphics::Blit(marked, both, &material);
    RenderTexture* first = RenderTexture::Create(8, 8, 0);
    // Pass 0 alone inverts without halving, so the picture drawn next is at full brightness.
    Graphics::Blit(marked, first, &material, 0);
    Graphics::Blit(first, nullptr);
    EXPECT_TRUE(MatchesGolden("two-pass-blit", kSize, kSize, Screen()));
    Graphics::Blit(both, nullptr);
    const auto halved = Screen();
    // Inverted blue (255, 255, 0) halved; the corner shows the inverted blue of its neighbour.
    EXPECT_NEAR(halved[0].r, 128, 1);
    // 255 * 0.5 is 127.5, which may be stored as 127 or 128, hence the tolerance.
    EXPECT_NEAR(halved[0].g, 128, 1);
    EXPECT_EQ(halved[0].b, 0);
}

TEST_F(BlitTest, TemporariesAreReusedByDescriptionAndFreedWhenIdle) {
    RenderTexture* a = RenderTexture::GetTemporary(32, 32, 0);
    RenderTexture* b = RenderTexture::GetTemporary(32, 32, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(RenderTexturePool::takenCount(), 2);
    RenderTexture::ReleaseTemporary(a);
    EXPECT_EQ(RenderTexture::GetTemporary(32, 32, 0), a) << "same description: handed out again";
    EXPECT_NE(RenderTexture::GetTemporary(32, 32, 24), a) << "other depth: a new one";
    // These are a, b and the one with depth 24, which is not released here and is therefore still
    // taken at the end.
    EXPECT_EQ(RenderTexturePool::takenCount(), 3);
    RenderTexture::ReleaseTemporary(a);
    RenderTexture::ReleaseTemporary(b);
    // The count is read before each EndFrame, so both free targets have to survive kFramesKept - 1
    // frame ends and go at the next one.
    for (int frame = 0; frame < RenderTexturePool::kFramesKept; ++frame) {
        EXPECT_EQ(RenderTexturePool::freeCount(), 2) << frame;
        RenderTexturePool::EndFrame();
    }
    EXPECT_EQ(RenderTexturePool::freeCount(), 0);
    EXPECT_EQ(RenderTexturePool::takenCount(), 1);
}

TEST_F(BlitTest, BlitIntoItsOwnSourceReadsACopy) {
    RenderTexture* target = RenderTexture::Create(8, 8, 0);
    Graphics::Blit(Marked(8, 8), target);
    Material copy(Shader::Find("Hidden/BlitCopy"));
    // Reading a texture while drawing into it gives undefined results, so the source has to be
    // copied first. The taken count of 0 below checks that no temporary stays in use afterwards.
    Graphics::Blit(target, target, &copy);
    Texture2D readBack(8, 8);
    ASSERT_TRUE(readBack.ReadPixels(0, 0, 8, 8, 0, 0));
    EXPECT_EQ(readBack.GetPixel32(0, 0), Color32(0, 255, 0, 255));
    EXPECT_EQ(RenderTexturePool::takenCount(), 0);
}

}  // namespace
}  // namespace engine::test
