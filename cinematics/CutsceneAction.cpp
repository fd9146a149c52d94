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

// The UTF-8 forms of the white space the authoring side trims: ASCII's, and the Unicode spaces a
// content author's text may carry, the ideographic space of Chinese lines above all.
// clang-format off
constexpr std::string_view kWhiteSpace[] = {
    " ", "\t", "\n", "\v", "\f", "\r",
    "\xC2\x85",      // next line
    "\xC2\xA0",      // no-break space
    "\xE1\x9A\x80",  // ogham space mark
    // en quad, em quad, en space, em space, three-, four- and six-per-em, figure, punctuation,
    // thin and hair spaces
    "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85",
    "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A",
    "\xE2\x80\xA8", "\xE2\x80\xA9",  // line and paragraph separators
    "\xE2\x80\xAF",                  // narrow no-break space
    "\xE2\x81\x9F",                  // medium mathematical space
    "\xE3\x80\x80",                  // ideographic space
};
// clang-format on

std::size_t SpaceAtStart(std::string_view text) {
    for (std::string_view space : kWhiteSpace) {
        if (text.starts_with(space)) {
            return space.size();
        }
    }
    return 0;
}

std::size_t SpaceAtEnd(std::string_view text) {
    for (std::string_view space : kWhiteSpace) {
        if (text.ends_with(space)) {
            return space.size();
        }
    }
    return 0;
}

std::string Trim(std::string_view text) {
    while (std::size_t n = SpaceAtStart(text)) {
        text.remove_prefix(n);
    }
    while (std::size_t n = SpaceAtEnd(text)) {
        text.remove_suffix(n);
    }
    return std::string(text);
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
