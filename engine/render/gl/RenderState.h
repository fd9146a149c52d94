#pragma once

#include <cstdint>

namespace engine::gl {

enum class BlendFactor : std::uint8_t {
    Zero,
    One,
    SrcColor,
    OneMinusSrcColor,
    SrcAlpha,
    OneMinusSrcAlpha,
    DstColor,
    OneMinusDstColor,
    DstAlpha,
    OneMinusDstAlpha,
};

enum class CompareFunction : std::uint8_t {
    Never,
    Less,
    Equal,
    LessEqual,
    Greater,
    NotEqual,
    GreaterEqual,
    Always
};

enum class CullMode : std::uint8_t { Off, Front, Back };

enum class StencilOp : std::uint8_t { Keep, Zero, Replace, IncrementSaturate, DecrementSaturate, Invert };

// Colour channels a draw may write.
enum ColorWriteMask : std::uint8_t { kWriteR = 1, kWriteG = 2, kWriteB = 4, kWriteA = 8, kWriteAll = 15 };

struct StencilState {
    bool enabled = false;
    CompareFunction compare = CompareFunction::Always;
    std::uint8_t reference = 0;
    std::uint8_t readMask = 0xff;
    std::uint8_t writeMask = 0xff;
    StencilOp pass = StencilOp::Keep;
    StencilOp fail = StencilOp::Keep;
    StencilOp depthFail = StencilOp::Keep;

    bool operator==(const StencilState&) const = default;
};

// Everything about a draw that is fixed-function state rather than program input. A pass of a
// shader carries one; UI drawing overrides the stencil part for masks.
struct RenderState {
    bool blend = false;
    BlendFactor srcColor = BlendFactor::One;
    BlendFactor dstColor = BlendFactor::Zero;
    BlendFactor srcAlpha = BlendFactor::One;
    BlendFactor dstAlpha = BlendFactor::Zero;
    CompareFunction depthTest = CompareFunction::LessEqual;
    bool depthWrite = true;
    CullMode cull = CullMode::Back;
    std::uint8_t colorMask = kWriteAll;
    StencilState stencil;

    bool operator==(const RenderState&) const = default;
};

}  // namespace engine::gl
