/*
 * Turns shell events into changes on a loading panel. Awake registers the handlers and OnDestroy
 * removes them. LoadingStart has to run first: it creates the panel and finds the label and slider
 * that the text and progress handlers write to, and those handlers do nothing while their target
 * is missing. LoadingEnd clears all three references, so a later start builds a new panel.
 */
#include "boot/AppView.h"

#include <cctype>
#include <charconv>
#include <stdexcept>

#include "engine/assets/NodeTemplateAsset.h"
#include "engine/assets/Resources.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "shell/GameEvent.h"

using TvFramework::EventData;
using TvFramework::EventDispatcher;
using TvFramework::GameEvent;

void AppView::Listen(int eventId, void (AppView::*handler)(const EventData&)) {
    // The weak reference keeps an event raised after destruction from reaching this view.
    engine::WeakRef<AppView> self(this);
    // Registered under `this`, the same key OnDestroy passes to RemoveEvent.
    EventDispatcher::RegisterEvent(eventId, this, [self, handler](const EventData& data) {
        if (AppView* view = self.Get()) {
            (view->*handler)(data);
        }
    });
}

void AppView::Awake() {
    Listen(GameEvent::LOADING_START, &AppView::LoadingStart);
    Listen(GameEvent::LOADING_PROGRESS, &AppView::LoadingProgress);
    Listen(GameEvent::LOADING_END, &AppView::LoadingEnd);
    Listen(GameEvent::UPDATE_MESSAGE, &AppView::LoadingProgress);
    Listen(GameEvent::UPDATE_PROGRESS, &AppView::UpdateProgress);
}

void AppView::OnDestroy() {
    EventDispatcher::RemoveEvent(this);
}

void AppView::LoadingStart(const EventData&) {
    // A repeated LOADING_START keeps the panel already shown instead of stacking a second one.
    if (panel) {
        return;
    }
    auto* asset =
        engine::Resources::Load<engine::NodeTemplateAsset>(PanelResource, engine::AssetType::Template);
    engine::Node* created = asset != nullptr ? asset->Instantiate(nullptr, false) : nullptr;
    if (created == nullptr) {
        // Raised so the dispatcher logs it; no panel is shown.
        throw std::runtime_error(std::string("AppView.LoadingStart: the built-in template \"") +
                                 PanelResource + "\" is missing or cannot be instantiated");
    }
    // Without a node tagged "Canvas" the panel is still kept and bound, just not reparented.
    if (engine::Node* canvas = engine::Node::FindWithTag("Canvas")) {
        created->transform()->SetParent(canvas->transform(), false);
    }
    created->SetName(PanelResource);
    panel = created;
    text = created->GetComponentInChildren<engine::Text>(true);
    progress = created->GetComponentInChildren<engine::Slider>(true);
}

void AppView::LoadingProgress(const EventData& msg) {
    if (engine::Text* label = text.Get()) {
        label->SetText(TvFramework::EventDataToString(msg));
    }
}

void AppView::UpdateProgress(const EventData& msg) {
    engine::Slider* slider = progress.Get();
    if (slider == nullptr) {
        return;
    }
    const std::string value = TvFramework::EventDataToString(msg);
    // Progress texts come from scripts and downloads: surrounding white space and a leading
    // "+" are part of an ordinary decimal number there.
    const char* first = value.data();
    const char* end = value.data() + value.size();
    while (first != end && std::isspace(static_cast<unsigned char>(*first))) {
        ++first;
    }
    while (end != first && std::isspace(static_cast<unsigned char>(end[-1]))) {
        --end;
    }
    // std::from_chars rejects a leading plus, so "+0.5" is read from the 0. A lone "+" and "+-5"
    // keep theirs and fail below; dropping it would let "+-5" pass as -5.
    if (first != end && *first == '+' && end - first > 1 && first[1] != '-') {
        ++first;
    }
    float number = 0;
    auto [ptr, error] = std::from_chars(first, end, number);
    // The whole trimmed text must be consumed: "50%" stops at the percent sign and throws, as do
    // blank text and values outside float's range.
    if (first == end || error != std::errc() || ptr != end) {
        throw std::invalid_argument("AppView.UpdateProgress: \"" + value + "\" is not a number");
    }
    slider->SetValue(number);
}

void AppView::LoadingEnd(const EventData&) {
    if (engine::Node* shown = panel.Get()) {
        engine::Object::Destroy(shown);
    }
    panel = nullptr;
    text = nullptr;
    progress = nullptr;
}
