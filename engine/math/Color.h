#pragma once

#include <cstdint>

#include "engine/math/Glm.h"

namespace engine {

struct Color32;

// RGBA with float channels, nominally 0..1 (HDR values above 1 are allowed). Colours are stored
// as authored, in gamma (sRGB) space; linear() converts for blending in linear space.
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr Color() = default;
    constexpr Color(float r, float g, float b, float a = 1.0f) : r(r), g(g), b(b), a(a) {}
    explicit Color(const glm::vec4& v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
    explicit Color(const Color32& c);

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }
    static constexpr Color cyan() { return {0, 1, 1, 1}; }
    static constexpr Color magenta() { return {1, 0, 1, 1}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
    static constexpr Color grey() { return gray(); }
    static constexpr Color clear() { return {0, 0, 0, 0}; }

    static Color Lerp(const Color& a, const Color& b, float t);  // t clamped to 0..1
    static Color LerpUnclamped(const Color& a, const Color& b, float t);

    // Channel conversions of r, g, b through the sRGB curve; alpha is unchanged.
    Color linear() const;
    Color gamma() const;
    // Perceived brightness: 0.299 r + 0.587 g + 0.114 b.
    float grayscale() const;
    float maxColorComponent() const;

    // Hue, saturation and value all in 0..1 (hue 0 and 1 are red). Without hdr the result is
    // clamped to 0..1.
    static Color HSVToRGB(float h, float s, float v, bool hdr = true);
    static void RGBToHSV(const Color& rgb, float& h, float& s, float& v);

    glm::vec4 ToVec4() const { return {r, g, b, a}; }
    // 0 r, 1 g, 2 b, 3 a (any other index reads alpha).
    float& operator[](int index);
    float operator[](int index) const;

    Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    Color operator*(float f) const { return {r * f, g * f, b * f, a * f}; }
    Color operator/(float f) const { return {r / f, g / f, b / f, a / f}; }
    friend Color operator*(float f, const Color& c) { return c * f; }
    // Exact; use Approximately for the tolerant comparison.
    bool operator==(const Color&) const = default;
};

bool Approximately(const Color& a, const Color& b);

// RGBA bytes, as stored in textures.
struct Color32 {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    constexpr Color32() = default;
    constexpr Color32(uint8_t r, uint8_t g, uint8_t b, uint8_t a) : r(r), g(g), b(b), a(a) {}
    // Channels clamped to 0..1, then scaled to 0..255 and rounded to nearest.
    explicit Color32(const Color& c);

    static Color32 Lerp(const Color32& a, const Color32& b, float t);
    static Color32 LerpUnclamped(const Color32& a, const Color32& b, float t);

    bool operator==(const Color32&) const = default;
};

}  // namespace engine
