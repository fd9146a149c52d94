/*
 * Follows text from font bytes to canvas vertices: glyphs rasterised into an atlas, the atlas's
 * packing, rich text tags, line breaking and placement, and finally the Text component. The lower
 * layers are called directly, while component tests set properties, step a frame and read the
 * renderer's vertices. Expected sizes are mostly built from the font's own advances and line
 * heights, so they hold for whatever metrics the font has. BuiltinFont() has to run before the
 * font is used, because it points Resources at the right directory.
 */
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleWriter.h"
#include "engine/assets/GlyphAtlas.h"
#include "engine/core/Log.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/TextTestSupport.h"
#include "tests/engine/ui/UiTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace engine::test {
namespace {

using ::testing::ElementsAre;

std::vector<std::uint8_t> FontFileBytes() {
    // Binary mode and stream-buffer iterators keep the bytes exact; formatted reading would drop
    // whitespace bytes. A file that can't be opened gives an empty vector, not an error.
    std::ifstream in(std::string(TV_BUILTIN_RESOURCES_DIR) + "/Fonts/wqy-microhei.ttc", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Coverage of the atlas inside a glyph's uv rectangle.
int CoveredTexels(const Font& font, glm::vec2 uvMin, glm::vec2 uvMax) {
    const Texture2D& atlas = *font.texture();
    int covered = 0;
    // Uv coordinates are scaled to texels and the upper bound is excluded: 0.25 to 0.5 in an atlas
    // 512 wide covers columns 128 to 255. An empty rectangle runs no iterations and counts zero.
    for (int y = static_cast<int>(uvMin.y * atlas.height()); y < static_cast<int>(uvMax.y * atlas.height());
         ++y) {
        for (int x = static_cast<int>(uvMin.x * atlas.width()); x < static_cast<int>(uvMax.x * atlas.width());
             ++x) {
            // Only texels more than half covered count, so faint antialiased edges can't pass for
            // a drawn glyph.
            covered += atlas.GetPixel32(x, y).a > 128 ? 1 : 0;
        }
    }
    return covered;
}

class FontTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        font = BuiltinFont();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the font
        // without checking it again.
        ASSERT_NE(font, nullptr) << "built-in font missing from " << TV_BUILTIN_RESOURCES_DIR;
    }
    Font* font = nullptr;
};

TEST_F(FontTest, BuiltinFontRasterisesCjkAndLatinIntoItsAtlas) {
    EXPECT_TRUE(font->HasCharacter(U'正'));
    EXPECT_TRUE(font->HasCharacter(U'A'));
    for (char32_t code : {U'正', U'A', U'g'}) {
        CharacterInfo info;
        ASSERT_TRUE(font->GetCharacterInfo(code, info, 32));
        EXPECT_GT(info.advance, 0.0f);
        EXPECT_GT(info.maxX, info.minX);
        // Metrics alone could be right for a blank glyph, so this looks for actual ink in the
        // atlas at the reported uv rectangle.
        EXPECT_GT(CoveredTexels(*font, info.uvBottomLeft, info.uvTopRight), 10);
    }
    CharacterInfo g;
    font->GetCharacterInfo(U'g', g, 32);
    EXPECT_LT(g.minY, 0);  // the descender hangs below the baseline
    CharacterInfo wide, narrow;
    font->GetCharacterInfo(U'正', wide, 32);
    font->GetCharacterInfo(U'i', narrow, 32);
    EXPECT_GT(wide.advance, narrow.advance * 1.5f);
    // A newline has no glyph to describe. The variable g is just a place for the output here.
    EXPECT_FALSE(font->GetCharacterInfo(U'\n', g, 32));
    EXPECT_GT(font->LineHeight(32), font->Ascent(32));
    EXPECT_FLOAT_EQ(font->Advance(U'正', 32), wide.advance);
    // Not strictly greater, since a bold style may leave a glyph's advance unchanged.
    EXPECT_GE(font->Advance(U'W', 32, FontStyle::Bold), font->Advance(U'W', 32));
}

TEST_F(FontTest, UnreadableFontBytesAreRefusedEverywhere) {
    std::string error;
    EXPECT_EQ(Font::FromBytes("junk", {1, 2, 3, 4}, error), nullptr);
    EXPECT_THAT(error, ::testing::HasSubstr("not a font file"));

    AssetBundleWriter writer("fonts");
    const std::vector<std::uint8_t> good = FontFileBytes();
    const std::vector<std::uint8_t> bad = {'n', 'o', 't'};
    ASSERT_TRUE(writer.AddFont("ui/Title.ttc", good));
    // The writer takes the bytes as they are, so the broken font gets into the bundle and is
    // detected when it is loaded.
    ASSERT_TRUE(writer.AddFont("ui/Broken.ttf", bad));
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(writer.Write(bytes, error)) << error;
    AssetBundle* bundle = AssetBundle::LoadFromMemory(bytes);
    ASSERT_NE(bundle, nullptr);
    Font* title = bundle->LoadAsset<Font>("Title", AssetType::Font);
    ASSERT_NE(title, nullptr);
    // The asset was added as "Title.ttc" and asked for as "Title", yet its name is lower case, as
    // is the path in the log message checked below.
    EXPECT_EQ(title->name(), "title");
    EXPECT_TRUE(title->HasCharacter(U'游'));
    ScopedLogCapture capture;
    EXPECT_EQ(bundle->LoadAsset("Broken", AssetType::Font), nullptr);
    EXPECT_TRUE(capture->Contains("\"ui/broken.ttf\""));
    bundle->Unload(true);
}

TEST(GlyphAtlasTest, GrowsKeepingPlacesThenRefusesWhenFull) {
    GlyphAtlas atlas("atlas");
    // Fully opaque, so a single texel read at a block's corner shows whether its pixels are there.
    const std::vector<std::uint8_t> block(200 * 200, 255);
    std::vector<GlyphAtlas::Place> places;
    GlyphAtlas::Place place;
    std::uint64_t generation = atlas.generation();
    int grown = 0;
    // The loop ends when Add refuses, which happens once the atlas is at its largest and no
    // further block fits.
    while (atlas.Add(200, 200, block, 200, place)) {
        places.push_back(place);
        // A changed generation marks a growth of the texture. Places handed out earlier are kept
        // in the list to be checked against the final atlas.
        if (atlas.generation() != generation) {
            generation = atlas.generation();
            ++grown;
        }
    }
    EXPECT_EQ(atlas.width(), GlyphAtlas::kMaxSize);
    EXPECT_EQ(atlas.height(), GlyphAtlas::kMaxSize);
    EXPECT_EQ(grown, 4);             // 512x512 -> 512x1024 -> 1024x1024 -> 1024x2048 -> 2048x2048
    // A side of 2048 holds 2048 / 201 = 10 whole cells, so 10 * 10 blocks fit.
    EXPECT_EQ(places.size(), 100u);  // ten 201-pixel cells a side
    for (std::size_t i = 0; i < places.size(); ++i) {
        EXPECT_EQ(atlas.texture()->GetPixel32(places[i].x, places[i].y).a, 255);
        for (std::size_t j = i + 1; j < places.size(); ++j) {
            // Two squares of side 200 are disjoint as soon as their corners lie 200 or more apart
            // on one axis; being close on the other doesn't matter.
            const bool apart =
                std::abs(places[i].x - places[j].x) >= 200 || std::abs(places[i].y - places[j].y) >= 200;
            ASSERT_TRUE(apart) << i << " overlaps " << j;
        }
    }
    // Clearing must both wipe the old pixels and give back the space, so that a block fits again
    // in an atlas that was full.
    atlas.Clear();
    EXPECT_EQ(atlas.texture()->GetPixel32(places[0].x, places[0].y).a, 0);
    EXPECT_TRUE(atlas.Add(200, 200, block, 200, place));
}

struct ColorCase {
    const char* value;
    bool ok;
    // Not looked at when ok is false, so refused values leave it empty.
    Color expected;
};

TEST(RichTextTest, ColourValues) {
    // In the short forms each digit is doubled, so the 8 in "#0f08" becomes 0x88 = 136. Four
    // digits always include alpha: "#ff00" is opaque-looking yellow with alpha 0, not red and
    // green bytes. Five digits match no form and are refused.
    const ColorCase cases[] = {
        {"#ff0000", true, Color(1, 0, 0, 1)},
        {"#00ff0080", true, Color(0, 1, 0, 128.0f / 255.0f)},
        {"#fff", true, Color(1, 1, 1, 1)},
        {"#0f08", true, Color(0, 1, 0, 136.0f / 255.0f)},
        {"red", true, Color(1, 0, 0, 1)},
        {"#ff00", true, Color(1, 1, 0, 0)},
        {"#ff000", false, {}},
        {"#gg0000", false, {}},
        {"", false, {}},
        {"reddish", false, {}},
    };
    for (const ColorCase& c : cases) {
        SCOPED_TRACE(c.value);
        Color out;
        EXPECT_EQ(RichText::ParseColor(c.value, out), c.ok);
        if (c.ok) {
            EXPECT_TRUE(Approximately(out, c.expected));
        }
    }
}

TEST(RichTextTest, TagsStyleTheirRunsAndBadTagsStayLiteral) {
    // Closing a tag returns to the state before it: d is neither blue nor bold, and e is back at
    // size 20. By the last closing tag nothing is open any more, so its four characters come out
    // as text.
    const auto chars = RichText::Parse("a<b>b<color=#0000ff>c</color></b><size=40>d</size><i>e</i></b>", true,
                                       20, FontStyle::Normal);
    std::u32string codes;
    for (const StyledChar& c : chars) {
        codes.push_back(c.code);
    }
    EXPECT_EQ(codes, U"abcde</b>");  // the stray closing tag is text
    EXPECT_EQ(chars[1].style, FontStyle::Bold);
    EXPECT_TRUE(chars[2].hasColor);
    EXPECT_EQ(chars[2].color, Color(0, 0, 1, 1));
    EXPECT_EQ(chars[2].style, FontStyle::Bold);
    EXPECT_FALSE(chars[3].hasColor);
    EXPECT_EQ(chars[3].size, 40);
    EXPECT_EQ(chars[4].style, FontStyle::Italic);
    EXPECT_EQ(chars[4].size, 20);
    for (const char* literal : {"<color=#zz>x", "<size=0>x", "<b=1>x", "<colour=red>x", "<>x"}) {
        SCOPED_TRACE(literal);
        // A rejected tag must keep all its characters. These strings are ASCII, so their byte
        // length equals the number of characters parsed.
        EXPECT_EQ(RichText::Parse(literal, true, 20, FontStyle::Normal).size(),
                  std::string_view(literal).size());
    }
    // With rich text off, nothing is interpreted: 3 + 1 + 4 characters remain.
    EXPECT_EQ(RichText::Parse("<b>x</b>", false, 20, FontStyle::Normal).size(), 8u);
}

class TextLayoutTest : public FontTest {
  protected:
    TextSettings Settings(int size = 20) const {
        TextSettings s;
        s.font = font;
        s.fontSize = size;
        return s;
    }
    std::vector<std::u32string> Lines(std::string_view text, float width, const TextSettings& s) const {
        std::vector<std::u32string> out;
        for (const TextLine& line : TextGenerator::Lines(text, s, width)) {
            // Keeps just the characters of each line, so that a break can be compared as plain
            // strings, trailing spaces included.
            out.push_back(line.glyphs);
        }
        return out;
    }
};

TEST_F(TextLayoutTest, WidthsComeFromTheFontsAdvances) {
    const TextSettings s = Settings();
    const float expected = font->Advance(U'W', 20) + font->Advance(U'i', 20) + font->Advance(U'正', 20);
    EXPECT_FLOAT_EQ(TextGenerator::PreferredWidth("Wi正", s), expected);
    // Tags take no width: the sum is the same as for the bare characters.
    EXPECT_FLOAT_EQ(TextGenerator::PreferredWidth("<color=red>Wi</color>正", s), expected);
    EXPECT_FLOAT_EQ(TextGenerator::PreferredHeight("a\nb", s, 0), 2.0f * font->LineHeight(20));
    TextSettings spaced = s;
    spaced.lineSpacing = 1.5f;
    // Spacing scales the height of both lines: 2 * 1.5 = 3 line heights.
    EXPECT_FLOAT_EQ(TextGenerator::PreferredHeight("a\nb", spaced, 0), 3.0f * font->LineHeight(20));
    // A larger <size> makes its line taller.
    EXPECT_FLOAT_EQ(TextGenerator::PreferredHeight("a<size=40>b</size>", s, 0), font->LineHeight(40));
}

TEST_F(TextLayoutTest, LatinBreaksAtSpacesCjkAnywhereAndPunctuationHolds) {
    const TextSettings s = Settings();
    const float wide = font->Advance(U'正', 20);
    const float word = TextGenerator::PreferredWidth("hello", s);
    // The space stays at the end of the line it follows, so the next line starts directly with a
    // word.
    EXPECT_THAT(Lines("hello world again", word * 1.5f, s), ElementsAre(U"hello ", U"world ", U"again"));
    EXPECT_THAT(Lines("正在准备游戏", wide * 2.5f, s), ElementsAre(U"正在", U"准备", U"游戏"));
    // The comma may not start a line: it goes down with the character before it.
    EXPECT_THAT(Lines("你好，世界", wide * 2.2f, s), ElementsAre(U"你", U"好，", U"世界"));
    // An opening bracket may not end one.
    EXPECT_THAT(Lines("一「二」", wide * 3.2f, s), ElementsAre(U"一", U"「二」"));
    // Longer than the line: breaks between characters.
    EXPECT_EQ(Lines("abcdefghijklmnop", word, s).size(), 4u);
    TextSettings overflow = s;
    overflow.horizontalOverflow = HorizontalWrapMode::Overflow;
    EXPECT_EQ(Lines("hello world again", word, overflow).size(), 1u);
}

TEST_F(TextLayoutTest, AlignmentTruncationAndBestFit) {
    TextSettings s = Settings();
    const Rect rect(0, 0, 200, 100);
    s.alignment = TextAnchor::MiddleCenter;
    const TextLayout centred = TextGenerator::Generate("正", s, rect);
    ASSERT_EQ(centred.glyphs.size(), 1u);
    // The tolerance allows for a glyph's ink not being exactly centred within its advance and line
    // height.
    EXPECT_NEAR(centred.glyphs[0].box.center().x, 100.0f, 2.0f);
    EXPECT_NEAR(centred.glyphs[0].box.center().y, 50.0f, 4.0f);
    s.alignment = TextAnchor::LowerRight;
    const TextLayout corner = TextGenerator::Generate("正", s, rect);
    EXPECT_NEAR(corner.glyphs[0].box.xMax(), 200.0f, 2.0f);
    // A small yMin means the bottom here: y grows upwards in the rect.
    EXPECT_LT(corner.glyphs[0].box.yMin(), 10.0f);

    // Four lines, three fit.
    s.alignment = TextAnchor::UpperLeft;
    // The half line left over is not enough for a fourth line, so truncation drops the whole of
    // it.
    const Rect three(0, 0, 200, 3.5f * font->LineHeight(20));
    EXPECT_EQ(TextGenerator::Generate("a\nb\nc\nd", s, three).glyphs.size(), 3u);
    s.verticalOverflow = VerticalWrapMode::Overflow;
    EXPECT_EQ(TextGenerator::Generate("a\nb\nc\nd", s, three).glyphs.size(), 4u);

    s.resizeTextForBestFit = true;
    s.resizeTextMinSize = 4;
    s.resizeTextMaxSize = 60;
    const char* text = "the quick brown fox jumps over the lazy dog 正在准备游戏";
    const Rect box(0, 0, 180, 80);
    const TextLayout fit = TextGenerator::Generate(text, s, box);
    // Strictly between the limits, so the size was found by fitting and not simply clamped to the
    // minimum or maximum.
    EXPECT_GT(fit.fontSize, 4);
    EXPECT_LT(fit.fontSize, 60);
    // Measures the same text and width at a chosen size. The settings are copied, so each call
    // changes nothing but that size.
    auto height = [&](int size) {
        TextSettings at = s;
        at.fontSize = size;
        return TextGenerator::PreferredHeight(text, at, box.width);
    };
    EXPECT_LE(height(fit.fontSize), box.height);
    // Together with the line above, this proves the chosen size is the largest that fits: one step
    // more overflows the box.
    EXPECT_GT(height(fit.fontSize + 1), box.height);
    for (const TextGlyph& glyph : fit.glyphs) {
        EXPECT_GE(glyph.box.yMin(), box.yMin() - fit.fontSize * 0.5f);
    }
}

TEST_F(TextLayoutTest, GlyphsSitOnWholePixels) {
    TextSettings s = Settings(17);
    // Scale, origin and rect all have values that put unrounded glyphs between pixels. A box
    // starting at x = 0.25 would be fine, for example, since (0.25 + 0.25) * 2 = 1.
    s.scaleFactor = 2.0f;
    s.pixelOrigin = glm::vec2(0.25f, 0.75f);
    for (const TextGlyph& glyph : TextGenerator::Generate("Ag正", s, Rect(0.1f, 0.2f, 300, 50)).glyphs) {
        const glm::vec2 device = (glyph.box.min() + s.pixelOrigin) * 2.0f;
        EXPECT_NEAR(device.x, std::round(device.x), 1e-3f);
        EXPECT_NEAR(device.y, std::round(device.y), 1e-3f);
    }
}

class TextComponentTest : public UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        font = BuiltinFont();
        ASSERT_NE(font, nullptr);
    }
    Font* font = nullptr;
};

