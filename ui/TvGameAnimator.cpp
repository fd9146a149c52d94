#include "ui/TvGameAnimator.h"

#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"
#include "engine/scene/Node.h"
#include "ui/UITweener.h"

void TvGameAnimator::PlayTween(bool forward) {
    UITweener* tween = GetComponent<UITweener>();
    if (tween == nullptr) {
        engine::Log::Warning("can't find tweener in :" + node()->name());
        return;
    }
    tween->ResetToBeginning();
    // The beginning of the way it is about to play: a tween last played the other way would
    // otherwise start at the far end and finish at once.
    tween->SetTweenFactor(forward ? 0.0f : 1.0f);
    if (forward) {
        tween->PlayForward();
    } else {
        tween->PlayReverse();
    }
}

TV_REFLECT(TvGameAnimator, "TvGameAnimator", engine::Behaviour) {}
