/*
 * Keeps process-wide player state in one static record and answers platform questions from the
 * current Platform. The focus and pause setters also notify through Lifecycle, while the
 * frame-rate, background and quit values are only stored for callers to read. ResetApplication
 * puts the record back to its defaults.
 */
#include "engine/runtime/Application.h"

#include "engine/scene/Lifecycle.h"

namespace engine {

namespace {

struct ApplicationState {
    int targetFrameRate = -1;
    bool focused = true;
    bool paused = false;
    bool runInBackground = false;
    bool quitRequested = false;
};

// Built on first call, so it can be used during static initialization of other files.
ApplicationState& State() {
    static ApplicationState state;
    return state;
}

}  // namespace

int Application::targetFrameRate() {
    return State().targetFrameRate;
}
void Application::SetTargetFrameRate(int framesPerSecond) {
    State().targetFrameRate = framesPerSecond;
}

PlatformKind Application::platform() {
    return Platform::Current().kind;
}
bool Application::isMobilePlatform() {
    return Platform::Current().IsMobile();
}
bool Application::isEditor() {
    return Platform::Current().IsEditor();
}
const std::string& Application::persistentDataPath() {
    return Platform::Current().persistentDataPath;
}
const std::string& Application::streamingAssetsPath() {
    return Platform::Current().streamingAssetsPath;
}
const std::string& Application::dataPath() {
    return Platform::Current().dataPath;
}

bool Application::isFocused() {
    return State().focused;
}

void Application::SetFocus(bool focused) {
    if (State().focused == focused) {
        return;
    }
    // Stored before the broadcast, so a handler asking isFocused sees the new value and one
    // repeating the same SetFocus returns early.
    State().focused = focused;
    detail::Lifecycle::BroadcastFocus(focused);
}

bool Application::isPaused() {
    return State().paused;
}

void Application::SetPaused(bool paused) {
    if (State().paused == paused) {
        return;
    }
    // As with focus, the new value is visible to handlers during the broadcast.
    State().paused = paused;
    detail::Lifecycle::BroadcastPause(paused);
}

bool Application::runInBackground() {
    return State().runInBackground;
}
void Application::SetRunInBackground(bool run) {
    State().runInBackground = run;
}

void Application::Quit() {
    // Only raises a flag; the caller keeps running.
    State().quitRequested = true;
}
bool Application::isQuitRequested() {
    return State().quitRequested;
}

// Focus and pause return to their defaults without any broadcast.
void detail::ResetApplication() {
    State() = ApplicationState{};
}

}  // namespace engine
