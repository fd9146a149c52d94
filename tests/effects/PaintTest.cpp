// The paint canvas through the real path: the built-in brush and clear shaders, Graphics.Blit into
// the canvas target on a headless GL context, and pointer drags through the UI event system.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effects/EffectsKitTypes.h"
#include "effects/Paint.h"
#include "effects/PaintDragInput.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/RenderTexturePool.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderParser.h"
#include "engine/render/ShaderPrograms.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "engine/scene/RectTransform.h"
#include "engine/serialize/Instantiate.h"
#include "engine/serialize/NodeJson.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RawImage.h"
#include "tests/engine/render/RenderFixture.h"

namespace {

using engine::Color32;
using engine::RenderTexture;

// Strokes, clears and pointer drags are run against a Paint component, and the canvas is read back
// from the GPU to see what landed on it. MakePaint wires up the component, and the first
// Runtime::Step runs its Start, which creates the canvas and the brush and clear materials. Sizes
// set afterwards take effect at Clear, so StartedPaint does these steps in that order. Stroke
// spacing is measured with a shader that counts stamps per pixel, while looks are compared with
// golden images. The last tests reach the same component through the event system and through a
// JSON template.
const Color32 kWhite(255, 255, 255, 255);

// Test shaders that make each stamp countable: the counter adds 1 to the red of the one pixel that
// holds "_UV", over a canvas the second one wipes to black.
const char* const kCounterShaders[] = {
    R"({"name": "Test/StampCounter", "properties": [{"name": "_UV", "type": "vector", "default": [0, 0, 0, 0]}],
        "passes": [{"vertex": "vertex", "fragment": "fragment", "blend": ["One", "One"], "zWrite": false, "cull": "Off"}]}
--- vertex
in vec3 a_Position;
void main() { gl_Position = tv_MatrixMVP * vec4(a_Position, 1.0); }
--- fragment
uniform vec4 _UV;
out vec4 fragColor;
void main() {
    if (any(notEqual(floor(gl_FragCoord.xy), floor(_UV.xy * tv_ScreenParams.xy)))) {
        discard;
    }
    fragColor = vec4(1.0 / 255.0, 0.0, 0.0, 0.0);
}
)",
    R"({"name": "Test/ClearBlack", "passes": [{"vertex": "vertex", "fragment": "fragment", "zWrite": false, "cull": "Off"}]}
--- vertex
in vec3 a_Position;
void main() { gl_Position = tv_MatrixMVP * vec4(a_Position, 1.0); }
--- fragment
out vec4 fragColor;
void main() { fragColor = vec4(0.0, 0.0, 0.0, 1.0); }
)"};

// Parses the text and registers the result as a shader, showing the parser's message if that
// fails. The stroke test calls it once, before its loop, and relies on the shaders surviving each
// Runtime::Reset.
engine::Shader* DefineTestShader(const char* text) {
    engine::Shader::Definition definition;
    std::string error;
    EXPECT_TRUE(engine::ParseShaderFile(text, "test", definition, error)) << error;
    return engine::Shader::Define(std::move(definition));
}

// A soft round brush: opaque in the middle, fading to nothing at the rim.
engine::Texture2D* RoundBrush() {
    constexpr int kBrush = 16;
    engine::Texture2D* brush = engine::Texture2D::Create(kBrush, kBrush, "round brush");
    for (int y = 0; y < kBrush; ++y) {
        for (int x = 0; x < kBrush; ++x) {
            // Maps pixel centres to -1..1: column 0 gives 0.5 / 16 * 2 - 1 = -0.9375 and column 15
            // gives 0.9375, so the brush is symmetric.
            const float dx = (static_cast<float>(x) + 0.5f) / kBrush * 2.0f - 1.0f;
            const float dy = (static_cast<float>(y) + 0.5f) / kBrush * 2.0f - 1.0f;
            // Alpha is full up to two thirds of the radius, then falls in a straight line to 0 at
            // the rim. At the corner pixel the distance is about 1.33 and the product negative;
            // the clamp is needed because converting a negative float to an unsigned byte is
            // undefined.
            const float alpha = glm::clamp((1.0f - std::sqrt(dx * dx + dy * dy)) * 3.0f, 0.0f, 1.0f);
            brush->SetPixel32(x, y, Color32(255, 255, 255, static_cast<std::uint8_t>(alpha * 255.0f)));
        }
    }
    brush->Apply();
    return brush;
}