TEST_F(TextComponentTest, RichColourRunsReachTheVerticesWithAtlasCoordinates) {
    RectTransform* rect = MakeRect(canvasNode, "label", {0, 0}, {0, 0}, {300, 40}, {0, 0}, {0, 0});
    auto* text = rect->node()->AddComponent<Text>();
    text->SetFontSize(24);
    text->SetColor(Color(1, 1, 1, 0.5f));
    text->SetText("a<color=#ff0000>b</color><color=#00ff0080>c</color>");
    Step();
    EXPECT_EQ(text->fontAsset(), font);
    EXPECT_EQ(text->mainTexture(), font->texture());
    ASSERT_THAT(text->glyphs(), ElementsAre(U'a', U'b', U'c'));
    const auto& v = text->canvasRenderer()->vertices();
    // Four vertices per glyph, so glyph q starts at index q * 4; its first and third vertices are
    // opposite corners.
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[0].color, Color(1, 1, 1, 0.5f));
    // A tag's colour replaces the label's colour, alpha included: this run is opaque although the
    // label has alpha 0.5. Text outside the tags keeps the label's own.
    EXPECT_EQ(v[4].color, Color(1, 0, 0, 1));
    EXPECT_TRUE(Approximately(v[8].color, Color(0, 1, 0, 128.0f / 255.0f)));
    for (int q = 0; q < 3; ++q) {
        EXPECT_GT(CoveredTexels(*font, v[q * 4].uv0, v[q * 4 + 2].uv0), 10) << "quad " << q;
    }
}

