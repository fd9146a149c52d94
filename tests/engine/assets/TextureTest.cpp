/*
 * Exercises Texture2D and the image codec beneath it: decoding and encoding, size limits,
 * addressing outside the picture, block access and filtering. Most images come from MakePng, whose
 * pixels follow Pattern(x, y), so a moved or flipped pixel shows up as a wrong colour. Textures
 * belong to their test, but the codec's limits are static and must be put back after a change.
 */
#include "AssetTestSupport.h"

#include "engine/assets/ImageCodec.h"
#include "engine/assets/Texture2D.h"

#include <gtest/gtest.h>

namespace {

using assets_test::MakePng;
using assets_test::Pattern;
using engine::Color32;
using engine::ImageCodec;
using engine::Texture2D;

TEST(Texture2DTest, PngRoundTripKeepsEveryPixelAndBottomUpRows) {
    Texture2D texture(2, 2);
    ASSERT_TRUE(texture.LoadImage(MakePng(5, 3)));
    ASSERT_EQ(texture.width(), 5);
    ASSERT_EQ(texture.height(), 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(texture.GetPixel32(x, y), Pattern(x, y)) << x << "," << y;
        }
    }
    // The file's first row is the top of the picture: decoding it alone must land at y = height - 1.
    engine::DecodedImage image;
    std::string error;
    ASSERT_TRUE(engine::ImageCodec::Decode(texture.EncodeToPNG(), image, error)) << error;
    // Decoded pixels start at the bottom left, so index 0 is (0, 0) even though a PNG stores its
    // top row first.
    EXPECT_EQ(image.pixels[0], Pattern(0, 0));

    Texture2D again(1, 1);
    ASSERT_TRUE(again.LoadImage(texture.EncodeToPNG()));
    EXPECT_EQ(again.GetPixels32(), texture.GetPixels32());
}

TEST(Texture2DTest, FormatComesFromTheBytesNotTheName) {
    // A PNG saved under a ".jpg" name (the advert cache does this) still decodes.
    assets_test::TempDir dir;
    dir.Write("advert.jpg", MakePng(4, 4));
    const auto bytes = assets_test::ReadBytes(dir.File("advert.jpg"));
    EXPECT_EQ(engine::ImageCodec::DetectFormat(bytes), engine::ImageFormat::Png);
    Texture2D texture(64, 64);
    ASSERT_TRUE(texture.LoadImage(bytes));
    EXPECT_EQ(texture.width(), 4);
    EXPECT_EQ(texture.GetPixel32(3, 2), Pattern(3, 2));

    // The four leading bytes of a JPEG are enough for detection, with no image behind them.
    const std::vector<std::uint8_t> jpegMagic = {0xFF, 0xD8, 0xFF, 0xE0};
    EXPECT_EQ(engine::ImageCodec::DetectFormat(jpegMagic), engine::ImageFormat::Jpeg);
}

