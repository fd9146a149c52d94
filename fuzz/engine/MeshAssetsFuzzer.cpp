// Mesh, skeleton, clip, material and controller payloads arrive inside asset bundles from the
// package, downloads and patches. The first byte picks the reader, the rest is the payload.
// Whatever the bytes, a reader gives an asset that passes its own checks and survives being
// written and read again, or refuses with a reason; what it accepts must be safe to use.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimationClipCodec.h"
#include "engine/animation/AnimatorControllerCodec.h"
#include "engine/animation/RuntimeAnimatorController.h"
#include "engine/animation/Skeleton.h"
#include "engine/animation/SkeletonCodec.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialCodec.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshCodec.h"

namespace {

// A Require that fails calls std::abort, which libFuzzer reports as a crash, so every broken
// expectation here becomes a finding. Mesh, skeleton and clip payloads go through helpers that
// decode, demand an asset or an error text, exercise the asset, then encode it and require the
// result to decode. Controllers get the same round trip without the exercise, and materials stop
// after the first decode.
void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void UseMesh(std::span<const std::uint8_t> payload) {
    std::string error;
    auto mesh = engine::MeshCodec::Decode("fuzz", payload, error);
    Require(mesh != nullptr || !error.empty());
    if (mesh == nullptr) {
        return;
    }
    Require(mesh->Validate(error));
    // The indices are dropped: these calls only have to return, and a mesh with no submeshes skips
    // the loop.
    for (int i = 0; i < mesh->subMeshCount(); ++i) {
        mesh->GetIndices(i);
    }
    mesh->RecalculateNormals();
    engine::Mesh combined("combined");
    // The same mesh is entered twice under different matrices. glm::mat4(2.0f) puts 2 on the whole
    // diagonal, w included, so the second matrix is not a plain affine scale. The entries hold raw
    // pointers into `mesh`, which must outlive the combine.
    const engine::CombineInstance entries[] = {{mesh.get(), 0, glm::mat4(1.0f)},
                                               {mesh.get(), 0, glm::mat4(2.0f)}};
    combined.CombineMeshes(entries, false, true);
    Require(combined.Validate(error));
    // Encoding comes after RecalculateNormals, so the mesh written here is the recalculated one
    // and not the mesh as decoded. Only success is required; the two meshes are not compared.
    auto again = engine::MeshCodec::Decode("again", engine::MeshCodec::Encode(*mesh), error);
    Require(again != nullptr);
}

void UseSkeleton(std::span<const std::uint8_t> payload) {
    std::string error;
    auto skeleton = engine::SkeletonCodec::Decode("fuzz", payload, error);
    Require(skeleton != nullptr || !error.empty());
    if (skeleton == nullptr) {
        return;
    }
    for (int i = 0; i < skeleton->boneCount(); ++i) {
        skeleton->PathOf(i);
    }
    Require(engine::SkeletonCodec::Decode("again", engine::SkeletonCodec::Encode(*skeleton), error) !=
            nullptr);
}

void UseClip(std::span<const std::uint8_t> payload) {
    std::string error;
    auto clip = engine::AnimationClipCodec::Decode("fuzz", payload, error);
    Require(clip != nullptr || !error.empty());
    if (clip == nullptr) {
        return;
    }
    for (const engine::TransformCurve& curve : clip->curves()) {
        // Covers a time before the start, the start, the exact length and one far past the end.
        // The fixed 0.5 falls inside or outside depending on the clip: with a length of 0.25 it is
        // already past the end.
        for (float t : {-1.0f, 0.0f, 0.5f, clip->length(), 1e30f}) {
            curve.Evaluate(t);
        }
    }
    Require(engine::AnimationClipCodec::Decode("again", engine::AnimationClipCodec::Encode(*clip), error) !=
            nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // An input of one byte gives an empty payload, so each reader also meets zero bytes.
    const std::span<const std::uint8_t> payload(data + 1, size - 1);
    const std::string_view text(reinterpret_cast<const char*>(payload.data()), payload.size());
    std::string error;
    // Byte 7 gives 7 % 5 = 2, a clip; 9 gives 4, which lands in the default case with the
    // materials.
    switch (data[0] % 5) {
        case 0:
            UseMesh(payload);
            break;
        case 1:
            UseSkeleton(payload);
            break;
        case 2:
            UseClip(payload);
            break;
        case 3: {
            auto controller = engine::AnimatorControllerCodec::Decode("fuzz", text, error);
            Require(controller != nullptr || !error.empty());
            if (controller != nullptr) {
                const std::string json = engine::AnimatorControllerCodec::Encode(*controller);
                Require(engine::AnimatorControllerCodec::Decode("again", json, error) != nullptr);
            }
            break;
        }
        default:
            Require(engine::MaterialCodec::Decode("fuzz", text, error) != nullptr || !error.empty());
            break;
    }
    return 0;
}
