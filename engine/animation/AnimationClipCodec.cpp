/*
 * Turns an animation clip into a binary asset payload and back. Both directions walk the same
 * fields in the same order: header, length, frame rate, looping flag, counted curves, counted
 * events. The fields carry no names or offsets, so a change to one direction must be matched in
 * the other. Decoding drops the whole clip at the first problem and describes it in the caller's
 * error text.
 */
#include "engine/animation/AnimationClipCodec.h"

#include <bit>

#include "engine/animation/AnimationClip.h"
#include "engine/assets/BinaryStream.h"
#include "engine/core/Log.h"

namespace engine {

static_assert(std::endian::native == std::endian::little, "asset payloads are stored little-endian");

namespace {

constexpr char kTag[5] = "TVCL";
// path length, property, interpolation, key count
constexpr std::uint64_t kMinCurveBytes = 4 + 4 + 4 + 4;
// time, function, string, float, int
constexpr std::uint64_t kMinEventBytes = 4 + 4 + 4 + 4 + 4;

// Reads one curve in the order Encode writes it. A false return with an empty error means the data
// ran out; Decode then adds the curve index and byte position.
bool ReadCurve(BinaryReader& in, TransformCurve& curve, std::string& error) {
    curve.path = in.GetString();
    const auto property = in.Get<std::uint32_t>();
    const auto interpolation = in.Get<std::uint32_t>();
    const auto keys = in.Get<std::uint32_t>();
    if (!in.ok()) {
        return false;
    }
    // Compared as 32-bit numbers before the casts: the enums are one byte wide, so 256 would
    // otherwise become 0 and pass as LocalPosition.
    if (property > static_cast<std::uint32_t>(TransformProperty::LocalScale) ||
        interpolation > static_cast<std::uint32_t>(CurveInterpolation::CubicSpline)) {
        error = Concat("curve '", curve.path, "' has property ", property, " and interpolation ",
                       interpolation, "; known are 0..2 each");
        return false;
    }
    curve.property = static_cast<TransformProperty>(property);
    curve.interpolation = static_cast<CurveInterpolation>(interpolation);
    // Floats stored per key besides its time: a linear position has 3 * 1 = 3, a cubic rotation 4
    // * 3 = 12. With the time that makes 16 and 52 bytes per key, tested before the key count
    // sizes an array.
    const std::uint64_t components = static_cast<std::uint64_t>(curve.components()) * curve.valuesPerKey();
    if (!in.Fits(keys, 4 * (1 + components))) {
        return false;
    }
    in.GetArray(curve.times, keys);
    // Positions and scales store three floats, so their w keeps the zero given here.
    curve.values.resize(static_cast<std::size_t>(keys) * curve.valuesPerKey(), glm::vec4(0.0f));
    for (glm::vec4& value : curve.values) {
        for (int c = 0; c < curve.components(); ++c) {
            value[c] = in.Get<float>();
        }
    }
    return in.ok();
}

}  // namespace

std::vector<std::uint8_t> AnimationClipCodec::Encode(const AnimationClip& clip) {
    BinaryWriter out;
    PutPayloadHeader(out, kTag, kVersion);
    out.Put(clip.length());
    out.Put(clip.frameRate());
    out.Put(static_cast<std::uint32_t>(clip.isLooping() ? 1 : 0));
    out.Put(static_cast<std::uint32_t>(clip.curves().size()));
    for (const TransformCurve& curve : clip.curves()) {
        out.PutString(curve.path);
        out.Put(static_cast<std::uint32_t>(curve.property));
        out.Put(static_cast<std::uint32_t>(curve.interpolation));
        out.Put(static_cast<std::uint32_t>(curve.times.size()));
        out.PutArray(std::span<const float>(curve.times));
        // The values have no count of their own; the reader derives it from key count, property
        // and interpolation. A curve must therefore hold exactly times.size() * valuesPerKey()
        // values, or what follows is read out of place.
        for (const glm::vec4& value : curve.values) {
            for (int c = 0; c < curve.components(); ++c) {
                out.Put(value[c]);
            }
        }
    }
    out.Put(static_cast<std::uint32_t>(clip.events().size()));
    for (const AnimationEvent& event : clip.events()) {
        out.Put(event.time);
        out.PutString(event.functionName);
        out.PutString(event.stringParameter);
        out.Put(event.floatParameter);
        out.Put(static_cast<std::int32_t>(event.intParameter));
    }
    return std::move(out.bytes());
}

std::unique_ptr<AnimationClip> AnimationClipCodec::Decode(const std::string& name,
                                                          std::span<const std::uint8_t> bytes,
                                                          std::string& error) {
    BinaryReader in(bytes);
    if (!CheckPayloadHeader(in, kTag, kVersion, "clip", error)) {
        return nullptr;
    }
    const auto length = in.Get<float>();
    const auto frameRate = in.Get<float>();
    const auto looping = in.Get<std::uint32_t>();
    auto clip = std::make_unique<AnimationClip>(name, length, frameRate);
    clip->SetLooping(looping != 0);
    const auto curveCount = in.Get<std::uint32_t>();
    // A curve takes at least 16 bytes, so 1000 curves need 16000; an impossible count is refused
    // before the loop starts.
    if (!in.Fits(curveCount, kMinCurveBytes)) {
        error = Concat("clip of ", curveCount, " curves is cut short");
        return nullptr;
    }
    for (std::uint32_t i = 0; i < curveCount; ++i) {
        TransformCurve curve;
        if (!ReadCurve(in, curve, error)) {
            if (error.empty()) {
                error =
                    Concat("clip curve ", i, " is cut short at byte ", in.position(), " of ", bytes.size());
            }
            return nullptr;
        }
        clip->AddCurve(std::move(curve));
    }
    const auto eventCount = in.Get<std::uint32_t>();
    if (!in.Fits(eventCount, kMinEventBytes)) {
        error = Concat("clip of ", eventCount, " events is cut short");
        return nullptr;
    }
    // Stops at the first failed read. The half-read event is already in the clip by then, but the
    // check below discards the clip.
    for (std::uint32_t i = 0; i < eventCount && in.ok(); ++i) {
        AnimationEvent event;
        event.time = in.Get<float>();
        event.functionName = in.GetString();
        event.stringParameter = in.GetString();
        event.floatParameter = in.Get<float>();
        event.intParameter = in.Get<std::int32_t>();
        clip->AddEvent(std::move(event));
    }
    // The payload must be used up exactly: leftover bytes are an error just as missing ones are.
    if (!in.ok() || !in.AtEnd()) {
        error = in.ok() ? Concat("clip payload has ", in.remaining(), " bytes after its end")
                        : Concat("clip is cut short at byte ", in.position(), " of ", bytes.size());
        return nullptr;
    }
    // The reads above take floats as they come, so order, finiteness and event times are judged
    // here, once the clip is complete.
    std::string problem;
    if (!clip->Validate(problem)) {
        error = "clip is inconsistent: " + problem;
        return nullptr;
    }
    return clip;
}

}  // namespace engine