class PaintTest : public engine::test::RenderFixture {
  protected:
    // A started paint with its canvas image and camera, as content sets it up.
    Paint* MakePaint() {
        engine::Node* node = engine::Node::Create("Canvas");
        image = node->AddComponent<engine::RawImage>();
        camera = engine::Node::Create("PaintCamera")->AddComponent<engine::Camera>();
        // The canvas becomes this camera's target, so the camera must neither clear it nor draw
        // into it, or strokes would be lost as frames are rendered.
        camera->SetClearFlags(engine::CameraClearFlags::Nothing);
        camera->SetCullingMask(0);
        auto* paint = node->AddComponent<Paint>();
        paint->SetPaintCanvas(image);
        paint->camera = camera;
        return paint;
    }
    // Started on a canvas of its own size.
    Paint* StartedPaint(int width, int height) {
        Paint* paint = MakePaint();
        // Start has to run before the sizes are set, since it resets them to 576 x 1024. Clear
        // then makes the canvas in the requested size.
        engine::Runtime::Step(0.0);
        paint->SetTextureWidth(width);
        paint->SetTextureHeight(height);
        paint->Clear();
        return paint;
    }
    // Reads the whole target back and copies out row y, which must lie within 0..height - 1.
    static std::vector<Color32> Row(RenderTexture* target, int y) {
        const std::vector<Color32> all = engine::test::ReadTarget(target);
        return {all.begin() + y * target->width(), all.begin() + (y + 1) * target->width()};
    }

    // Set by MakePaint; after a second call both pointers refer to the newer paint's image and
    // camera.
    engine::RawImage* image = nullptr;
    engine::Camera* camera = nullptr;
};

TEST_F(PaintTest, TheShadersBuild) {
    for (const char* name : {"Paint/Brush", "Paint/Clear"}) {
        const engine::Shader* shader = engine::Shader::Find(name);
        ASSERT_NE(shader, nullptr) << name;
        EXPECT_TRUE(engine::ShaderPrograms::Builds(shader, 0)) << name;
    }
}

TEST_F(PaintTest, StartMakesTheDefaultCanvasShowsItAndBuildsTheBrush) {
    Paint* paint = MakePaint();
    paint->_textureWidth = 100;  // Start makes 576 x 1024 whatever was authored
    paint->_brushSize = 40.0f;
    paint->_brushColor = engine::Color(0.2f, 0.4f, 0.6f, 1.0f);
    engine::Texture2D* brush = RoundBrush();
    // Size, colour and texture are given before any brush material exists, so Start has to carry
    // them over into the one it creates.
    paint->SetBrushTexture(brush);
    engine::Runtime::Step(0.0);

    RenderTexture* canvas = paint->canvasTexture();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->width(), 576);
    EXPECT_EQ(canvas->height(), 1024);
    EXPECT_EQ(canvas->depth(), 0);
    EXPECT_TRUE(canvas->IsCreated());
    // The instance id keeps the target names of several paints apart.
    EXPECT_EQ(canvas->name(), "_renderTex" + std::to_string(paint->instanceId()));
    EXPECT_EQ(paint->textureWidth(), 576);
    EXPECT_EQ(image->texture(), canvas);
    EXPECT_EQ(camera->targetTexture(), canvas);

    engine::Material* material = paint->brushMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->shader(), engine::Shader::Find("Paint/Brush"));
    EXPECT_EQ(material->GetTexture("_BrushTex"), brush);
    EXPECT_EQ(material->GetColor("_Color"), paint->brushColor());
    EXPECT_FLOAT_EQ(material->GetFloat("_Size"), 40.0f);
    ASSERT_NE(paint->clearMaterial(), nullptr);
    EXPECT_EQ(paint->clearMaterial()->shader(), engine::Shader::Find("Paint/Clear"));
}

