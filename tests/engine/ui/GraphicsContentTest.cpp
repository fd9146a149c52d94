/*
 * Checks the geometry and measurements behind images and text, first on plain functions and then
 * through components on a canvas or loaded from JSON. The image_mesh functions write quads into a
 * VertexHelper, whose area, vertex count and corners are compared with values worked out by hand.
 * Component tests run a Step before reading vertices from the canvas renderer.
 */
#include "engine/assets/Texture2D.h"
#include "engine/core/Log.h"
#include "engine/serialize/NodeJson.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypes.h"
#include "tests/engine/ui/UiTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace engine::test {
namespace {

using ::testing::ElementsAre;

// Sum of triangle areas, counted positive for the clockwise winding UI meshes use.
float MeshArea(const VertexHelper& vh) {
    float area = 0.0f;
    const auto& v = vh.vertices();
    const auto& i = vh.indices();
    // Stops before an incomplete triple, and an empty mesh gives an area of 0.
    for (std::size_t k = 0; k + 2 < i.size(); k += 3) {
        const glm::vec3 a = v[static_cast<std::size_t>(i[k])].position,
                        b = v[static_cast<std::size_t>(i[k + 1])].position,
                        c = v[static_cast<std::size_t>(i[k + 2])].position;
        // The cross product is negative for clockwise corners, hence the subtraction: (0,0),
        // (0,1), (1,0) adds +0.5. Overlapping triangles count twice and reversed ones subtract, so
        // either shows up as a wrong total.
        area -= 0.5f * ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));  // positive when clockwise
    }
    return area;
}

struct FillCase {
    const char* name;
    Image::FillMethod method;
    float amount;
    // What the number selects depends on the method: 1 is the top for Vertical and the right for
    // Horizontal.
    int origin;
    float expectedArea;  // of a 100 x 100 rect
};

TEST(ImageMeshTest, FilledAreasFollowTheFillAmount) {
    const FillCase cases[] = {
        {"horizontal half", Image::FillMethod::Horizontal, 0.5f, 0, 5000},
        {"vertical from top, a fifth", Image::FillMethod::Vertical, 0.2f, 1, 2000},
        {"radial 360 quarter", Image::FillMethod::Radial360, 0.25f, 0, 2500},
        {"radial 360 whole", Image::FillMethod::Radial360, 1.0f, 2, 10000},
        {"radial 360 one eighth", Image::FillMethod::Radial360, 0.125f, 1, 1250},
        {"radial 180 half", Image::FillMethod::Radial180, 0.5f, 0, 5000},
        {"radial 90 half (diagonal)", Image::FillMethod::Radial90, 0.5f, 0, 5000},
        {"nothing", Image::FillMethod::Radial360, 0.0f, 0, 0},
    };
    image_mesh::Source source;
    source.rect = Rect(-50, -50, 100, 100);
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The direction may change which part is kept but not how much, so both must give the same
        // area.
        for (bool clockwise : {true, false}) {
            VertexHelper vh;
            image_mesh::Filled(source, c.method, c.amount, c.origin, clockwise, vh);
            EXPECT_NEAR(MeshArea(vh), c.expectedArea, 0.5f);
        }
    }
    // Horizontal from the right keeps the right part, with the matching uv.
    VertexHelper vh;
    // The rect runs from x = -50 to 50, so its right quarter starts at 50 - 25 = 25, and at 1 -
    // 0.25 = 0.75 in the texture.
    image_mesh::Filled(source, Image::FillMethod::Horizontal, 0.25f, 1, true, vh);
    EXPECT_FLOAT_EQ(vh.vertices()[0].position.x, 25.0f);
    EXPECT_FLOAT_EQ(vh.vertices()[0].uv0.x, 0.75f);
}

