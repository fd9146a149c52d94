/*
 * Describes a render target first and makes its storage later: the constructor only records a
 * clamped size and a rounded depth, and colorTexture() and framebuffer() go through Create() on
 * use. A refusal by the device is kept in failed_, which makes later calls give up at once until
 * Release() or an accepted size or depth change clears it. The constructor does not apply the
 * request limits; callers do that through RequestProblem() or FitRequest().
 */
#include "engine/render/RenderTexture.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/RenderTexturePool.h"
#include "engine/render/gl/Device.h"
#include "engine/scene/WeakRef.h"

namespace engine {

namespace {

// Held weakly, so a destroyed target reads as null, which means the screen.
WeakRef<RenderTexture>& Active() {
    static WeakRef<RenderTexture> active;
    return active;
}

// Out-of-range sides are adjusted, not refused: 0 becomes 1 and 20000 becomes 16384.
int ClampSize(int value) {
    return std::clamp(value, 1, 16384);
}

}  // namespace

RenderTexture::RenderTexture(int width, int height, int depth, std::string name)
    : Asset(AssetType::RenderTexture, std::move(name)),
      width_(ClampSize(width)),
      height_(ClampSize(height)),
      depth_(RoundDepth(depth)) {}

RenderTexture::~RenderTexture() = default;

namespace {

// A device limit of 4096 gives 4096 and one of 16384 gives 8192. Without a device, or when it
// reports 0, the fixed limit stands alone.
int LargestRequestedSide() {
    const int device = gl::Device::available() ? gl::Device::maxTextureSize() : 0;
    return device > 0 ? std::min(device, RenderTexture::kMaxRequestedSide) : RenderTexture::kMaxRequestedSide;
}

}  // namespace

std::string RenderTexture::RequestProblem(int width, int height) {
    const int side = LargestRequestedSide();
    if (width < 1 || height < 1 || width > side || height > side) {
        return Concat("a render texture of ", width, "x", height, " is outside 1..", side, " per side");
    }
    // The limit itself is allowed: 8192x2048 is exactly 16777216 pixels and passes, 8192x2049 does
    // not.
    if (std::int64_t{width} * height > kMaxRequestedPixels) {
        return Concat("a render texture of ", width, "x", height, " exceeds the limit of ",
                      kMaxRequestedPixels, " pixels");
    }
    return {};
}

std::pair<int, int> RenderTexture::FitRequest(int width, int height) {
    const int side = LargestRequestedSide();
    int w = std::clamp(width, 1, side);
    int h = std::clamp(height, 1, side);
    if (std::int64_t{w} * h > kMaxRequestedPixels) {
        // The root spreads the reduction over both sides and so keeps their ratio: 8192x8192 is
        // four times the limit, the scale is 0.5 and the result is 4096x4096.
        const double scale =
            std::sqrt(static_cast<double>(kMaxRequestedPixels) / (static_cast<double>(w) * h));
        w = std::max(1, static_cast<int>(w * scale));
        h = std::max(1, static_cast<int>(h * scale));
        while (std::int64_t{w} * h > kMaxRequestedPixels) {  // should the root have rounded up
            (w > h ? w : h) -= 1;
        }
    }
    return {w, h};
}

RenderTexture* RenderTexture::Create(int width, int height, int depth, std::string name) {
    return AssetRegistry::Adopt(std::make_unique<RenderTexture>(width, height, depth, std::move(name)));
}

// 32 gives 24, 20 gives 16, and 15 or a negative value gives 0.
int RenderTexture::RoundDepth(int depth) {
    return depth >= 24 ? 24 : depth >= 16 ? 16 : 0;
}

bool RenderTexture::Changeable(const char* what) const {
    if (IsCreated()) {
        Log::Warning("RenderTexture \"" + name() + "\": cannot change the " + what +
                     " of a created render texture");
        return false;
    }
    return true;
}

void RenderTexture::SetWidth(int width) {
    if (Changeable("size")) {
        width_ = ClampSize(width);
        // The device may accept the new size, so Create() gets another try.
        failed_ = false;
    }
}

void RenderTexture::SetHeight(int height) {
    if (Changeable("size")) {
        height_ = ClampSize(height);
        failed_ = false;
    }
}

void RenderTexture::SetDepth(int depth) {
    if (Changeable("depth")) {
        depth_ = RoundDepth(depth);
        failed_ = false;
    }
}

bool RenderTexture::isPowerOfTwo() const {
    // v & (v - 1) drops the lowest set bit, which leaves 0 only for a single bit: 256 & 255 is 0,
    // but 96 & 95 is 64.
    auto power = [](int v) { return v > 0 && (v & (v - 1)) == 0; };
    return power(width_) && power(height_);
}

bool RenderTexture::Create() {
    if (IsCreated()) {
        return true;
    }
    // A missing device is not recorded as a failure, so a later call can succeed once there is
    // one.
    if (!gl::Device::available() || failed_) {
        return false;
    }
    std::string error;
    // A new colour texture has been given no sampling yet, so values remembered from an earlier
    // one must not pass as current.
    sampledFilter_ = -1;
    sampledWrap_ = -1;
    // The framebuffer is built on the colour texture, so the order matters. If the texture fails,
    // error stays empty and the message below ends without a reason.
    if (!color_.Create(width_, height_, gl::PixelFormat::RGBA8, nullptr) ||
        !framebuffer_.Create(color_, depth_, error)) {
        Log::Error("RenderTexture \"" + name() + "\" (" + std::to_string(width_) + "x" +
                   std::to_string(height_) + "): the device refused it" +
                   (error.empty() ? std::string() : ": " + error));
        // The texture may exist even though the framebuffer failed; dropping it leaves no
        // half-made target.
        color_.Release();
        failed_ = true;
        return false;
    }
    return true;
}

void RenderTexture::Release() {
    framebuffer_.Release();
    color_.Release();
    failed_ = false;
    sampledFilter_ = -1;
    sampledWrap_ = -1;
}

bool RenderTexture::IsCreated() const {
    // A target made in a context that has gone counts as not created.
    return framebuffer_.valid() && color_.valid() && gl::Device::available();
}

RenderTexture* RenderTexture::active() {
    return Active().Get();
}

void RenderTexture::SetActive(RenderTexture* target) {
    Active() = target;
}

RenderTexture* RenderTexture::GetTemporary(int width, int height, int depth) {
    // The pool compares depths exactly with the rounded value a target stores. Passed on as 32, a
    // request would never match a stored 24 and each call would add a target.
    return RenderTexturePool::Get(width, height, RoundDepth(depth));
}

void RenderTexture::ReleaseTemporary(RenderTexture* target) {
    RenderTexturePool::Release(target);
}

const gl::Texture* RenderTexture::colorTexture() {
    return Create() ? &color_ : nullptr;
}

const gl::Framebuffer* RenderTexture::framebuffer() {
    return Create() ? &framebuffer_ : nullptr;
}

}  // namespace engine