// Stamps are placed at start + spacing, start + 2 * spacing and so on, as long as they do not pass
// the end. With spacing 3 from 0 to 10 that gives 3, 6 and 9; the next, 12, is too far, and the
// end itself gets none. A stroke shorter than its spacing, or of no length, puts one stamp on its
// end instead. The start is left out, so segments joined end to end do not stamp the shared point
// twice.
TEST_F(PaintTest, StrokesStampEveryStepAfterTheStartUpToTheEnd) {
    const struct {
        const char* what;
        glm::vec2 start;
        glm::vec2 end;
        float spacing;
        std::vector<int> stamped;  // x of the stamped pixels in row 0
    } cases[] = {
        {"spacing 1", {0, 0}, {10, 0}, 1.0f, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"spacing 3", {0, 0}, {10, 0}, 3.0f, {3, 6, 9}},
        {"spacing 0 is a pixel", {0, 0}, {10, 0}, 0.0f, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"start equal to end", {4, 0}, {4, 0}, 1.0f, {4}},
        {"shorter than the spacing", {2, 0}, {5, 0}, 4.0f, {5}},
        {"backwards", {12, 0}, {7, 0}, 2.0f, {8, 10}},
        {"from outside", {-20, 0}, {10, 0}, 1.0f, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        // A trillion stamps, all but the canvas's few missing: only those are tried.
        {"to far away", {0, 0}, {1e12f, 0}, 1.0f, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {"past the canvas", {0, 5}, {10, 5}, 1.0f, {}},
    };
    engine::Shader* counter = DefineTestShader(kCounterShaders[0]);
    engine::Shader* black = DefineTestShader(kCounterShaders[1]);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Runtime::Reset();
        Paint* paint = MakePaint();
        // Both shaders are assigned before the Step because Start builds the materials from them.
        paint->_paintBrushShader = counter;
        paint->_clearBrushShader = black;
        engine::Runtime::Step(0.0);
        // A point at x = 3 becomes 3/16 in _UV, and the shader multiplies by 16 again to find
        // pixel 3. A width that is a power of two makes this exact, so floor() cannot slip to the
        // neighbouring pixel.
        paint->SetTextureWidth(16);
        paint->SetTextureHeight(2);
        paint->Clear();
        paint->SetBrushLerpSize(c.spacing);
        paint->LerpPaintPoint(c.start, c.end);

        std::vector<int> stamped;
        const std::vector<Color32> row = Row(paint->canvasTexture(), 0);
        for (int x = 0; x < 16; ++x) {
            // The counter adds 1/255 of red per stamp to a black canvas, so the byte read back is
            // the number of stamps on that pixel.
            EXPECT_LE(row[x].r, 1) << "x " << x << " stamped more than once";
            if (row[x].r == 1) {
                stamped.push_back(x);
            }
        }
        EXPECT_EQ(stamped, c.stamped);
    }
    // A spacing of a millionth of a pixel stops after a bounded number of stamps, and says so.
    engine::ScopedLogCapture log;
    Paint* paint = MakePaint();
    engine::Runtime::Step(0.0);
    // Ten pixels at this spacing would take ten million stamps. Unlike 0, which counts as a pixel,
    // the tiny value is used as it is, so the stamp limit has to end the stroke.
    paint->SetBrushLerpSize(1e-6f);
    paint->LerpPaintPoint({0, 0}, {10, 0});
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "stamps (brushLerpSize 1e-06) stops after 65536"));
}

TEST_F(PaintTest, PointsMapOntoTheTextureAndOnlyTheCanvasIsPainted) {
    Paint* paint = MakePaint();
    engine::Runtime::Step(0.0);
    engine::Material* material = paint->brushMaterial();
    // Free and taken textures are summed so that a temporary copy still shows up after it has been
    // handed back to the pool.
    const int pooled = engine::RenderTexturePool::freeCount() + engine::RenderTexturePool::takenCount();

    const int before = engine::Graphics::drawCallsThisFrame();
    // A point exactly on the far edge, equal to the canvas size, still counts as inside and maps
    // to 1.
    paint->PaintPoint({576.0f, 1024.0f});
    EXPECT_EQ(engine::Graphics::drawCallsThisFrame(), before + 1) << "one pass per stamp";
    EXPECT_EQ(material->GetVector("_UV"), glm::vec4(1.0f, 1.0f, 0.0f, 0.0f)) << "the far corner is painted";
    // 144 / 576 and 256 / 1024 are both 0.25. The rejected points below must leave this value in
    // the material.
    paint->PaintPoint({144.0f, 256.0f});
    EXPECT_EQ(material->GetVector("_UV"), glm::vec4(0.25f, 0.25f, 0.0f, 0.0f));
    EXPECT_EQ(engine::RenderTexturePool::freeCount() + engine::RenderTexturePool::takenCount(), pooled)
        << "a stamp blends onto the canvas it reads: no copy of it is made";

    // One point beyond the right edge, one left of the canvas, one above the top, and a NaN. Every
    // ordered comparison with NaN is false, so a test for being outside would let it through where
    // a test for being inside rejects it.
    for (const glm::vec2 outside : {glm::vec2(577.0f, 0.0f), glm::vec2(-0.5f, 10.0f),
                                    glm::vec2(10.0f, 1024.5f), glm::vec2(std::nanf(""), 10.0f)}) {
        const int drawn = engine::Graphics::drawCallsThisFrame();
        paint->PaintPoint(outside);
        EXPECT_EQ(engine::Graphics::drawCallsThisFrame(), drawn) << outside.x << ", " << outside.y;
        EXPECT_EQ(material->GetVector("_UV"), glm::vec4(0.25f, 0.25f, 0.0f, 0.0f));
    }
}

