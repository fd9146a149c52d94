#pragma once

#include "engine/core/Platform.h"

#include <string>

namespace engine {

// The running application: frame-rate target, focus and pause, and the platform facts of
// engine::Platform under the names the game code uses.
class Application {
  public:
    // Frames per second the player paces to; -1 (the default) or 0 means as fast as possible.
    static int targetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);

    static PlatformKind platform();
    static bool isMobilePlatform();
    static bool isEditor();
    static const std::string& persistentDataPath();
    static const std::string& streamingAssetsPath();
    static const std::string& dataPath();

    // Changing focus or pause delivers OnApplicationFocus / OnApplicationPause to every active and
    // enabled component, at once; setting the current value again delivers nothing.
    static bool isFocused();
    static void SetFocus(bool focused);
    static bool isPaused();
    static void SetPaused(bool paused);

    static bool runInBackground();
    static void SetRunInBackground(bool run);

    // Asks the player to stop after the current frame.
    static void Quit();
    static bool isQuitRequested();
};

namespace detail {
void ResetApplication();
}

}  // namespace engine
