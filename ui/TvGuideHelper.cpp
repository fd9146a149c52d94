/*
 * Resolves UI elements by name for a guide, maps their position into another rect and acts on them
 * as a player would. Every operation starts from a lookup under guideRoot_, and all but uiExists
 * go through findUi and its wider search. Clicks act at once on buttons and toggles; a listener
 * gets a press now and its release from a task that resumes on the next frame. Since handlers may
 * destroy objects, weak references are checked again after each callback or wait.
 */
#include "ui/TvGuideHelper.h"

#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Camera.h"
#include "engine/scene/Node.h"
#include "engine/scene/ObjectFields.h"
#include "engine/scene/RectTransform.h"
#include "engine/task/Awaitables.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventData.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Toggle.h"
#include "ui/TvToggle.h"
#include "ui/TvToggleGroup.h"
#include "ui/UIEventListener.h"

namespace {
constexpr const char* kNoWidget = "TvGuideHelper: can't click any widget";
}

engine::Transform* TvGuideHelper::guideRoot() const {
    return guideRoot_.Get();
}
void TvGuideHelper::SetGuideRoot(engine::Transform* value) {
    guideRoot_ = value;
}
engine::Camera* TvGuideHelper::uiCamera() const {
    return uiCamera_.Get();
}
void TvGuideHelper::SetUiCamera(engine::Camera* value) {
    uiCamera_ = value;
}

void TvGuideHelper::Start() {
    // An overlay canvas is drawn without a camera, so a guide on one needs none.
    const engine::Canvas* canvas = node()->GetComponentInParent<engine::Canvas>();
    // The root canvas is asked, because a nested canvas is drawn the way its root is.
    const bool overlay =
        canvas != nullptr && canvas->rootCanvas()->renderMode() == engine::RenderMode::ScreenSpaceOverlay;
    if (guideRoot_.Get() == nullptr || (uiCamera_.Get() == nullptr && !overlay)) {
        // Only a report: without a root, findUi still has its scene-wide search to work with.
        engine::Log::Error("TvGuideHelper not ready.");
    }
}

bool TvGuideHelper::uiExists(std::string_view uiName) const {
    const engine::Transform* root = guideRoot_.Get();
    return root != nullptr && root->Find(uiName) != nullptr;
}

engine::Transform* TvGuideHelper::findUi(std::string_view uiName) const {
    if (const engine::Transform* root = guideRoot_.Get()) {
        if (engine::Transform* found = root->Find(uiName)) {
            return found;
        }
    }
    // Reached when there is no root as well as when the root has no such path, so a name missing
    // under the guide can resolve to an element elsewhere.
    engine::Node* global = engine::Node::Find(uiName);
    return global != nullptr ? global->transform() : nullptr;
}

glm::vec2 TvGuideHelper::getUiPosition(std::string_view uiName, engine::Transform* trans,
                                       const engine::Camera* camera) const {
    const engine::Transform* target = findUi(uiName);
    const auto* rect = dynamic_cast<const engine::RectTransform*>(trans);
    if (target == nullptr || rect == nullptr) {
        return glm::vec2(0.0f);
    }
    // Two cameras take part: the one that renders the element projects it to the screen, then
    // uiCamera_ takes that screen point into trans. They differ when the element and the guide are
    // on canvases with different cameras.
    const glm::vec2 screen = engine::RectTransformUtility::WorldToScreenPoint(camera, target->position());
    glm::vec2 local(0.0f);
    if (!engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, screen, uiCamera_.Get(),
                                                                          local)) {
        return glm::vec2(0.0f);
    }
    return local;
}

void TvGuideHelper::tryClick(std::string_view uiName) {
    const engine::Transform* target = findUi(uiName);
    if (target == nullptr) {
        // A missing element is passed over silently; the warning is kept for an element that
        // exists but has nothing to press.
        return;
    }
    engine::Node* node = target->node();
    // The first component found wins, so a node with both a button and a listener gets only the
    // button's click.
    if (auto* button = node->GetComponent<engine::Button>()) {
        // A copy: a listener may destroy the button.
        engine::Button::ButtonClickedEvent clicked = button->onClick();
        clicked.Invoke();
    } else if (auto* toggle = node->GetComponent<TvToggle>()) {
        toggle->Set(!toggle->isOn(), true);
    } else if (auto* engineToggle = node->GetComponent<engine::Toggle>()) {
        engineToggle->SetIsOn(!engineToggle->isOn());
    } else if (auto* listener = node->GetComponent<UIEventListener>()) {
        SimulatePress(listener);
    } else {
        engine::Log::Warning(kNoWidget);
    }
}

void TvGuideHelper::tryDown(std::string_view uiName) {
    const engine::Transform* target = findUi(uiName);
    if (target == nullptr) {
        return;
    }
    if (auto* listener = target->node()->GetComponent<UIEventListener>()) {
        SimulatePress(listener);
    } else {
        engine::Log::Warning(kNoWidget);
    }
}

void TvGuideHelper::SimulatePress(UIEventListener* listener) {
    // Taken before the down call, since the handler may destroy the listener and the raw pointer
    // would then dangle.
    const engine::WeakRef<UIEventListener> held(listener);
    // Must be tested first after the callback: IsDestroyed and isActiveAndEnabled read this
    // object, which may be gone by then.
    const engine::WeakRef<TvGuideHelper> self(this);
    engine::PointerEventData down(engine::EventSystem::current());
    listener->OnPointerDown(down);
    // The down handler may have taken the guide away (destroyed it at once, even); then there is
    // no release to send.
    if (self.Get() != nullptr && !IsDestroyed() && isActiveAndEnabled()) {
        StartTask(ReleaseNextFrame(held), "TvGuideHelper release");
    }
}

// The reference is taken by value so that it is copied into the coroutine frame; a reference
// parameter would outlive the local in SimulatePress.
engine::Task TvGuideHelper::ReleaseNextFrame(engine::WeakRef<UIEventListener> listener) {
    co_await engine::NextFrame{};
    UIEventListener* target = listener.Get();
    if (target != nullptr && target->isActiveAndEnabled()) {
        // A fresh event object: nothing the down handler stored in its own event data reaches the
        // up handler.
        engine::PointerEventData up(engine::EventSystem::current());
        target->OnPointerUp(up);
    }
}

TV_REFLECT(TvGuideHelper, "TvGuideHelper", engine::Behaviour) {
    type.Property("guideRoot", &TvGuideHelper::guideRoot, &TvGuideHelper::SetGuideRoot)
        .Property("uiCamera", &TvGuideHelper::uiCamera, &TvGuideHelper::SetUiCamera);
}