TEST_F(TextComponentTest, NamedFontsResolveAndUnknownOnesFallBackToTheBuiltIn) {
    RectTransform* rect = MakeRect(canvasNode, "label", {0, 0}, {0, 0}, {300, 40});
    auto* text = rect->node()->AddComponent<Text>();
    EXPECT_EQ(text->font(), "Arial");
    EXPECT_EQ(text->fontAsset(), font);
    // In place before the name is set, so the warning is caught whether the font is resolved at
    // once or on first use.
    ScopedLogCapture capture;
    text->SetFont("NoSuchFont");
    EXPECT_EQ(text->fontAsset(), font);
    EXPECT_TRUE(capture->Contains("no font named 'NoSuchFont'"));
    std::string error;
    Font* own = AssetRegistry::Adopt(Font::FromBytes("Own", FontFileBytes(), error));
    text->SetFontAsset(own);
    text->SetText("x");
    Step();
    EXPECT_EQ(text->mainTexture(), own->texture());
}

TEST_F(TextComponentTest, LabelsRasteriseAtTheCanvasScale) {
    RectTransform* rect = MakeRect(canvasNode, "label", {0, 0}, {0, 0}, {300, 40}, {0, 0}, {0, 0});
    auto* text = rect->node()->AddComponent<Text>();
    text->SetFontSize(20);
    text->SetText("W");
    Step();
    const float width =
        text->canvasRenderer()->vertices()[2].position.x - text->canvasRenderer()->vertices()[0].position.x;
    canvas->SetScaleFactor(2.0f);
    Step();
    const auto& v = text->canvasRenderer()->vertices();
    // Rasterised at 40 pixels, placed in units of half a pixel: about as wide in units, twice as sharp.
    EXPECT_NEAR(v[2].position.x - v[0].position.x, width, 1.0f);
    CharacterInfo info;
    ASSERT_TRUE(font->GetCharacterInfo(U'W', info, 40));
    // The quad's uv span equals that of the 40-pixel glyph, which shows that size 20 was
    // multiplied by the canvas scale of 2 before rasterising.
    EXPECT_NEAR(v[2].uv0.x - v[0].uv0.x, info.uvTopRight.x - info.uvBottomLeft.x, 1e-6f);
}

TEST_F(TextComponentTest, AnAtlasRebuildRebuildsTheLabelsOfThatFont) {
    RectTransform* rect = MakeRect(canvasNode, "label", {0, 0}, {0, 0}, {300, 40});
    auto* text = rect->node()->AddComponent<Text>();
    text->SetText("ok");
    Step();
    const int version = text->canvasRenderer()->meshVersion();
    // Glyphs this large fill even the largest atlas and make it start again.
    CharacterInfo info;
    const std::uint64_t generation = font->atlasGeneration();
    // Each round asks for a new character, since one already in the atlas would take no more
    // space. The loop stops at the first change of generation.
    for (char32_t c = U'一'; font->atlasGeneration() == generation; ++c) {
        font->GetCharacterInfo(c, info, Font::kMaxPixelSize);
    }
    Step();
    // The label's text never changed, so a newer mesh can only come from the atlas having changed
    // under its uv coordinates.
    EXPECT_GT(text->canvasRenderer()->meshVersion(), version);
}

}  // namespace
}  // namespace engine::test
