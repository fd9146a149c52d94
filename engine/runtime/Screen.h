#pragma once

namespace engine {

// Values for Screen::SetSleepTimeout.
struct SleepTimeout {
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
};

// The screen the game draws to: the window, the headless frame size, or a simulated device's
// screen. Injectable so tests and the headless player fix the size.
class Screen {
  public:
    static int width();
    static int height();
    static float dpi();
    // Non-positive sizes are ignored.
    static void SetResolution(int width, int height);
    static void SetDpi(float dpi);

    // Seconds of inactivity before the device may dim the screen, or one of SleepTimeout's values.
    // The player forwards it to the platform; the desktop stand-in only keeps it.
    static int sleepTimeout();
    static void SetSleepTimeout(int timeout);
};

namespace detail {
void ResetScreen();
}

}  // namespace engine
