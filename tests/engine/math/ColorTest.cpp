/*
 * Checks colour conversions and arithmetic against hand-worked values. Floating-point colours go
 * to bytes and back, to linear light and back, and through hue, saturation and value in both
 * directions. Exact comparison is kept for results that binary floats represent cleanly; converted
 * channels get a tolerance.
 */
#include "engine/math/Color.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

TEST(Color, Color32ConversionRoundsAndClamps) {
    struct Case {
        Color in;
        Color32 out;
    };
    // Channels are clamped, scaled by 255 and rounded: 0.5 gives 127.5 and becomes 128, while
    // 0.499 / 255 scales back to 0.499 and becomes 0. NaN must end as 0.
    const Case cases[] = {
        {Color(1, 0, 0.5f, 1), Color32(255, 0, 128, 255)},
        {Color(2, -1, 0.2f, 0), Color32(255, 0, 51, 0)},
        {Color(0.499f / 255.0f, 0.501f / 255.0f, 1, 1), Color32(0, 1, 255, 255)},
        {Color(NAN, 0, 0, 1), Color32(0, 0, 0, 255)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Color32(c.in), c.out) << c.in.r << " " << c.in.g << " " << c.in.b;
    }
    for (int v = 0; v < 256; ++v) {
        Color32 byte(static_cast<uint8_t>(v), 0, 0, 255);
        ASSERT_EQ(Color32(Color(byte)), byte) << v;
    }
    // Byte interpolation drops the fraction: halfway from 0 to 255 is 127.5 and gives 127, where
    // the float conversion above would give 128.
    EXPECT_EQ(Color32::Lerp(Color32(0, 0, 0, 0), Color32(255, 100, 10, 200), 0.5f), Color32(127, 50, 5, 100));
}

TEST(Color, LerpOperatorsAndGrayscale) {
    Color a(0, 0, 0, 0);
    Color b(1, 0.5f, 0.25f, 1);
    EXPECT_EQ(Color::Lerp(a, b, 0.5f), Color(0.5f, 0.25f, 0.125f, 0.5f));
    // The factor 3 is clamped to 1, so the result stops exactly at b; the unclamped form below
    // extrapolates.
    EXPECT_EQ(Color::Lerp(a, b, 3.0f), b);
    EXPECT_EQ(Color::LerpUnclamped(a, b, 2.0f), Color(2, 1, 0.5f, 2));
    EXPECT_EQ(b * 2.0f, Color(2, 1, 0.5f, 2));
    EXPECT_EQ(b * Color(0.5f, 2, 4, 1), Color(0.5f, 1, 1, 1));
    EXPECT_EQ(b + b - b, b);
    EXPECT_FLOAT_EQ(Color::white().grayscale(), 1.0f);
    EXPECT_FLOAT_EQ(Color::red().grayscale(), 0.299f);
    EXPECT_FLOAT_EQ(b.maxColorComponent(), 1.0f);
    EXPECT_TRUE(Approximately(Color(0.2f, 0.2f, 0.2f, 1), Color(0.200001f, 0.2f, 0.2f, 1)));
}

TEST(Color, LinearAndGammaKeepAlpha) {
    Color c(0.5f, 1.0f, 0.0f, 0.5f);
    Color linear = c.linear();
    EXPECT_NEAR(linear.r, 0.21404f, 1e-4f);
    EXPECT_FLOAT_EQ(linear.g, 1.0f);
    EXPECT_FLOAT_EQ(linear.a, 0.5f);
    EXPECT_TRUE(Approximately(linear.gamma(), c));
}

TEST(Color, HsvRoundTripAndKnownHues) {
    struct Case {
        float h, s, v;
        Color rgb;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 1.0f, Color(1, 0, 0)},          {1.0f / 3.0f, 1.0f, 1.0f, Color(0, 1, 0)},
        {2.0f / 3.0f, 1.0f, 1.0f, Color(0, 0, 1)},   {1.0f / 6.0f, 1.0f, 1.0f, Color(1, 1, 0)},
        {0.5f, 0.5f, 0.8f, Color(0.4f, 0.8f, 0.8f)}, {0.0f, 0.0f, 0.3f, Color(0.3f, 0.3f, 0.3f)},
        {1.0f, 1.0f, 1.0f, Color(1, 0, 0)},  // hue 1 wraps to red
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << " " << c.s << " " << c.v);
        Color rgb = Color::HSVToRGB(c.h, c.s, c.v);
        EXPECT_TRUE(Approximately(rgb, c.rgb)) << rgb.r << " " << rgb.g << " " << rgb.b;
        float h, s, v;
        Color::RGBToHSV(c.rgb, h, s, v);
        EXPECT_NEAR(s, c.s, 1e-5f);
        EXPECT_NEAR(v, c.v, 1e-5f);
        // Grey has no defined hue, so hue is compared only when there is saturation. The fmod
        // turns the input hue 1 into the 0 that red reports.
        if (c.s > 0.0f) {
            EXPECT_NEAR(h, std::fmod(c.h, 1.0f), 1e-5f);
        }
    }
    Color hdr = Color::HSVToRGB(0.0f, 1.0f, 2.0f, true);
    EXPECT_FLOAT_EQ(hdr.r, 2.0f);
    EXPECT_FLOAT_EQ(Color::HSVToRGB(0.0f, 1.0f, 2.0f, false).r, 1.0f);
}

}  // namespace
}  // namespace engine
