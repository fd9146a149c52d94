/*
 * Runs Lua scripts that draw through a real GL device and checks the pixels they read back. The
 * fixture makes sure a device is installed, then brings up the script environment and the render
 * stage, in that order. Each script leaves its results in Lua globals, which the C++ side then
 * queries. Besides drawing, the tests cover the size limits of render textures and a camera
 * rendered on demand.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/render/RenderStage.h"
#include "engine/render/gl/Device.h"
#include "engine/render/gl/EglContext.h"
#include "tests/luabind/engine/EngineApiFixture.h"

namespace engine_api_test {
namespace {

// Scripts drawing through the real device: render targets, Blit with a material, read-back.
class GraphicsLua : public EngineApiFixture {
  protected:
    // Without an EGL context the test is skipped with the reason, and GTEST_SKIP returns from here
    // before the script environment is set up.
    void SetUp() override {
        if (!engine::gl::Device::available()) {
            std::string error;
            auto context = engine::gl::EglContext::Create(error);
            if (context == nullptr) {
                GTEST_SKIP() << error;
            }
            // TearDown does not remove the device, so later tests find it available and go
            // straight past this block.
            engine::gl::Device::Install(std::move(context));
        }
        EngineApiFixture::SetUp();
        engine::RenderStage::Install();
    }
    void TearDown() override {
        engine::RenderStage::Uninstall();
        EngineApiFixture::TearDown();
    }
};

// The source has blue in rows 0 and 1 and red in rows 2 and 3, so a vertical flip anywhere between
// Blit and ReadPixels would swap the two results. The second Blit has no source and fills the
// target with the material's green.
TEST_F(GraphicsLua, RenderTargetsBlitMaterialsAndReadBack) {
    Run(R"(
        local source = Texture2D.New(4, 4)
        for y = 0, 3 do for x = 0, 3 do source:SetPixel(x, y, y < 2 and Color(0, 0, 1, 1) or Color(1, 0, 0, 1)) end end
        source:Apply()
        local target = RenderTexture.New(4, 4, 0)
        assert(not target:IsCreated())
        local tint = Material.New(Shader.Find("Unlit/Color"))
        tint:SetColor("_Color", Color(0, 1, 0, 1))
        Graphics.Blit(source, target)
        assert(target:IsCreated())
        assert(RenderTexture.active == target)
        local back = Texture2D.New(4, 4)
        assert(back:ReadPixels({x = 0, y = 0, width = 4, height = 4}, 0, 0))
        back:Apply()
        bottom = back:GetPixel(1, 0)
        top = back:GetPixel(1, 3)
        Graphics.Blit(nil, target, tint, 0)
        back:ReadPixels({x = 0, y = 0, width = 4, height = 4}, 0, 0)
        tinted = back:GetPixel(2, 2)
        local temp = RenderTexture.GetTemporary(8, 8)
        taken = RenderTexture.temporaryCount
        RenderTexture.ReleaseTemporary(temp)
        left = RenderTexture.temporaryCount
        missing = Shader.Find("No/Such/Shader") == nil
        queue = Shader.Find("UI/Default").renderQueue
    )");
    EXPECT_TRUE(Bool("bottom.b == 1 and bottom.r == 0")) << "row 0 is the bottom row";
    EXPECT_TRUE(Bool("top.r == 1 and top.b == 0"));
    EXPECT_TRUE(Bool("tinted.g == 1 and tinted.r == 0"));
    // Counted while the temporary target is still held; left is read after its release.
    EXPECT_EQ(Number("taken"), 1);
    EXPECT_EQ(Number("left"), 0);
    EXPECT_TRUE(Bool("missing"));
    EXPECT_EQ(Number("queue"), 3000);
}

// A script asking for a target past the request bound (1 GB for 16384 x 16384) gets an error,
// whether it makes one, takes a pooled one or resizes one it has.
TEST_F(GraphicsLua, RenderTextureSizesPastTheBoundRaiseAndMakeNothing) {
    struct Case {
        // An expression that must raise, placed inside a pcall, and a piece of text its message
        // must contain.
        const char* code;
        const char* error;
    };
    // Two limits apply: 8192 per side and 16777216 pixels in total. 8192 x 4096 keeps to the first
    // but has 33554432 pixels; 4096 x 4096 is exactly the total, so a height of 4097 is refused.
    const Case cases[] = {
        {"RenderTexture.New(16384, 16384)",
         "RenderTexture.New: a render texture of 16384x16384 is outside 1..8192 per side"},
        {"RenderTexture.New(8192, 4096, 0)", "exceeds the limit of 16777216 pixels"},
        {"RenderTexture.New(0, 4)", "is outside 1..8192 per side"},
        {"RenderTexture.GetTemporary(4, 9000)", "RenderTexture.GetTemporary: a render texture of 4x9000"},
        {"RenderTexture.New(4, 4).width = 100000", "RenderTexture.width: a render texture of 100000x4"},
        {"RenderTexture.New(4096, 4096).height = 4097",
         "RenderTexture.height: a render texture of 4096x4097 exceeds"},
    };
    for (const Case& c : cases) {
        // The pcall keeps the expected error inside Lua, so Run itself succeeds and the text can
        // be read from a global.
        Run(std::string("ok, message = pcall(function() ") + c.code +
            " end)\n"
            "message = tostring(message)");
        EXPECT_FALSE(Bool("ok")) << c.code;
        EXPECT_NE(String("message").find(c.error), std::string::npos) << c.code << ": " << String("message");
    }
    EXPECT_EQ(Number("RenderTexture.temporaryCount"), 0);
    // The width must shrink first: 2048 x 8192 is exactly 16777216 pixels, whereas raising the
    // height first would ask for 4096 x 8192, twice the limit.
    Run("edge = RenderTexture.New(4096, 4096, 0) edge.width = 2048 edge.height = 8192");
    EXPECT_EQ(Number("edge.width * edge.height"), 2048.0 * 8192.0) << "the bound itself may be asked for";
}

// The camera is disabled, so the picture comes from the explicit Render() call. The target is made
// active for ReadPixels and reset afterwards.
TEST_F(GraphicsLua, CameraRenderIntoATargetOnDemand) {
    Run(R"(
        local node = Node.New("Snapshot")
        local camera = node:AddComponent("Camera")
        camera.clearFlags = CameraClearFlags.SolidColor
        camera.backgroundColor = Color(1, 1, 0, 1)
        camera.enabled = false
        local target = RenderTexture.New(16, 16, 24)
        camera.targetTexture = target
        camera:Render()
        RenderTexture.active = target
        local shot = Texture2D.New(16, 16)
        shot:ReadPixels({x = 0, y = 0, width = 16, height = 16}, 0, 0)
        RenderTexture.active = nil
        pixel = shot:GetPixel(8, 8)
        width = Screen.width
    )");
    EXPECT_TRUE(Bool("pixel.r == 1 and pixel.g == 1 and pixel.b == 0"));
    // The screen keeps its width of 800 although the camera drew into a target 16 pixels wide.
    EXPECT_EQ(Number("width"), 800);
}

}  // namespace
}  // namespace engine_api_test
