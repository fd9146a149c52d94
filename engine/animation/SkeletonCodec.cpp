/*
 * Turns a skeleton into a binary payload and back. Encode writes a header, a bone count and then
 * each bone's fields; Decode reads them in the same order, so a change to one side must be made in
 * the other and in kMinBoneBytes. Decode hands out a skeleton only after the payload was used up
 * exactly and Validate accepted it.
 */
#include "engine/animation/SkeletonCodec.h"

#include <bit>

#include "engine/animation/Skeleton.h"
#include "engine/assets/BinaryStream.h"
#include "engine/core/Log.h"

namespace engine {

static_assert(std::endian::native == std::endian::little, "asset payloads are stored little-endian");

namespace {
constexpr char kTag[5] = "TVSK";
// name length, parent, position, rotation, scale, bind pose
constexpr std::uint64_t kMinBoneBytes = 4 + 4 + 12 + 16 + 12 + 64;
}  // namespace

std::vector<std::uint8_t> SkeletonCodec::Encode(const Skeleton& skeleton) {
    BinaryWriter out;
    PutPayloadHeader(out, kTag, kVersion);
    out.Put(static_cast<std::uint32_t>(skeleton.bones().size()));
    for (const SkeletonBone& bone : skeleton.bones()) {
        out.PutString(bone.name);
        out.Put(static_cast<std::int32_t>(bone.parent));
        out.Put(bone.localPosition);
        // Spelled out as x, y, z, w so the stored order does not hang on how glm lays out a
        // quaternion.
        out.Put(glm::vec4(bone.localRotation.x, bone.localRotation.y, bone.localRotation.z,
                          bone.localRotation.w));
        out.Put(bone.localScale);
        out.Put(bone.bindpose);
    }
    return std::move(out.bytes());
}

std::unique_ptr<Skeleton> SkeletonCodec::Decode(const std::string& name, std::span<const std::uint8_t> bytes,
                                                std::string& error) {
    BinaryReader in(bytes);
    if (!CheckPayloadHeader(in, kTag, kVersion, "skeleton", error)) {
        return nullptr;
    }
    const auto count = in.Get<std::uint32_t>();
    // Tested before the vector is allocated, so a damaged count cannot ask for huge memory. A bone
    // takes at least 112 bytes, with an empty name; 10 bones need 1120.
    if (!in.Fits(count, kMinBoneBytes)) {
        error = Concat("skeleton of ", count, " bones is cut short");
        return nullptr;
    }
    std::vector<SkeletonBone> bones(count);
    for (SkeletonBone& bone : bones) {
        bone.name = in.GetString();
        bone.parent = in.Get<std::int32_t>();
        bone.localPosition = in.Get<glm::vec3>();
        const auto q = in.Get<glm::vec4>();
        // The glm constructor takes w first, unlike the stored order.
        bone.localRotation = glm::quat(q.w, q.x, q.y, q.z);
        bone.localScale = in.Get<glm::vec3>();
        bone.bindpose = in.Get<glm::mat4>();
    }
    // The reads in the loop are not checked one by one, and longer names can still run past the
    // end after the test above. Leftover bytes are refused as well.
    if (!in.ok() || !in.AtEnd()) {
        error = in.ok() ? Concat("skeleton payload has ", in.remaining(), " bytes after its end")
                        : Concat("skeleton is cut short at byte ", in.position(), " of ", bytes.size());
        return nullptr;
    }
    auto skeleton = std::make_unique<Skeleton>(name);
    skeleton->SetBones(std::move(bones));
    std::string problem;
    // Bytes that read well can still hold a parent out of range or a cycle.
    if (!skeleton->Validate(problem)) {
        error = "skeleton is inconsistent: " + problem;
        return nullptr;
    }
    return skeleton;
}

}  // namespace engine
