/*
 * Makes the animation components known to the type registry and tells the asset system how to turn
 * bundle payloads into skeletons, clips and controllers. Each decoder is a small adapter over a
 * codec's Decode.
 */
#include "engine/animation/AnimationTypes.h"

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimationClipCodec.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorControllerCodec.h"
#include "engine/animation/RuntimeAnimatorController.h"
#include "engine/animation/Skeleton.h"
#include "engine/animation/SkeletonCodec.h"
#include "engine/assets/AssetDecoders.h"

TV_REFLECT_DECLARE(engine::Animation);
TV_REFLECT_DECLARE(engine::Animator);

namespace engine {

namespace {

// Adapts a codec that reads binary bytes. The lambda spells out its return type so that a pointer
// to a concrete asset, as AnimationClipCodec returns, converts to unique_ptr<Asset>.
template <typename Codec>
AssetDecoder DecoderOf() {
    return [](const std::string& name, std::vector<std::uint8_t> bytes,
              std::string& error) -> std::unique_ptr<Asset> { return Codec::Decode(name, bytes, error); };
}

}  // namespace

void RegisterAnimationTypes(TypeRegistry& registry) {
    registry.Register<Animation>();
    registry.Register<Animator>();
    AssetDecoders::Register(AssetType::Skeleton, DecoderOf<SkeletonCodec>());
    AssetDecoders::Register(AssetType::AnimationClip, DecoderOf<AnimationClipCodec>());
    AssetDecoders::Register(AssetType::AnimatorController,
                            [](const std::string& name, std::vector<std::uint8_t> bytes,
                               std::string& error) -> std::unique_ptr<Asset> {
                                // This codec reads text, so the bytes are viewed as characters
                                // without a copy; the view is valid only while this call's vector
                                // lives.
                                const std::string_view text(reinterpret_cast<const char*>(bytes.data()),
                                                            bytes.size());
                                return AnimatorControllerCodec::Decode(name, text, error);
                            });
}

}  // namespace engine