// Start has not run, so there is no canvas yet; both calls must return without drawing and without
// creating one.
TEST_F(PaintTest, NothingIsPaintedBeforeTheFirstFrame) {
    Paint* paint = MakePaint();
    const int drawn = engine::Graphics::drawCallsThisFrame();
    paint->LerpPaintPoint({0.0f, 0.0f}, {20.0f, 0.0f});
    paint->PaintPoint({5.0f, 5.0f});
    EXPECT_EQ(engine::Graphics::drawCallsThisFrame(), drawn);
    EXPECT_EQ(paint->canvasTexture(), nullptr);
}

TEST_F(PaintTest, AStampedStrokeAndAClearedCanvas) {
    Paint* paint = StartedPaint(16, 16);
    EXPECT_TRUE(engine::test::MatchesGolden("paint-cleared", 16, 16,
                                            engine::test::ReadTarget(paint->canvasTexture())));

    // Makes a second paint with its own canvas; the first stays in the scene but is not looked at
    // again.
    paint = StartedPaint(64, 64);
    paint->SetBrushTexture(RoundBrush());
    paint->SetBrushSize(12.0f);
    paint->SetBrushLerpSize(2.0f);
    paint->SetBrushColor(engine::Color(0.9f, 0.1f, 0.1f, 1.0f));
    paint->LerpPaintPoint({8.0f, 8.0f}, {56.0f, 40.0f});
    paint->SetBrushColor(engine::Color(0.1f, 0.2f, 0.9f, 0.6f));
    paint->LerpPaintPoint({56.0f, 40.0f}, {16.0f, 56.0f});
    const std::vector<Color32> pixels = engine::test::ReadTarget(paint->canvasTexture());
    EXPECT_TRUE(engine::test::MatchesGolden("paint-stroke", 64, 64, pixels));

    const Color32 onRed = pixels[24 * 64 + 32];  // the middle of the first segment
    EXPECT_GT(onRed.r, 200);
    EXPECT_LT(onRed.g, 60);
    // (36, 48) is the middle of the second segment, from (56, 40) to (16, 56). With ordinary alpha
    // blending, one stamp at 0.6 over white would leave red near 0.4 * 255 + 0.6 * 25.5 = 117, so
    // a value below 60 needs several stamps on top of each other.
    const Color32 onBlue = pixels[48 * 64 + 36];  // translucent stamps, overlapping into blue
    EXPECT_GT(onBlue.b, 200);
    EXPECT_LT(onBlue.r, 60);
    EXPECT_EQ(pixels[60 * 64 + 60], kWhite) << "untouched paper";
    EXPECT_EQ(pixels[0].a, 255) << "the canvas stays opaque";
}

