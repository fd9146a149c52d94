#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace engine {

class RuntimeAnimatorController;

// The controller asset (docs/mesh-format.md, "Animator controller"): JSON with its parameters,
// its states and the default state, written by hand or by the glTF import.
class AnimatorControllerCodec {
  public:
    static constexpr int kVersion = 1;
    static constexpr std::string_view kFormatTag = "tv-animator-controller";

    static std::string Encode(const RuntimeAnimatorController& controller);
    // Null, with the problem in `error`, for text this version does not read exactly.
    static std::unique_ptr<RuntimeAnimatorController> Decode(const std::string& name, std::string_view json,
                                                             std::string& error);
};

}  // namespace engine
