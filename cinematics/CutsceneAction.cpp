#include "cinematics/CutsceneAction.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "cinematics/FollowCurve.h"
#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/ScriptMessages.h"
#include "engine/core/Time.h"

namespace {

std::string Trim(std::string_view text) {
    constexpr std::string_view kSpace = " \t\n\r\f\v";
    std::size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) {
        return {};
    }
    std::size_t last = text.find_last_not_of(kSpace);
    return std::string(text.substr(first, last - first + 1));
}

// The whole text as a number, or nothing: "2x" and "" are not numbers.
template <typename T>
std::optional<T> ParseWhole(std::string_view text) {
    T value{};
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (!text.empty() && *begin == '+') {
        ++begin;
    }
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // "nan" and "inf" parse, but no clock or animator can run at such a value.
    if (ec != std::errc() || ptr != end || begin == end || !std::isfinite(static_cast<double>(value))) {
        return std::nullopt;
    }
    return value;
}

// An authored parameter that is not a number does nothing; the author hears why.
template <typename T>
std::optional<T> NumberParam(const CutsceneAction& action, const char* what) {
    std::optional<T> value = ParseWhole<T>(action.param);
    if (!value) {
        engine::Log::Warning(engine::Concat("Cutscene action \"", action.name, "\": param \"", action.param,
                                            "\" is not ", what, "; skipped"));
    }
    return value;
}

void SetAnimatorInteger(const CutsceneAction& action, engine::Animator* animator, const char* parameter) {
    std::optional<int> value = NumberParam<int>(action, "an integer");
    if (animator != nullptr && value) {
        animator->SetInteger(parameter, *value);
    }
}

}  // namespace

int CutsceneAction::CompareTo(const CutsceneAction& other) const {
    if (other.startTime < startTime) {
        return 1;
    }
    return other.startTime > startTime ? -1 : 0;
}

void CutsceneAction::Play() {
    playing = true;
    param = Trim(param);
    // A script answering a message may replace the cutscene's action list, and this action with it.
    const std::string text = param;
    engine::Node* node = target.Get();
    auto needsTarget = [&]() {
        if (node == nullptr) {
            engine::Log::Warning("Cutscene action \"" + name + "\" has no target; skipped");
        }
        return node != nullptr;
    };
    switch (actionType) {
        case CutsceneActionType::PlayCurve:
            if (needsTarget()) {
                PlayCurveOnTarget(node);
            }
            break;
        case CutsceneActionType::PlayAnimator:
            if (needsTarget()) {
                SetAnimatorInteger(*this, node->GetComponentInChildren<engine::Animator>(), "State");
            }
            break;
        case CutsceneActionType::PlayAnimation:
            if (needsTarget()) {
                if (engine::Animation* player = node->GetComponent<engine::Animation>()) {
                    player->Play();
                }
            }
            break;
        case CutsceneActionType::SendMsg:
            engine::ScriptMessages::Send(text);
            break;
        case CutsceneActionType::HideTarget:
        case CutsceneActionType::ShowTarget:
            if (needsTarget()) {
                node->SetActive(actionType == CutsceneActionType::ShowTarget);
            }
            break;
        case CutsceneActionType::ShowTalk:
            engine::ScriptMessages::Send("CUTSCENE_TALK", text);
            break;
        case CutsceneActionType::TimeScale:
            if (std::optional<float> scale = NumberParam<float>(*this, "a finite number")) {
                engine::Time::SetTimeScale(*scale);
            }
            break;
        case CutsceneActionType::SetSubAnim:
            if (needsTarget()) {
                SetAnimatorInteger(*this, node->GetComponent<engine::Animator>(), "SubState");
            }
            break;
        case CutsceneActionType::PlaySound:
            engine::ScriptMessages::Send("CUTSCENE_SOUND", text);
            break;
    }
}

void CutsceneAction::PlayCurveOnTarget(engine::Node* node) {
    FollowCurve* follower = node->GetComponent<FollowCurve>();
    followCurve = follower;
    if (follower == nullptr) {
        return;
    }
    std::optional<int> number = ParseWhole<int>(param);
    if (!number) {
        engine::Log::Warning("Cutscene action \"" + name + "\": curve number \"" + param +
                             "\" is not an integer; skipped");
        followCurve = nullptr;
        return;
    }
    if (!follower->Play(*number - 1)) {
        followCurve = nullptr;
        return;
    }
    // A motion of no time is over the moment it starts: no later frame is inside it to drive it
    // (UpdateAction), so it is placed at its end now rather than never moving at all.
    if (!(follower->time > 0.0f)) {
        follower->UpdateCurve(0.0f);
    }
}

void CutsceneAction::UpdateAction(float time) {
    FollowCurve* follower = followCurve.Get();
    if (actionType != CutsceneActionType::PlayCurve || follower == nullptr) {
        return;
    }
    if (time < startTime + follower->time) {
        follower->UpdateCurve(time - startTime);
    }
}