TEST(ImageMeshTest, SlicedKeepsBordersAndTiledRepeats) {
    image_mesh::Source source;
    source.rect = Rect(0, 0, 100, 40);
    source.border = glm::vec4(10, 10, 10, 10);
    source.uvBorder = glm::vec4(0.25f);
    VertexHelper vh;
    image_mesh::Sliced(source, true, vh);
    // Three columns by three rows of quads with four vertices each. Leaving out the centre makes
    // it eight quads.
    EXPECT_EQ(vh.currentVertCount(), 9 * 4);
    // Quads are laid out column by column, so vertex 4 opens the middle row of the left column.
    EXPECT_FLOAT_EQ(vh.vertices()[4].position.y,
                    10.0f);  // second quad of the first column starts at the border
    EXPECT_FLOAT_EQ(vh.vertices()[4].uv0.y, 0.25f);
    vh.Clear();
    image_mesh::Sliced(source, false, vh);
    EXPECT_EQ(vh.currentVertCount(), 8 * 4);
    vh.Clear();
    source.tileSize = glm::vec2(30, 30);
    image_mesh::Tiled(source, vh);
    EXPECT_EQ(vh.currentVertCount(), 4 * 2 * 4);  // 4 columns (last cut to 10), 2 rows (last cut to 10)
    // The full 100 x 40 again, so the tiles add up without gaps or overlaps.
    EXPECT_NEAR(MeshArea(vh), 4000.0f, 1e-2f);
    // The second vertex from the end is the far corner of the last tile, which is 10 of 30 wide,
    // so its u stops at a third.
    EXPECT_NEAR(vh.vertices()[vh.currentVertCount() - 2].uv0.x, 1.0f / 3.0f,
                1e-5f);  // the cut tile's uv is cut too
}

class ImageComponentTest : public UiFixture {};

TEST_F(ImageComponentTest, NativeSizeAndPreserveAspectUseTheSprite) {
    Texture2D texture(64, 32, "tex");
    Sprite sprite(&texture, Rect(0, 0, 64, 32), {0.5f, 0.5f}, 100.0f, glm::vec4(0.0f), "sprite");
    Image* image = MakeBox(canvasNode, "img", {0, 0}, {10, 10});
    image->SetSprite(&sprite);
    image->SetNativeSize();
    EXPECT_EQ(image->rectTransform()->sizeDelta(), glm::vec2(64, 32));
    EXPECT_EQ(image->preferredWidth(), 64.0f);
    image->rectTransform()->SetSizeDelta({100, 100});
    image->rectTransform()->SetPivot({0.5f, 0.5f});
    // The sprite is twice as wide as high. The width of 100 is kept and the height becomes 50, so
    // with a centred pivot y runs from -25 to 25.
    image->SetPreserveAspect(true);
    Step();
    const auto& v = image->canvasRenderer()->vertices();
    // An assertion that stops the test, because the lines below index into the vertices.
    ASSERT_EQ(v.size(), 4u);
    EXPECT_FLOAT_EQ(v[0].position.y, -25.0f);  // 100 x 50 centred in 100 x 100, placed by the pivot
    EXPECT_FLOAT_EQ(v[2].position.y, 25.0f);
    EXPECT_FLOAT_EQ(v[2].position.x, 50.0f);
    EXPECT_EQ(image->mainTexture(), &texture);
}

