/*
 * Converts colours between float and byte channels, between gamma and linear space, and between
 * RGB and HSV, and blends them. The clamped Lerp of each type limits t and then calls its
 * LerpUnclamped, which works channel by channel on the values as stored, with no conversion to
 * linear space. Float results may leave 0..1, while byte results are forced into 0..255 before the
 * cast.
 */
#include "engine/math/Color.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/math/Vector.h"

namespace engine {

namespace {

uint8_t ToByte(float channel) {
    // Clamp01 lets NaN through, and lround has no defined result for it, so NaN becomes 0 here.
    if (std::isnan(channel)) {
        return 0;
    }
    return static_cast<uint8_t>(std::lround(Mathf::Clamp01(channel) * 255.0f));
}

// The fraction is dropped, not rounded: halfway from 0 to 255 gives 127, whereas ToByte(0.5) gives
// 128. A NaN result, as from a NaN t, returns a.
uint8_t LerpByte(uint8_t a, uint8_t b, float t) {
    float value = static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * t;
    if (std::isnan(value)) {
        return a;
    }
    // An unclamped t can overshoot the byte range, and casting such a float would be undefined.
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f));
}

}  // namespace

Color::Color(const Color32& c) : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}

Color Color::Lerp(const Color& a, const Color& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Color Color::LerpUnclamped(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color Color::linear() const {
    return {Mathf::GammaToLinear(r), Mathf::GammaToLinear(g), Mathf::GammaToLinear(b), a};
}

Color Color::gamma() const {
    return {Mathf::LinearToGamma(r), Mathf::LinearToGamma(g), Mathf::LinearToGamma(b), a};
}

// The weights add up to 1, so a grey keeps its own value. Alpha plays no part.
float Color::grayscale() const {
    return 0.299f * r + 0.587f * g + 0.114f * b;
}

float Color::maxColorComponent() const {
    return std::max({r, g, b});
}

Color Color::HSVToRGB(float h, float s, float v, bool hdr) {
    Color result(v, v, v, 1.0f);
    if (s != 0.0f) {
        float sector = Mathf::Repeat(h, 1.0f) * 6.0f;
        // Repeat can round a tiny negative hue up to exactly 1, which makes sector 6. Capping the
        // index at 5 leaves f at 1, and that yields the same red as hue 0.
        int index = std::min(static_cast<int>(std::floor(sector)), 5);
        float f = sector - static_cast<float>(index);
        // Within a sector one channel stays at v, one at p, and the third falls along q or rises
        // along t. Hue 0.5 with s and v at 1 is sector 3 with f 0, giving (0, 1, 1).
        float p = v * (1.0f - s);
        float q = v * (1.0f - s * f);
        float t = v * (1.0f - s * (1.0f - f));
        switch (index) {
            case 0:
                result = {v, t, p, 1.0f};
                break;
            case 1:
                result = {q, v, p, 1.0f};
                break;
            case 2:
                result = {p, v, t, 1.0f};
                break;
            case 3:
                result = {p, q, v, 1.0f};
                break;
            case 4:
                result = {t, p, v, 1.0f};
                break;
            default:
                result = {v, p, q, 1.0f};
                break;
        }
    }
    if (!hdr) {
        result.r = Mathf::Clamp01(result.r);
        result.g = Mathf::Clamp01(result.g);
        result.b = Mathf::Clamp01(result.b);
    }
    return result;
}

void Color::RGBToHSV(const Color& rgb, float& h, float& s, float& v) {
    float maxChannel = std::max({rgb.r, rgb.g, rgb.b});
    float minChannel = std::min({rgb.r, rgb.g, rgb.b});
    float delta = maxChannel - minChannel;
    v = maxChannel;
    // Greys and blacks have no hue; leaving here also avoids dividing by a zero delta or maximum.
    if (maxChannel <= 0.0f || delta <= 0.0f) {
        h = 0.0f;
        s = 0.0f;
        return;
    }
    s = delta / maxChannel;
    float hue;
    // The largest channel picks the base of the hue (0, 2 or 4 sixths) and the other two shift it
    // by up to one. On a tie the earlier channel wins.
    if (rgb.r == maxChannel) {
        hue = (rgb.g - rgb.b) / delta;
    } else if (rgb.g == maxChannel) {
        hue = 2.0f + (rgb.b - rgb.r) / delta;
    } else {
        hue = 4.0f + (rgb.r - rgb.g) / delta;
    }
    hue /= 6.0f;
    // Reds leaning to blue come out negative: (1, 0, 0.5) gives -0.083, which wraps to 0.917.
    h = hue < 0.0f ? hue + 1.0f : hue;
}

float& Color::operator[](int index) {
    switch (index) {
        case 0:
            return r;
        case 1:
            return g;
        case 2:
            return b;
        default:
            return a;
    }
}

float Color::operator[](int index) const {
    switch (index) {
        case 0:
            return r;
        case 1:
            return g;
        case 2:
            return b;
        default:
            return a;
    }
}

bool Approximately(const Color& a, const Color& b) {
    return Approximately(a.ToVec4(), b.ToVec4());
}

Color32::Color32(const Color& c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

Color32 Color32::Lerp(const Color32& a, const Color32& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Color32 Color32::LerpUnclamped(const Color32& a, const Color32& b, float t) {
    return {LerpByte(a.r, b.r, t), LerpByte(a.g, b.g, t), LerpByte(a.b, b.b, t), LerpByte(a.a, b.a, t)};
}

}  // namespace engine