TEST(Texture2DTest, UnreadableBytesLeaveTheTextureUnchanged) {
    auto png = MakePng(8, 8);
    const std::vector<std::vector<std::uint8_t>> cases = {
        {},
        {'h', 'e', 'l', 'l', 'o'},
        std::vector<std::uint8_t>(png.begin(), png.begin() + 40),  // header only, data cut off
    };
    for (const auto& bytes : cases) {
        Texture2D texture(3, 2);
        // A 3x2 size and one marked pixel differ from the 8x8 source, so a resize or a partial
        // write before the failure would be noticed.
        texture.SetPixel32(1, 1, Color32(9, 8, 7, 6));
        std::string error;
        EXPECT_FALSE(texture.LoadImage(bytes, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(texture.width(), 3);
        EXPECT_EQ(texture.GetPixel32(1, 1), Color32(9, 8, 7, 6));
    }
}

TEST(Texture2DTest, HugeDeclaredSizeIsRefusedBeforeDecoding) {
    auto png = MakePng(1, 1);
    // IHDR width lives at bytes 16..19 (big-endian); claim 100000 pixels.
    png[16] = 0x00;
    // The four bytes 00 01 86 A0 read as 65536 + 34304 + 160 = 100000.
    png[17] = 0x01;
    png[18] = 0x86;
    png[19] = 0xA0;
    Texture2D texture(1, 1);
    std::string error;
    EXPECT_FALSE(texture.LoadImage(png, &error));
    EXPECT_EQ(texture.width(), 1);
}

// A small file whose header claims a huge picture (the advert image attack) is refused from the
// header alone, by the side and by the decoded size.
TEST(Texture2DTest, DeclaredSizesBeyondTheLimitsAreRefusedFromTheHeader) {
    auto claim = [](std::uint32_t width, std::uint32_t height) {
        auto png = MakePng(1, 1);
        for (int i = 0; i < 4; ++i) {  // IHDR width at 16..19, height at 20..23, big-endian
            // The shift runs through 24, 16, 8 and 0, so the highest byte lands first. For 9000,
            // which is 0x2328, the bytes are 00 00 23 28.
            png[16 + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
            png[20 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
        }
        return png;
    };
    struct Case {
        std::uint32_t width, height;
        const char* error;
    };
    // The first case breaks both limits and is reported by its side. The second has few pixels but
    // one side that is too long. The third has legal sides, yet 8192 * 4096 = 33554432 is twice
    // the allowed pixel count.
    const Case cases[] = {
        {16384, 16384, "outside 1..8192 per side"},
        {9000, 1, "outside 1..8192 per side"},
        {8192, 4096, "exceeds the limit of 16777216 pixels"},
    };
    for (const Case& c : cases) {
        Texture2D texture(1, 1);
        std::string error;
        EXPECT_FALSE(texture.LoadImage(claim(c.width, c.height), &error));
        // The patched header keeps its old checksum, so matching the message text matters: it
        // shows that the size was the cause and not a checksum or data error.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.width << "x" << c.height << ": " << error;
    }
    // The limits are a setting.
    ImageCodec::SetLimits({100, 50});
    Texture2D texture(1, 1);
    std::string error;
    // Both sides of 10 fit under 100, but 10 * 10 = 100 pixels exceed 50, so only the pixel limit
    // can refuse this image.
    EXPECT_FALSE(texture.LoadImage(MakePng(10, 10), &error));
    EXPECT_NE(error.find("exceeds the limit of 50 pixels"), std::string::npos) << error;
    // The limits are shared by later decodes in the process; an empty value brings back the
    // defaults, as the next two checks confirm.
    ImageCodec::SetLimits({});
    EXPECT_TRUE(texture.LoadImage(MakePng(10, 10), &error)) << error;
    EXPECT_EQ(ImageCodec::GetLimits().maxDimension, 8192);
}

TEST(Texture2DTest, GetPixelOutsideFollowsWrapMode) {
    Texture2D texture(4, 1);
    for (int x = 0; x < 4; ++x) {
        // Red holds the column number, so the value read back tells which column an outside
        // coordinate was mapped to.
        texture.SetPixel32(x, 0, Color32(static_cast<std::uint8_t>(x), 0, 0, 255));
    }
    struct Case {
        engine::TextureWrapMode mode;
        int x;
        int expected;
    };
    // With width 4, Repeat takes 5 to 1 and -1 to 3. Mirror runs 0 1 2 3 3 2 1 0 and starts over
    // after 8, so 4 gives 3 and 9 gives 1. MirrorOnce reflects only about zero and then clamps: -2
    // gives 1, while 7 stays at 3 where Mirror would give 0.
    const Case cases[] = {
        {engine::TextureWrapMode::Repeat, 5, 1},     {engine::TextureWrapMode::Repeat, -1, 3},
        {engine::TextureWrapMode::Clamp, 9, 3},      {engine::TextureWrapMode::Clamp, -4, 0},
        {engine::TextureWrapMode::Mirror, 4, 3},     {engine::TextureWrapMode::Mirror, -1, 0},
        {engine::TextureWrapMode::Mirror, 9, 1},     {engine::TextureWrapMode::MirrorOnce, -2, 1},
        {engine::TextureWrapMode::MirrorOnce, 7, 3},
    };
    for (const Case& c : cases) {
        texture.wrapMode = c.mode;
        EXPECT_EQ(texture.GetPixel32(c.x, 0).r, c.expected) << static_cast<int>(c.mode) << " x=" << c.x;
    }
}

TEST(Texture2DTest, BlockAndWholeWritesCheckTheirSize) {
    Texture2D texture(3, 3);
    const std::vector<engine::Color> two(2, engine::Color::red());
    // Two colours cannot fill the 9 pixels of the whole texture.
    EXPECT_FALSE(texture.SetPixels(two));
    EXPECT_FALSE(texture.SetPixels(2, 2, 2, 1, two));  // sticks out of the texture
    // Columns 1 and 2 of the top row are the last block of this size that fits; starting at column
    // 2 would need a column 3.
    EXPECT_TRUE(texture.SetPixels(1, 2, 2, 1, two));
    EXPECT_EQ(texture.GetPixel32(2, 2), Color32(255, 0, 0, 255));
    EXPECT_EQ(texture.GetPixel32(0, 2), Color32());
    std::vector<engine::Color> block;
    ASSERT_TRUE(texture.GetPixels(1, 2, 2, 1, block));
    EXPECT_EQ(block, two);
    texture.SetPixel(7, 7, engine::Color::white());  // ignored, no wrap for writes
    EXPECT_EQ(texture.GetPixel32(1, 1), Color32());
}

TEST(Texture2DTest, BilinearSamplesBlendNeighbours) {
    Texture2D texture(2, 1);
    texture.wrapMode = engine::TextureWrapMode::Clamp;
    texture.SetPixel(0, 0, engine::Color(0, 0, 0, 1));
    texture.SetPixel(1, 0, engine::Color(1, 1, 1, 1));
    // Texel centres lie at half steps, so u = 0.5 maps to 0.5 * 2 - 0.5 = 0.5, midway between
    // black and white. For u = 0.25 the result is 0, exactly on the black texel.
    EXPECT_NEAR(texture.GetPixelBilinear(0.5f, 0.5f).r, 0.5f, 1e-4f);
    EXPECT_NEAR(texture.GetPixelBilinear(0.25f, 0.5f).r, 0.0f, 1e-4f);
    texture.filterMode = engine::FilterMode::Point;
    // Point filtering does not blend: 0.6 * 2 = 1.2 falls in texel 1, which is white.
    EXPECT_EQ(texture.GetPixelBilinear(0.6f, 0.5f).r, 1.0f);
}

}  // namespace