TEST_F(PaintTest, ClearMakesACanvasOfTheSetSize) {
    Paint* paint = MakePaint();
    engine::Runtime::Step(0.0);
    RenderTexture* first = paint->canvasTexture();
    paint->PaintPoint({288.0f, 512.0f});
    paint->SetTextureWidth(1080);
    EXPECT_EQ(paint->canvasTexture(), first) << "the size waits for Clear";
    paint->Clear();

    RenderTexture* canvas = paint->canvasTexture();
    EXPECT_EQ(canvas->width(), 1080);
    EXPECT_EQ(canvas->height(), 1024);
    EXPECT_EQ(image->texture(), canvas);
    EXPECT_EQ(camera->targetTexture(), canvas);
    const std::vector<Color32> pixels = engine::test::ReadTarget(canvas);
    // The spot stamped before Clear, at (288, 512), indexed with the new width of 1080: nothing of
    // the old canvas is carried over.
    EXPECT_EQ(pixels[512 * 1080 + 288], kWhite);
    EXPECT_EQ(pixels.back(), kWhite);

    // Sizes no canvas may have become the nearest it may (8192 a side, 4096 x 4096 in all, the
    // aspect kept), and points map by what it became.
    struct Case {
        int width, height;
        int madeWidth, madeHeight;
        const char* warning;
    };
    // The side limit works on each side by itself, so 20000 x 10 becomes 8192 x 10. The pixel
    // limit shrinks both sides: 8192 x 8192 has 67108864 pixels, four times the 16777216 allowed,
    // so each side is halved to 4096.
    const Case cases[] = {
        {0, -5, 1, 1,
         "a canvas of 0 x -5 pixels cannot be made (a render texture of 0x-5 is outside 1..8192 "
         "per side); it is 1 x 1"},
        {20000, 10, 8192, 10, "a canvas of 20000 x 10 pixels cannot be made"},
        {8192, 8192, 4096, 4096,
         "(a render texture of 8192x8192 exceeds the limit of 16777216 pixels); it is "
         "4096 x 4096"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so a warning from an earlier one cannot satisfy the check.
        engine::ScopedLogCapture log;
        paint->SetTextureWidth(c.width);
        paint->SetTextureHeight(c.height);
        paint->Clear();
        EXPECT_EQ(paint->canvasTexture()->width(), c.madeWidth) << c.width << " x " << c.height;
        EXPECT_EQ(paint->canvasTexture()->height(), c.madeHeight) << c.width << " x " << c.height;
        // The getters report the size that was made, not the one asked for, because points are
        // divided by it.
        EXPECT_EQ(paint->textureWidth(), c.madeWidth);
        EXPECT_EQ(paint->textureHeight(), c.madeHeight);
        EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, c.warning)) << c.width << " x " << c.height;
    }
}

TEST_F(PaintTest, TheBrushFollowsItsSettersOnceMade) {
    engine::ScopedLogCapture log;
    Paint* paint = MakePaint();
    paint->SetBrushSize(300.0f);
    // The True at the end says that there is no brush material yet. Once Start has made one, the
    // same setter logs False and passes the value straight on to the material.
    EXPECT_TRUE(log->Contains(engine::LogLevel::Info, "BrushSize300MaterialTrue"));
    engine::Runtime::Step(0.0);
    paint->SetBrushSize(12.5f);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Info, "BrushSize12.5MaterialFalse"));
    EXPECT_FLOAT_EQ(paint->brushMaterial()->GetFloat("_Size"), 12.5f);

    const engine::Color green(0.0f, 1.0f, 0.0f, 0.5f);
    paint->SetBrushColor(green);
    EXPECT_EQ(paint->brushMaterial()->GetColor("_Color"), green);
    engine::Texture2D* brush = RoundBrush();
    paint->SetBrushTexture(brush);
    EXPECT_EQ(paint->brushMaterial()->GetTexture("_BrushTex"), brush);
}

