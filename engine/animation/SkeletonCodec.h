#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class Skeleton;

// The engine's skeleton payload inside asset bundles (docs/formats.md, "Skeleton asset").
class SkeletonCodec {
  public:
    static constexpr std::uint32_t kVersion = 1;

    static std::vector<std::uint8_t> Encode(const Skeleton& skeleton);
    // Null, with the problem in `error`, for a payload this version does not read exactly.
    static std::unique_ptr<Skeleton> Decode(const std::string& name, std::span<const std::uint8_t> bytes,
                                            std::string& error);
};

}  // namespace engine
