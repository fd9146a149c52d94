#include "ui/TvTriggerCallback.h"

#include "engine/reflect/Reflect.h"

namespace {

// Through a copy: the script may replace the field it is called through.
void Call(const TvTriggerCallback::Callback& callback, engine::Component* other) {
    if (callback) {
        const TvTriggerCallback::Callback call = callback;
        call(other);
    }
}

}  // namespace

void TvTriggerCallback::OnTriggerEnter(engine::Component* other) {
    Call(onEnter, other);
}

void TvTriggerCallback::OnTriggerExit(engine::Component* other) {
    Call(onExit, other);
}

TV_REFLECT(TvTriggerCallback, "TvTriggerCallback", engine::Behaviour) {}