TEST_F(PaintTest, PointerDragsOverTheCanvasImagePaintStrokes) {
    engine::Node* ui = engine::Node::Create("UI");
    ui->AddComponent<engine::Canvas>();
    ui->AddComponent<engine::GraphicRaycaster>();
    engine::Node::Create("EventSystem")->AddComponent<engine::EventSystem>();
    Paint* paint = MakePaint();
    auto* rect = image->node()->AddComponent<engine::RectTransform>();
    rect->SetParent(ui->transform(), false);
    // Anchors from 0 to 1 with no extra size stretch the image over its parent, so pointer
    // positions on the 64 x 64 screen cover the whole canvas.
    rect->SetAnchorMin(glm::vec2(0.0f));
    rect->SetAnchorMax(glm::vec2(1.0f));
    rect->SetSizeDelta(glm::vec2(0.0f));
    auto* input = image->node()->AddComponent<PaintDragInput>();
    // One colour per stroke, taken in order: the first drag paints red and the second blue.
    input->strokeColors = {engine::Color(1.0f, 0.0f, 0.0f, 1.0f), engine::Color(0.0f, 0.0f, 1.0f, 1.0f)};
    paint->SetBrushSize(16.0f);
    paint->SetBrushLerpSize(8.0f);
    engine::Runtime::Step(0.0);

    // Screen 64 x 64 over a 576 x 1024 canvas: a screen pixel is 9 x 16 canvas pixels.
    auto drag = [](glm::vec2 from, glm::vec2 to) {
        engine::Input::SimulateMouseDown(0, from);
        engine::Runtime::Step(1.0 / 60.0);
        for (int i = 1; i <= 4; ++i) {
            engine::Input::SimulateMouseMove(from + (to - from) * (static_cast<float>(i) / 4.0f));
            engine::Runtime::Step(1.0 / 60.0);
        }
        engine::Input::SimulateMouseUp(0, to);
        engine::Runtime::Step(1.0 / 60.0);
    };
    drag({8.0f, 16.0f}, {56.0f, 16.0f});
    drag({8.0f, 48.0f}, {56.0f, 48.0f});

    // Screen rows 16 and 48 correspond to canvas rows 256 and 768, at 16 canvas pixels per screen
    // pixel.
    const std::vector<Color32> red = Row(paint->canvasTexture(), 16 * 16);
    const std::vector<Color32> blue = Row(paint->canvasTexture(), 48 * 16);
    // Runs from canvas x 72 to 504, the press and release points at 9 canvas pixels per screen
    // pixel, sampling once per screen pixel.
    for (int x = 8 * 9; x <= 56 * 9; x += 9) {
        EXPECT_EQ(red[x], Color32(255, 0, 0, 255)) << "x " << x;
        EXPECT_EQ(blue[x], Color32(0, 0, 255, 255)) << "x " << x;
    }
    // 12 canvas pixels away from the press point is more than half the brush size of 16.
    EXPECT_EQ(red[8 * 9 - 12], kWhite) << "nothing before the press";
    EXPECT_EQ(red[56 * 9 + 12], kWhite) << "nothing beyond the release";
    // If the last point survived the release, a line would join (504, 256) to (72, 768), and its
    // middle is exactly (288, 512).
    EXPECT_EQ(Row(paint->canvasTexture(), 32 * 16)[288], kWhite) << "no stroke between the two drags";
}

// What content authors: the canvas and its input in a template, shaders and the brush by name.
TEST_F(PaintTest, ATemplateNamesItsShadersAndWiresTheCanvas) {
    // The loader finds components by type name, so the kit's types are registered before the
    // template is read.
    engine::TypeRegistry::Global().AddModule(&RegisterEffectsKitTypes);
    const char* const kBoard = R"({"format": 1, "root": {"name": "Board", "rectTransform": {},
      "components": [
        {"type": "RawImage", "id": 2},
        {"type": "Paint", "fields": {"camera": {"ref": 3}, "_paintCanvas": {"ref": 2},
                                     "_clearBrushShader": "Content/LaterBrush", "_brushSize": 24,
                                     "_brushLerpSize": 0}},
        {"type": "PaintDragInput", "fields": {"strokeColors": [[1, 0, 0], [0, 0, 1, 0.5]]}}],
      "children": [{"name": "PaintCamera", "components": [{"type": "Camera", "id": 3}]}]}})";
    engine::NodeTreeLoad board = engine::LoadNodeTree(kBoard, "board.json");
    ASSERT_TRUE(board) << board.error;
    engine::Node* copy = engine::Instantiate(*board.root);
    auto* paint = copy->GetComponent<Paint>();
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(paint->paintCanvas(), copy->GetComponent<engine::RawImage>());
    // The references were written as ids in the template; after Instantiate they must lead to the
    // copy's own image and camera, not to those of the template.
    EXPECT_EQ(paint->camera.Get(), copy->transform()->GetChild(0)->node()->GetComponent<engine::Camera>());
    EXPECT_FLOAT_EQ(paint->brushSize(), 24.0f);
    // A shader its bundle defines later is held by name until then.
    ASSERT_NE(paint->_clearBrushShader.Get(), nullptr);
    EXPECT_EQ(paint->_clearBrushShader.Get()->name(), "Content/LaterBrush");
    // One colour is written with three components and the other with four; both forms must load.
    EXPECT_EQ(copy->GetComponent<PaintDragInput>()->strokeColors.size(), 2u);

    engine::Runtime::Step(0.0);
    EXPECT_EQ(paint->_paintBrushShader.Get(), engine::Shader::Find("Paint/Brush"))
        << "the built-in by default";
    EXPECT_EQ(paint->camera.Get()->targetTexture(), paint->canvasTexture());
    // Saved after Start, so the brush shader that the template left out now appears under the name
    // of the built-in one.
    const std::string saved = engine::SaveNodeTree(*copy);
    EXPECT_NE(saved.find("\"_paintBrushShader\": \"Paint/Brush\""), std::string::npos) << saved;
}

}  // namespace
