#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/WeakRef.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "shell/EventDispatcher.h"

// The loading view: shows the built-in panel "PanelLoading" while the shell prepares the
// game, passes message texts and a progress value to it, and removes it when the scripts
// raise LOADING_END. It is driven only by shell events.
class AppView : public engine::Behaviour, public TvFramework::IEventListener {
    ENGINE_COMPONENT(AppView)

  public:
    static constexpr const char* PanelResource = "PanelLoading";

    engine::WeakRef<engine::Node> panel;
    // Bound to the panel's first label and first slider when the panel is created.
    engine::WeakRef<engine::Text> text;
    engine::WeakRef<engine::Slider> progress;

    void Awake() override;
    void OnDestroy() override;

    void LoadingStart(const TvFramework::EventData& data);
    void LoadingProgress(const TvFramework::EventData& msg);
    void UpdateProgress(const TvFramework::EventData& msg);
    void LoadingEnd(const TvFramework::EventData& data);

  private:
    void Listen(int eventId, void (AppView::*handler)(const TvFramework::EventData&));
};