TEST(TextMetricTest, WidthsLinesAndRichText) {
    TextSettings s;
    s.fontSize = 20;
    EXPECT_FLOAT_EQ(TextGenerator::PreferredWidth("abc", s), 30.0f);
    EXPECT_FLOAT_EQ(TextGenerator::PreferredWidth("正在准备游戏", s), 120.0f);
    EXPECT_FLOAT_EQ(TextGenerator::PreferredWidth("<color=#ff0000>ab</color>c", s), 30.0f);
    s.richText = false;
    EXPECT_FLOAT_EQ(TextGenerator::PreferredWidth("<b>", s), 30.0f);
    s.richText = true;
    EXPECT_FLOAT_EQ(TextGenerator::PreferredWidth("<notatag>", s), 90.0f);
    EXPECT_FLOAT_EQ(TextGenerator::PreferredWidth("ab\nabcd", s), 40.0f);
    EXPECT_FLOAT_EQ(TextGenerator::PreferredHeight("ab\nabcd", s, 0), 40.0f);
    EXPECT_FLOAT_EQ(TextGenerator::PreferredHeight("", s, 0), 0.0f);

    // Wrapping at 50: words move whole, long words break, wide characters break anywhere.
    auto lines = [&](std::string_view text) {
        std::vector<std::u32string> out;
        for (const TextLine& line : TextGenerator::Lines(text, s, 50.0f)) {
            out.push_back(line.glyphs);
        }
        return out;
    };
    // The space at the end of "ab cd " doesn't count against the width: the five glyphs before it
    // fill exactly 50. Two Chinese characters take 40 and a third would need 60.
    EXPECT_THAT(lines("ab cd ef"), ElementsAre(U"ab cd ", U"ef"));
    EXPECT_THAT(lines("abcdefgh"), ElementsAre(U"abcde", U"fgh"));
    EXPECT_THAT(lines("正在准备游戏"), ElementsAre(U"正在", U"准备", U"游戏"));
    // The byte 0xFF can't occur in UTF-8, so it decodes to the replacement character and the text
    // before it is kept.
    EXPECT_EQ(TextGenerator::Decode("a\xff"), std::u32string(U"a\uFFFD"));
}

TEST_F(ImageComponentTest, TextQuadsFollowAlignmentAndTruncation) {
    RectTransform* rect = MakeRect(canvasNode, "label", {0, 0}, {0, 0}, {100, 30}, {0, 0}, {0, 0});
    auto* text = rect->node()->AddComponent<Text>();
    text->SetFontSize(10);
    text->SetText("ab\ncd\nef\ngh");  // four lines of 10, only three fit in 30
    // At size 10 a letter is 5 wide, so "ab" covers x = 90 to 100 and "b", whose quad starts at
    // vertex 4, begins at 95.
    text->SetAlignment(TextAnchor::UpperRight);
    Step();
    EXPECT_THAT(text->glyphs(), ElementsAre(U'a', U'b', U'c', U'd', U'e', U'f'));
    const auto& v = text->canvasRenderer()->vertices();
    EXPECT_FLOAT_EQ(v[4].position.x, 95.0f);  // "b" ends at the right edge
    EXPECT_FLOAT_EQ(v[2].position.y, 30.0f);  // first line at the top
    // The preferred height counts all four lines, including the one cut off.
    EXPECT_FLOAT_EQ(text->preferredHeight(), 40.0f);
}

TEST_F(ImageComponentTest, UiComponentsLoadFromNodeTemplates) {
    const char* json = R"({"format": 1, "root": {"name": "panel", "rectTransform": {"sizeDelta": [200, 20]},
        "components": [
            {"type": "Image", "fields": {"color": [1, 0, 0], "type": "Filled", "fillAmount": 0.5, "raycastTarget": false}},
            {"type": "Slider", "fields": {"minValue": 0, "maxValue": 10, "wholeNumbers": true, "value": 7.4}}
        ]}})";
    NodeTreeLoad load = LoadNodeTree(json, "test");
    ASSERT_TRUE(load) << load.error;
    auto* image = load.root->GetComponent<Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->color(), Color::red());
    EXPECT_FALSE(image->raycastTarget());
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.5f);
    auto* slider = load.root->GetComponent<Slider>();
    ASSERT_NE(slider, nullptr);
    // The loaded 7.4 goes through the whole-number rule and becomes 7.
    EXPECT_EQ(slider->value(), 7.0f);
    const std::string saved = SaveNodeTree(*load.root);
    EXPECT_NE(saved.find("\"fillAmount\": 0.5"), std::string::npos) << saved;
    // The capture must exist before the failing load, or the error would not be recorded.
    ScopedLogCapture capture;
    EXPECT_FALSE(LoadNodeTree(
        R"({"format": 1, "root": {"components": [{"type": "Image", "fields": {"type": "Round"}}]}})", "bad"));
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "Filled"));  // the error lists the valid names
}

}  // namespace
}  // namespace engine::test
