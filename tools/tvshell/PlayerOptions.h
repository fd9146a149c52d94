#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Platform.h"

namespace tvshell {

// The built-in resources: those installed beside the player (<prefix>/share/tavrekosh/resources
// for <prefix>/bin/tvshell), else those of the build tree.
std::string DefaultResourcesDir();

// What `tvshell run` was asked to do.
struct PlayerOptions {
    std::string contentDir;
    std::string dataRoot;
    std::optional<int> frames;
    std::optional<double> seconds;
    double dt = 1.0 / 30.0;
    engine::PlatformKind platform = engine::PlatformKind::Desktop;
    std::string resourcesDir = DefaultResourcesDir();
    std::string patchArchive;  // placed as a finished download before the boot
    // Seconds a call from the engine into the scripts may run before it is stopped; none: the
    // watchdog keeps its default (off, unless TV_SCRIPT_TIMEOUT says otherwise).
    std::optional<double> scriptTimeout;
    bool host = false;
    bool help = false;
    // Drawing: headless (EGL) unless --window; --no-render skips the graphics device entirely.
    bool noRender = false;
    bool window = false;
    int screenWidth = 720;
    int screenHeight = 1280;
    std::string framesOut;  // write the screen as PNG here
    int frameEvery = 1;
};

struct ParseResult {
    std::optional<PlayerOptions> options;
    std::string error;  // set when options is empty
};

// Parses the arguments after the program name ("run", then options).
ParseResult ParsePlayerArguments(const std::vector<std::string>& args);

std::string PlayerUsage();

// Frames to run: --frames as given, --seconds divided by the delta (rounded up), or the default.
int FramesToRun(const PlayerOptions& options);

}  // namespace tvshell
