#include "engine/animation/AnimationTypes.h"

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimationClipCodec.h"
#include "engine/animation/Animator.h"
#include "engine/animation/Skeleton.h"
#include "engine/animation/SkeletonCodec.h"
#include "engine/assets/AssetDecoders.h"

TV_REFLECT_DECLARE(engine::Animator);

namespace engine {

namespace {

template <typename Codec>
AssetDecoder DecoderOf() {
    return [](const std::string& name, std::vector<std::uint8_t> bytes,
              std::string& error) -> std::unique_ptr<Asset> { return Codec::Decode(name, bytes, error); };
}

}  // namespace

void RegisterAnimationTypes(TypeRegistry& registry) {
    registry.Register<Animator>();
    AssetDecoders::Register(AssetType::Skeleton, DecoderOf<SkeletonCodec>());
    AssetDecoders::Register(AssetType::AnimationClip, DecoderOf<AnimationClipCodec>());
}

}  // namespace engine
