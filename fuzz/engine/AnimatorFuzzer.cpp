// Animator controllers arrive in bundles beside the clips they name, and the script then drives
// their parameters. Whatever the controller text, and whatever the frame times and parameter
// values that follow it, a decoded controller plays through real frames without crashing or
// hanging, and a frame never fires more events than the laps the animator promises to replay.
// Input: 16 bytes of frame and parameter choices, then the controller's JSON.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorControllerCodec.h"
#include "engine/animation/RuntimeAnimatorController.h"
#include "engine/assets/AssetLookup.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Counts the events that reach the animated node.
class EventCount final : public engine::Component {
    ENGINE_COMPONENT(EventCount)

  public:
    bool ReceiveMessage(std::string_view, std::string_view) override {
        ++calls;
        return true;
    }
    long calls = 0;
};

// Clips the fuzzed controller may name: a looping walk with an event at each end, a clip of
// no length, and a clip far shorter than a frame, where a long frame goes round many laps.
struct Clips {
    engine::AnimationClip walk{"walk", 1.0f};
    engine::AnimationClip empty{"empty", 0.0f};
    engine::AnimationClip blink{"blink", 1e-6f};
    Clips() {
        for (engine::AnimationClip* clip : {&walk, &blink}) {
            const float length = clip->length();
            clip->AddCurve({"body",
                            engine::TransformProperty::LocalPosition,
                            engine::CurveInterpolation::Linear,
                            {0.0f, length},
                            {glm::vec4(0.0f), glm::vec4(1.0f, 0.0f, 0.0f, 0.0f)}});
            clip->AddEvent({0.0f, "OnStart", "a"});
            clip->AddEvent({length, "OnEnd", "b"});
        }
        empty.AddEvent({0.0f, "OnNever", ""});
    }
};

// Frame times from ordinary to hostile.
constexpr double kDeltas[] = {1.0 / 60.0, 0.0, 0.5, 3.0, 1e6, 1e-9};
constexpr float kValues[] = {0.0f,
                             1.0f,
                             -1.0f,
                             0.5f,
                             1e30f,
                             -1e30f,
                             std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN()};
// The events one frame may fire: laps it replays, times the events of the two playing clips.
constexpr long kMaxEventsPerFrame = 2 * 1001 * 2;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kChoices = 16;
    if (size < kChoices) {
        return 0;
    }
    static Clips clips;
    const std::string_view text(reinterpret_cast<const char*>(data + kChoices), size - kChoices);
    std::string error;
    auto controller = engine::AnimatorControllerCodec::Decode("fuzz", text, error);
    if (controller == nullptr) {
        Require(!error.empty());
        return 0;
    }
    engine::Runtime::Reset();
    engine::AssetLookup::SetResolver([](const engine::AssetRef& ref, engine::AssetType) -> engine::Asset* {
        return ref.name == "walk"    ? static_cast<engine::Asset*>(&clips.walk)
               : ref.name == "empty" ? static_cast<engine::Asset*>(&clips.empty)
               : ref.name == "blink" ? static_cast<engine::Asset*>(&clips.blink)
                                     : nullptr;
    });
    engine::Node* hero = engine::Node::Create("hero");
    engine::Node::Create("body")->transform()->SetParent(hero->transform(), false);
    EventCount* events = hero->AddComponent<EventCount>();
    engine::Animator* animator = hero->AddComponent<engine::Animator>();
    animator->SetRuntimeAnimatorController(controller.get());
    const auto& parameters = controller->parameters();
    const auto& states = controller->states();
    for (std::size_t i = 0; i < kChoices; ++i) {
        const std::uint8_t choice = data[i];
        switch (choice % 4) {
            case 0:
                animator->SetSpeed(kValues[(choice >> 2) % std::size(kValues)]);
                break;
            case 1:
                if (!parameters.empty()) {
                    const auto& parameter = parameters[(choice >> 2) % parameters.size()];
                    const float value = kValues[(choice >> 5) % std::size(kValues)];
                    animator->SetFloat(parameter.nameHash, value);
                    animator->SetInteger(parameter.nameHash, static_cast<int>(choice) - 128);
                    animator->SetBool(parameter.nameHash, (choice & 0x80) != 0);
                }
                break;
            case 2:
                if (!states.empty()) {
                    animator->Play(states[(choice >> 2) % states.size()].name, -1,
                                   kValues[(choice >> 5) % std::size(kValues)]);
                }
                break;
            default:
                break;
        }
        const long before = events->calls;
        engine::Runtime::Step(kDeltas[(choice >> 2) % std::size(kDeltas)]);
        Require(events->calls - before <= kMaxEventsPerFrame);
    }
    engine::Runtime::Reset();
    engine::AssetLookup::SetResolver(nullptr);
    return 0;
}
