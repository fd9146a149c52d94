/*
 * Holds the screen's size, density and sleep timeout as process-wide values that setters replace
 * and Runtime::Reset returns to their defaults.
 */
#include "engine/runtime/Screen.h"

namespace engine {

namespace {

struct ScreenState {
    int width = 1280;
    int height = 720;
    float dpi = 96.0f;
    int sleepTimeout = SleepTimeout::SystemSetting;
};

ScreenState& State() {
    static ScreenState state;
    return state;
}

}  // namespace

int Screen::width() {
    return State().width;
}
int Screen::height() {
    return State().height;
}
float Screen::dpi() {
    return State().dpi;
}

void Screen::SetResolution(int width, int height) {
    // Both sizes must be positive or neither is stored: 1920 by 0 leaves the old width too.
    if (width > 0 && height > 0) {
        State().width = width;
        State().height = height;
    }
}

void Screen::SetDpi(float dpi) {
    // NaN fails this comparison as well and is ignored.
    if (dpi > 0.0f) {
        State().dpi = dpi;
    }
}

int Screen::sleepTimeout() {
    return State().sleepTimeout;
}
void Screen::SetSleepTimeout(int timeout) {
    State().sleepTimeout = timeout;
}

void detail::ResetScreen() {
    State() = ScreenState{};
}

}  // namespace engine
