/*
 * Keeps a boolean state, two image nodes and a callback in step. A click goes from the listener to
 * OnClickToggle, where the group may refuse it; otherwise the state flips, the images follow and
 * the callback hears last.
 */
#include "ui/SimpleToggle.h"

#include "engine/reflect/Reflect.h"
#include "engine/scene/Node.h"
#include "engine/scene/ObjectFields.h"
#include "ui/SimpleToggleGroup.h"
#include "ui/UIEventListener.h"

SimpleToggleGroup* SimpleToggle::group() const {
    return group_.Get();
}

void SimpleToggle::SetGroup(SimpleToggleGroup* value) {
    group_ = value;
}

void SimpleToggle::Start() {
    // The handler holds the toggle weakly, so a click that arrives after the toggle is gone does
    // nothing.
    UIEventListener::Get(node())->onClick = [self = engine::WeakRef<SimpleToggle>(this)](
                                                engine::Node* go, engine::PointerEventData& eventData) {
        if (SimpleToggle* toggle = self.Get()) {
            toggle->OnClickToggle(go, &eventData);
        }
    };
    // The images first follow the isOn set by content. Registration comes after and may switch
    // isOn off again, refreshing the images a second time.
    RefreshImage();
    if (SimpleToggleGroup* g = group_.Get()) {
        g->RegisterToggle(this);
    }
}

void SimpleToggle::RefreshImage() {
    if (engine::Node* on = onImage_.Get()) {
        on->SetActive(isOn);
    }
    if (engine::Node* off = offImage_.Get()) {
        off->SetActive(!isOn);
    }
}

void SimpleToggle::SetValue(bool value) {
    if (value != isOn) {
        isOn = value;
        RefreshImage();
    }
}

void SimpleToggle::ChangeValue(bool value) {
    if (value != isOn) {
        isOn = value;
        RefreshImage();
        Report();
    }
}

void SimpleToggle::OnClickToggle(engine::Node*, engine::PointerEventData*) {
    // The group is asked before anything changes, so a refused click leaves state and images
    // alone. An accepted one has already turned off the previously active toggle.
    if (SimpleToggleGroup* g = group_.Get(); g != nullptr && !g->CheckTurn(this, !isOn)) {
        return;
    }
    isOn = !isOn;
    RefreshImage();
    // Stays last: the callback may destroy this toggle, so no member may be touched after it.
    Report();
}

void SimpleToggle::Report() {
    if (OnChange) {
        const ChangeCallback call = OnChange;
        call(isOn);
    }
}

TV_REFLECT(SimpleToggle, "SimpleToggle", TvEmpty4Raycast) {
    type.Property("onImage", &SimpleToggle::onImage, &SimpleToggle::SetOnImage)
        .Property("offImage", &SimpleToggle::offImage, &SimpleToggle::SetOffImage)
        .Field("isOn", &SimpleToggle::isOn)
        .Property("group", &SimpleToggle::group, &SimpleToggle::SetGroup);
}
